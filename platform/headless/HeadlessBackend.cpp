/*
 * Implements the headless clock, which moves only when advanced, set or slept on, and the scripted
 * message boxes, which record every box and answer from a queue. Each member takes its object's
 * mutex.
 */
#include "platform/headless/HeadlessBackend.h"

#include "platform/win32/Registry.h"

#include <utility>

namespace platform {

uint64_t ManualClock::NowMicros()
{
    std::lock_guard lock(mutex_);
    return now_;
}

void ManualClock::SleepMillis(uint32_t ms)
{
    std::lock_guard lock(mutex_);
    // The total slept is kept in milliseconds, separately from now_.
    now_ += uint64_t(ms) * 1000;
    slept_ += ms;
}

void ManualClock::AdvanceMicros(uint64_t us)
{
    std::lock_guard lock(mutex_);
    now_ += us;
}

void ManualClock::SetMicros(uint64_t us)
{
    std::lock_guard lock(mutex_);
    now_ = us;
}

uint64_t ManualClock::SleptMillis() const
{
    std::lock_guard lock(mutex_);
    return slept_;
}

int ScriptedMessageBoxes::Show(const std::string& text, const std::string& caption, unsigned type, int defaultAnswer)
{
    // onShow runs before the mutex is taken, so it may call Script or TakeShown without
    // deadlocking.
    if (onShow)
        onShow({ text, caption, type });
    std::lock_guard lock(mutex_);
    shown_.push_back({ text, caption, type });
    if (answers_.empty())
        return defaultAnswer;
    int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void ScriptedMessageBoxes::Script(std::initializer_list<int> answers)
{
    std::lock_guard lock(mutex_);
    answers_.insert(answers_.end(), answers.begin(), answers.end());
}

std::vector<ScriptedMessageBoxes::Shown> ScriptedMessageBoxes::TakeShown()
{
    std::lock_guard lock(mutex_);
    // Returns the boxes recorded so far and leaves the list empty for the next call.
    return std::exchange(shown_, {});
}

HeadlessBackend::HeadlessBackend()
{
    UseMemoryRegistry(true);
}

HeadlessBackend* HeadlessBackend::Current()
{
    // The dynamic_cast yields null when the current backend is not the headless one.
    return dynamic_cast<HeadlessBackend*>(&CurrentBackend());
}

} // namespace platform
