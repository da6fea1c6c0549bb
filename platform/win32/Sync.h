#pragma once
// Critical sections, thread start and thread priority. A critical section is
// recursive: the thread that holds it may enter it again and must leave it as
// often.
#include "platform/win32/WinTypes.h"

#include <mutex>

struct CRITICAL_SECTION {
    // The mutex lives in place, created by InitializeCriticalSection and
    // destroyed by DeleteCriticalSection, as the Windows record is.
    alignas(std::recursive_mutex) unsigned char storage[sizeof(std::recursive_mutex)];
};

void InitializeCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);
void EnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);

// Starts `proc(arg)` on a new detached thread at normal priority (the
// starting thread's own, before any SetThreadPriority); returns a non-zero
// value, or (uintptr_t)-1 when the thread could not be started. The stack
// size is the system's default whatever is asked.
uintptr_t _beginthread(void (*proc)(void*), unsigned stackSize, void* arg);

// A small number naming the calling thread, unique among running threads.
DWORD GetCurrentThreadId();

// From here on the calling thread answers GetCurrentThreadId as the thread
// `id`, whose work it takes over for good: a thread held where it can never
// return, for which another ends the run (see EndRunForHeldThread).
void StandInForThread(DWORD id);

inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;

// The handle that stands for the calling thread.
HANDLE GetCurrentThread();

// Below normal, a thread runs under SCHED_BATCH: when it wakes it does not
// take the processor from a running thread, which keeps it until the next
// scheduler tick; normal is the policy the thread had when it first set its
// priority (SCHED_OTHER, or SCHED_BATCH when it was started so). Any user may
// switch a thread between the two and back, so a lowered thread always comes
// back to normal; a nice value could not be lowered again beyond RLIMIT_NICE
// (0 by default). Only the calling thread's own priority can be set, only
// from one of those two policies, and not above normal: otherwise nothing
// changes and the result is FALSE.
BOOL SetThreadPriority(HANDLE thread, int priority);
