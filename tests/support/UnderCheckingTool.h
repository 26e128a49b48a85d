// Whether the tests run under a tool that checks memory or threads: a sanitizer built in, or
// valgrind around the process. Such tools multiply the memory a process takes, stop it on a
// refused allocation and keep code pages of their own, so the tests that measure or provoke
// those skip. Any thread.
#pragma once

namespace lvrutltest {

// The build carries the address, thread or memory sanitizer.
bool UnderSanitizer();
// The process runs under valgrind.
bool UnderValgrind();

}  // namespace lvrutltest
