#include "LVRUTLCommon/platform/internal/CommandAndLocalTime.h"

#include <sys/wait.h>

namespace lvrutl::internal {
namespace {

// The exit status that shells report for a command killed by a signal is this plus the signal.
constexpr int kSignalledStatusBase = 128;

}  // namespace

// localtime_r fills the caller's record, so evaluations on other threads cannot overwrite it,
// but unlike localtime it need not look at TZ again: tzset reads a zone the host set since.
bool LocalTimeOf(std::time_t t, std::tm* local) {
    tzset();
    return localtime_r(&t, local) != nullptr;
}

// On this platform std::system answers a wait status, which packs the exit status or the signal
// that ended the command.
int CommandStatusOf(int systemResult) {
    if (WIFEXITED(systemResult))
        return WEXITSTATUS(systemResult);
    if (WIFSIGNALED(systemResult))
        return kSignalledStatusBase + WTERMSIG(systemResult);
    return systemResult;
}

}  // namespace lvrutl::internal
