#include "platform/StopSignal.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace platform {
namespace {

// Read by other threads too (the window system's watchdog): an atomic that
// is lock-free, which a signal handler may store to.
std::atomic<int> gStopSignal { 0 };
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int signal)
{
    gStopSignal.store(signal, std::memory_order_relaxed);
}

} // namespace

void CatchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : { SIGHUP, SIGTERM, SIGINT })
        sigaction(signal, &action, nullptr);
}

int StopSignal()
{
    return gStopSignal;
}

void ClearStopSignal()
{
    gStopSignal = 0;
}

} // namespace platform
