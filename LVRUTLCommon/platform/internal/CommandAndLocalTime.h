// The operating-system services behind the expression language's time() and system(): the local
// time and a command's status. The POSIX specifics (wait statuses, the time-zone reload) live
// here rather than in the built-ins. Thread-safe as the C library's calls are. Not installed.
#pragma once

#include <ctime>

namespace lvrutl::internal {

// The local time at t in *local, after reading the time zone afresh (TZ may have changed since
// the last call); false when the C library cannot convert t.
bool LocalTimeOf(std::time_t t, std::tm* local);

// What std::system answered, read as the command's own status: the exit status, 128 plus the
// signal for a command ended by one, or the answer as it stands otherwise.
int CommandStatusOf(int systemResult);

}  // namespace lvrutl::internal
