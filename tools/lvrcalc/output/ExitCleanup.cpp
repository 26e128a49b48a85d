#include "output/ExitCleanup.h"

#include "ExitStatus.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <new>

namespace lvrcalc {
namespace {

// The signals whose default action ends the process and that a handler can catch.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT,
                                  SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE,
                                  SIGALRM, SIGTERM, SIGXCPU, SIGSYS,  SIGVTALRM, SIGPROF};

// The -o output and the --errors list, with room to spare.
constexpr int kSlots = 4;

// A name is written while armed is false and read by a handler only while it is true; a handler
// may not allocate, hence the fixed buffer.
struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<bool> armed{false};
    char path[PATH_MAX + 1];
};

Slot g_slots[kSlots];

void RemoveTemporaries() {
    for (Slot& slot : g_slots) {
        if (slot.armed.load()) {
            unlink(slot.path);
        }
    }
}

// The signal stays blocked while its handler runs; raised again with the default action, it
// ends the process as it would have without lvrcalc's handler.
extern "C" void RemoveTemporariesAndDie(int signal) {
    RemoveTemporaries();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

void OutOfMemory() {
    RemoveTemporaries();
    constexpr char kMessage[] = "lvrcalc: out of memory\n";
    if (write(STDERR_FILENO, kMessage, sizeof kMessage - 1) < 0) {
        // Nothing is left to tell it with.
    }
    _exit(kExitInputOutput);
}

}  // namespace

void InstallExitCleanup() {
    std::set_new_handler(OutOfMemory);
    std::signal(SIGXFSZ, SIG_IGN);
    for (const int signal : kEndingSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction handler {};
        handler.sa_handler = RemoveTemporariesAndDie;
        sigemptyset(&handler.sa_mask);
        sigaction(signal, &handler, nullptr);
    }
}

int WatchTemporary(const std::string& path) {
    if (path.size() > PATH_MAX) {
        return -1;
    }
    for (int i = 0; i < kSlots; ++i) {
        bool taken = false;
        if (g_slots[i].taken.compare_exchange_strong(taken, true)) {
            std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
            g_slots[i].armed.store(true);
            return i;
        }
    }
    return -1;
}

void ForgetTemporary(int slot) {
    if (slot < 0) {
        return;
    }
    g_slots[slot].armed.store(false);
    g_slots[slot].taken.store(false);
}

}  // namespace lvrcalc
