#pragma once
// The calling thread's scheduling policy (SCHED_OTHER, SCHED_BATCH, ...);
// -1 when it cannot be read.
#include <pthread.h>
#include <sched.h>

namespace testsupport {

inline int ThreadPolicy()
{
    int policy = -1;
    sched_param param {};
    return pthread_getschedparam(pthread_self(), &policy, &param) == 0 ? policy : -1;
}

} // namespace testsupport
