#pragma once
// The processor time the calling thread has used, in milliseconds (user and kernel). Unlike
// the elapsed time it does not grow while other programs share the machine, so a test can
// bound the work one step takes without depending on the machine's load.
#include <ctime>

namespace testsupport {

inline double threadCpuMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

}  // namespace testsupport
