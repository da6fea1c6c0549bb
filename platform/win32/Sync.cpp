/*
 * Provides critical sections as recursive mutexes built in place, thread start, thread ids and
 * priority. _beginthread starts a detached thread and puts its scheduling policy back to the
 * starter's normal one. SetThreadPriority switches only the calling thread between that normal
 * policy and SCHED_BATCH. NormalPolicy fixes a thread's normal policy the first time it is asked,
 * so both calls agree.
 */
#include "platform/win32/Sync.h"

#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {
std::recursive_mutex& MutexOf(CRITICAL_SECTION* cs)
{
    // launder is needed because the mutex was made by placement new in raw storage. This is valid
    // only between Initialize and Delete.
    return *std::launder(reinterpret_cast<std::recursive_mutex*>(cs->storage));
}

// The calling thread's scheduling policy.
int CurrentPolicy()
{
    int policy = SCHED_OTHER;
    sched_param param {};
    // If the query fails, SCHED_OTHER is returned.
    pthread_getschedparam(pthread_self(), &policy, &param);
    return policy;
}

// The calling thread's policy at normal priority: the one it had when this
// was first asked on it.
int NormalPolicy()
{
    // This is set once per thread; later policy changes leave it as it was.
    thread_local const int normal = CurrentPolicy();
    return normal;
}

bool SetPolicy(int policy)
{
    sched_param param {};
    // A static priority of 0 is what SCHED_OTHER and SCHED_BATCH require.
    return pthread_setschedparam(pthread_self(), policy, &param) == 0;
}
} // namespace

void InitializeCriticalSection(CRITICAL_SECTION* cs)
{
    new (cs->storage) std::recursive_mutex;
}

void DeleteCriticalSection(CRITICAL_SECTION* cs)
{
    MutexOf(cs).~recursive_mutex();
}

void EnterCriticalSection(CRITICAL_SECTION* cs)
{
    MutexOf(cs).lock();
}

void LeaveCriticalSection(CRITICAL_SECTION* cs)
{
    MutexOf(cs).unlock();
}

uintptr_t _beginthread(void (*proc)(void*), unsigned, void* arg)
{
    if (!proc)
        return static_cast<uintptr_t>(-1);
    // A new thread inherits the policy of the thread that starts it: it
    // goes back to the starter's normal one.
    const int normal = NormalPolicy();
    try {
        std::thread t([proc, arg, normal] {
            if (CurrentPolicy() != normal)
                SetPolicy(normal);
            proc(arg);
        });
        // The native handle must be taken before detach. A zero value becomes 1, so success is
        // never 0.
        auto id = static_cast<uintptr_t>(t.native_handle());
        t.detach();
        return id ? id : 1;
    } catch (const std::system_error&) {
        return static_cast<uintptr_t>(-1);
    }
}

namespace {
// Zero means the thread stands in for no one.
thread_local DWORD gStandingInFor = 0;
} // namespace

void StandInForThread(DWORD id)
{
    gStandingInFor = id;
}

DWORD GetCurrentThreadId()
{
    // This is the kernel thread id, unique among running threads.
    return gStandingInFor ? gStandingInFor : static_cast<DWORD>(syscall(SYS_gettid));
}

HANDLE GetCurrentThread()
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    const int normal = NormalPolicy();
    if (thread != GetCurrentThread() || priority < THREAD_PRIORITY_IDLE || priority > THREAD_PRIORITY_NORMAL ||
        (normal != SCHED_OTHER && normal != SCHED_BATCH))
        return FALSE;
    // IDLE through BELOW_NORMAL all give SCHED_BATCH; for example, LOWEST (-2) is lowered. NORMAL
    // gives back the thread's normal policy.
    return SetPolicy(priority < THREAD_PRIORITY_NORMAL ? SCHED_BATCH : normal) ? TRUE : FALSE;
}
