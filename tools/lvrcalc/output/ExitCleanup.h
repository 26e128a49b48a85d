// ExitCleanup: removes lvrcalc's unfinished output files on every way out that a process can
// catch: the terminating signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2,
// ...), an abort (an uncaught exception ends in one), and a failed allocation, which prints
// "out of memory" and exits with status 3 instead of throwing. Process-wide state: a few fixed
// slots that a signal handler may read without allocating. Watch and Forget may be called from
// any thread; the handlers run in whichever thread the signal reaches.
#pragma once

#include <string>

namespace lvrcalc {

// Installs the handlers; called once, at the start of main. A signal that the parent left
// ignored stays ignored. SIGXFSZ is ignored, so that a write over the file-size limit fails
// like a write to a full disk, with a message, instead of ending the program unannounced.
void InstallExitCleanup();

// Removes path on an abnormal exit until Forget is called with the slot returned. -1 when every
// slot is taken or the path is too long to keep; the file is then not watched.
int WatchTemporary(const std::string& path);
void ForgetTemporary(int slot);

}  // namespace lvrcalc
