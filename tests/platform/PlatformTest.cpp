/*
 * Tests a platform layer that gives Win32-style calls on a POSIX system, and the path, message-box
 * and module helpers behind them. The calls covered are tick counts, Sleep, timer periods,
 * critical sections, _beginthread, thread priorities, MessageBoxA, LoadLibraryA/GetProcAddress and
 * debug output. Which backend serves these calls is process-wide state chosen by name through
 * platform::UseBackend. Tests that need a controllable clock or scripted boxes pick the headless
 * backend through Headless() first, and a test that switches to the system backend switches back.
 * A stop signal caught after CatchStopSignals stays pending until ClearStopSignal.
 */
#include "platform/Backend.h"
#include "platform/Paths.h"
#include "platform/StopSignal.h"
#include "platform/Windows.h"
#include "platform/headless/HeadlessBackend.h"
#include "tests/support/ShownDebugOutput.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadPolicy.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Selects the headless backend, recording a failure if the name is refused, and returns its
// instance. Tests call it first because a backend chosen by an earlier test stays in force.
platform::HeadlessBackend& Headless()
{
    EXPECT_TRUE(platform::UseBackend("headless"));
    return *platform::HeadlessBackend::Current();
}

TEST(Backend, TableChoosesByNameAndDefaultsToSystem)
{
    // Until a backend is chosen the system one serves: seen in a fresh
    // process, since the tests before this one may have chosen one.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The threadsafe style runs the statement in a newly started copy of the test binary that runs
    // only this test, so no earlier test can have chosen a backend there. The style is set back
    // afterwards so other death tests keep theirs.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(std::strcmp(platform::CurrentBackend().Name(), "system") == 0 ? 0 : 1),
                testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);

    for (const char* name : {"system", "headless"}) {
        EXPECT_TRUE(platform::UseBackend(name));
        EXPECT_STREQ(platform::CurrentBackend().Name(), name);
        platform::Backend* chosen = &platform::CurrentBackend();
        // A name not in the table is refused and leaves the earlier choice in place, checked by
        // the object's address.
        EXPECT_FALSE(platform::UseBackend("no-such-backend"));
        EXPECT_EQ(&platform::CurrentBackend(), chosen);
    }
}

// Each message is a line of its own, as a debugger lists them, so that one
// without a line break does not run into what follows on the terminal.
TEST(DebugOutput, EachMessageEndsItsLine)
{
    testsupport::ShownDebugOutput shown;
    testing::internal::CaptureStderr();
    OutputDebugStringA("theParamName = \"-windowed\"");
    OutputDebugStringA("Draw Time = 5\r\n");
    OutputDebugStringA("");
    OutputDebugStringA(nullptr);
    // Traced: a message without a line break gets "\n", one already ending in "\r\n" is printed as
    // it is, an empty one still prints a lone "\n", and a null pointer prints nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "theParamName = \"-windowed\"\nDraw Time = 5\r\n\n");
}

// A release run keeps the developer's output off the terminal unless asked.
TEST(DebugOutput, SaysNothingWhileNotShown)
{
    testsupport::ShownDebugOutput restored;
    platform::ShowDebugOutput(false);
    testing::internal::CaptureStderr();
    OutputDebugStringA("Avg FPS = 60\r\n");
    // Off, the message is dropped; switched on in the same test, the same text comes through
    // unchanged, so only the switch decides.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    platform::ShowDebugOutput(true);
    testing::internal::CaptureStderr();
    OutputDebugStringA("Avg FPS = 60\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Avg FPS = 60\r\n");
}

TEST(Time, TickCountsFollowTheClockAndWrapAt32Bits)
{
    auto& clock = Headless().clock;
    // 2^32 ms in microseconds, less 5000 µs. Kept to 32 bits the tick count is 2^32 − 5 =
    // 0xFFFFFFFB, and 10 ms later 2^32 + 5 truncates to 5.
    clock.SetMicros((uint64_t(1) << 32) * 1000 - 5000); // 5 ms before the wrap
    DWORD before = GetTickCount();
    EXPECT_EQ(before, 0xFFFFFFFBu);
    EXPECT_EQ(timeGetTime(), before);
    clock.AdvanceMillis(10);
    DWORD after = GetTickCount();
    EXPECT_EQ(after, 5u);
    EXPECT_EQ(after - before, 10u); // unsigned difference survives the wrap
}

TEST(Time, SleepAdvancesTheHeadlessClockAndCounterMatchesFrequency)
{
    auto& backend = Headless();
    LARGE_INTEGER freq, c0, c1;
    ASSERT_TRUE(QueryPerformanceFrequency(&freq));
    ASSERT_TRUE(QueryPerformanceCounter(&c0));
    DWORD t0 = GetTickCount();
    // Under the headless backend Sleep does not wait. It moves the clock by exactly 250 ms, which
    // shows in the tick count, the performance counter and the slept total.
    Sleep(250);
    ASSERT_TRUE(QueryPerformanceCounter(&c1));
    EXPECT_EQ(GetTickCount() - t0, 250u);
    // Counter ticks become milliseconds as Δcount × 1000 / frequency, so this holds for whatever
    // frequency the backend reports.
    EXPECT_EQ((c1.QuadPart - c0.QuadPart) * 1000 / freq.QuadPart, 250);
    EXPECT_EQ(backend.clock.SleptMillis(), 250u);
    // A null output pointer is refused.
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(Time, SystemClockIsMonotonicAndSleeps)
{
    DWORD t0 = GetTickCount();
    Sleep(20);
    // Only a lower bound is checked, since a real sleep may run longer than asked.
    EXPECT_GE(GetTickCount() - t0, 19u);
}

TEST(Time, TimerPeriodsNest)
{
    // A period of 0 is refused and not counted. Each accepted begin raises the depth and each end
    // lowers it; an end with no begin left is refused, and the depth stays 0.
    EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(platform::TimerPeriodDepth(), 2);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOCANDO);
    EXPECT_EQ(platform::TimerPeriodDepth(), 0);
}

TEST(Sync, CriticalSectionIsRecursiveAndExcludesOtherThreads)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    // Entered twice, the section must be left twice before another thread can take it.
    EnterCriticalSection(&cs); // the owner may enter again

    std::atomic<bool> entered { false };
    std::thread other([&] {
        EnterCriticalSection(&cs);
        entered = true;
        LeaveCriticalSection(&cs);
    });
    LeaveCriticalSection(&cs);
    // Gives the other thread time to try while one hold remains.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered); // still held once
    LeaveCriticalSection(&cs);
    other.join();
    EXPECT_TRUE(entered);
    DeleteCriticalSection(&cs);
}

TEST(Sync, BeginThreadRunsTheProcedureWithItsArgument)
{
    struct Shared {
        std::atomic<int> value { 0 };
        std::atomic<DWORD> thread { 0 };
    } shared;
    // A captureless lambda converts to the plain function pointer _beginthread takes. Shared's
    // fields are atomics because the new thread writes them while this one polls.
    uintptr_t handle = _beginthread(
        [](void* p) {
            auto* s = static_cast<Shared*>(p);
            s->thread = GetCurrentThreadId();
            s->value = 42;
        },
        0, &shared);
    ASSERT_NE(handle, static_cast<uintptr_t>(-1));
    // Polls for up to about 10 s (10000 × 1 ms), so a slow start does not fail the test.
    for (int i = 0; i < 10000 && shared.value != 42; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(shared.value, 42);
    EXPECT_NE(shared.thread, GetCurrentThreadId());
    // A null procedure gets the same all-ones failure value.
    EXPECT_EQ(_beginthread(nullptr, 0, nullptr), static_cast<uintptr_t>(-1));
}

// Below normal a thread runs under SCHED_BATCH and comes back to its own
// policy at normal; a thread it starts runs at normal.
TEST(Sync, ThreadPriorityBelowNormalIsTheBatchPolicy)
{
    using testsupport::ThreadPolicy;
    // Runs on a thread of its own so the policy changes never stay on the thread running the other
    // tests. The ASSERTs inside return only from this lambda.
    std::thread([] {
        ASSERT_EQ(ThreadPolicy(), SCHED_OTHER);
        // Each below-normal value is accepted and lands on SCHED_BATCH.
        for (int priority : { THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_IDLE, THREAD_PRIORITY_BELOW_NORMAL }) {
            EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), priority)) << priority;
            EXPECT_EQ(ThreadPolicy(), SCHED_BATCH) << priority;
        }
        std::atomic<int> started { -1 };
        const auto readPolicy = [](void* p) { *static_cast<std::atomic<int>*>(p) = ThreadPolicy(); };
        // A thread started while this one runs under SCHED_BATCH reports SCHED_OTHER, so the batch
        // policy is not passed on.
        ASSERT_NE(_beginthread(readPolicy, 0, &started), static_cast<uintptr_t>(-1));
        for (int i = 0; i < 10000 && started == -1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(started, SCHED_OTHER);
        // Nothing changes for another thread or above normal.
        EXPECT_FALSE(SetThreadPriority(nullptr, THREAD_PRIORITY_NORMAL));
        EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL + 1));
        EXPECT_EQ(ThreadPolicy(), SCHED_BATCH);
        // Only NORMAL itself brings the thread back to SCHED_OTHER.
        EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL));
        EXPECT_EQ(ThreadPolicy(), SCHED_OTHER);
    }).join();
}

TEST(Paths, DiskPathMatchesEachComponentWithoutCase)
{
    testsupport::TempDir dir;
    // Two folders differing only by case, holding different text, make the lookup choose between
    // matches.
    dir.Write("Data/Images/Brick.PNG", "x");
    dir.Write("Data/case/a.txt", "lower");
    dir.Write("Data/CASE/a.txt", "upper");

    struct Row {
        std::string in, out;
    } rows[] = {
        { "\\data\\images\\brick.png", "/Data/Images/Brick.PNG" },
        { "/Data/Images/Brick.PNG", "/Data/Images/Brick.PNG" },
        { "\\DATA\\images\\\\Brick.png", "/Data/Images/Brick.PNG" },
        { "\\data\\case\\a.txt", "/Data/case/a.txt" }, // the exact name wins
        { "\\data\\images\\new.png", "/Data/Images/new.png" }, // missing file kept as written
        { "\\data\\Missing\\Sub\\x.png", "/Data/Missing/Sub/x.png" },
    };
    // Traced: backslashes become slashes and each component takes its on-disk spelling ("Data",
    // "Images", "Brick.PNG"). A doubled separator collapses to one. Where nothing matches, that
    // component and all after it stay as written.
    for (const Row& row : rows)
        EXPECT_EQ(platform::DiskPath(dir.Path() + row.in), dir.Path() + row.out) << row.in;
    EXPECT_EQ(platform::DiskPath(""), "");
}

TEST(Paths, RelativePathsResolveFromTheWorkingFolder)
{
    testsupport::TempDir dir;
    dir.Write("Sub/File.txt", "x");
    auto saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    // A relative path is matched against the working folder and stays relative. In the second call
    // "." and ".." are kept, and the components after ".." are matched again, so "SUB" becomes
    // "Sub".
    EXPECT_EQ(platform::DiskPath("sub\\file.TXT"), "Sub/File.txt");
    EXPECT_EQ(platform::DiskPath(".\\sub\\..\\SUB\\file.txt"), "./Sub/../Sub/File.txt");
    // The working folder is process-wide, so it is put back.
    std::filesystem::current_path(saved);
}

TEST(MessageBox, ButtonsAndDefaultAnswers)
{
    struct Row {
        UINT type;
        int answer;
        int onStop; // Cancel where the box has it, else the default
    } rows[] = {
        { MB_OK, IDOK, IDOK },
        { MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL, IDCANCEL },
        { MB_OKCANCEL, IDOK, IDCANCEL },
        { MB_YESNO, IDYES, IDYES },
        { MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, IDNO, IDNO },
        { MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL, IDCANCEL },
        { MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY, IDRETRY },
        { MB_RETRYCANCEL | MB_DEFBUTTON3, IDRETRY, IDCANCEL }, // past the last button: the first
        { 0xE, IDOK, IDOK },
    };
    for (const Row& row : rows) {
        // The default counts the box's buttons in order, so MB_DEFBUTTON2 on MB_YESNO gives IDNO.
        // MB_ABORTRETRYIGNORE has no Cancel, so a stop takes its default IDRETRY.
        EXPECT_EQ(platform::MessageBoxDefaultAnswer(row.type), row.answer) << std::hex << row.type;
        EXPECT_EQ(platform::MessageBoxStopAnswer(row.type), row.onStop) << std::hex << row.type;
    }
}

TEST(MessageBox, APendingStopAnswersWithoutWaitingForAnyone)
{
    // Installs the handlers so the SIGTERM raised below is recorded rather than ending the
    // process.
    platform::CatchStopSignals();
    auto& boxes = Headless().boxes;
    boxes.Script({ IDOK });
    raise(SIGTERM); // caught: recorded for whoever waits
    testing::internal::CaptureStderr();
    // With a stop pending, the box takes its stop answer (IDCANCEL for OK/Cancel), says "[caption]
    // text" on stderr, shows nothing and leaves the scripted IDOK unused.
    EXPECT_EQ(MessageBoxA(nullptr, "main.pak is missing.", "Marrowfen", MB_OKCANCEL), IDCANCEL);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[Marrowfen] main.pak is missing."), std::string::npos);
    EXPECT_TRUE(boxes.TakeShown().empty());
    platform::ClearStopSignal();
    EXPECT_EQ(MessageBoxA(nullptr, "Again", "Marrowfen", MB_OKCANCEL), IDOK); // the script's answer is still there
    EXPECT_EQ(boxes.TakeShown().size(), 1u);
    // Signal handlers are process-wide, so the three caught signals get their default actions back
    // for later tests.
    for (int signal : { SIGHUP, SIGTERM, SIGINT })
        std::signal(signal, SIG_DFL);
}

// An error box is said on stderr as well, once, whether or not it could be
// shown; other boxes only when nobody saw them.
TEST(MessageBox, ErrorBoxesAreSaidOnStderrOnce)
{
    auto& boxes = Headless().boxes;
    testing::internal::CaptureStderr();
    // The headless backend shows both boxes, so only the MB_ICONERROR box reaches stderr.
    MessageBoxA(nullptr, "other.pak is damaged.", "FATAL ERROR", MB_OK | MB_ICONERROR);
    MessageBoxA(nullptr, "Quit?", "Marrowfen", MB_YESNO);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[FATAL ERROR] other.pak is damaged.\n");
    EXPECT_EQ(boxes.TakeShown().size(), 2u);

    platform::UseBackend("system"); // shows nothing
    testing::internal::CaptureStderr();
    // Here each box takes its default answer, and both are said on stderr in call order.
    EXPECT_EQ(MessageBoxA(nullptr, "other.pak is damaged.", "FATAL ERROR", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "Quit?", "Marrowfen", MB_YESNO), IDYES);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "[FATAL ERROR] other.pak is damaged.\n[Marrowfen] Quit?\n");
    // Switched back so later tests still find the headless backend.
    platform::UseBackend("headless");
}

TEST(MessageBox, HeadlessAnswersFromTheScriptThenWithTheDefault)
{
    auto& boxes = Headless().boxes;
    boxes.Script({ IDNO });
    EXPECT_EQ(MessageBoxA(nullptr, "Quit?", "Marrowfen", MB_YESNO), IDNO);
    // The script is used up by the first box, so this one gets MB_YESNO's default.
    EXPECT_EQ(MessageBoxA(nullptr, "Quit?", "Marrowfen", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "Failed", nullptr, MB_OK | MB_ICONERROR), IDOK);
    auto shown = boxes.TakeShown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Quit?");
    // A null caption is recorded as "Error".
    EXPECT_EQ(shown[2].caption, "Error");
    EXPECT_EQ(shown[2].type, MB_OK | MB_ICONERROR);
}

// A function with a known result, registered below so GetProcAddress's result can be checked by
// calling it.
int Answer()
{
    return 7;
}

TEST(Modules, RegisteredFunctionsAreFoundByName)
{
    platform::RegisterModuleFunction("TestLib.dll", "Answer", &Answer);
    // Module names match without folder, case or ".dll" ending, so both loads reach "testlib.dll",
    // share one handle and count 2.
    HMODULE a = LoadLibraryA("C:\\Windows\\System32\\TESTLIB.DLL");
    HMODULE b = LoadLibraryA("testlib");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(platform::ModuleLoadCount("testlib.dll"), 2);

    auto fn = reinterpret_cast<int (*)()>(GetProcAddress(a, "Answer"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 7);
    EXPECT_EQ(GetProcAddress(a, "answer"), nullptr); // function names keep their case
    EXPECT_EQ(GetProcAddress(a, "Missing"), nullptr);
    EXPECT_EQ(LoadLibraryA("nothere.dll"), nullptr);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);

    // Each FreeLibrary takes back one load; the third finds the count at zero and fails.
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_TRUE(FreeLibrary(b));
    EXPECT_FALSE(FreeLibrary(b));
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(Modules, RemovedEntriesReachTheFailurePaths)
{
    platform::RegisterModuleFunction("gone.dll", "F", &Answer);
    platform::RegisterModuleFunction("gone.dll", "G", &Answer);
    HMODULE m = LoadLibraryA("gone.dll");
    ASSERT_NE(m, nullptr);
    platform::UnregisterModuleFunction("gone.dll", "F");
    EXPECT_EQ(GetProcAddress(m, "F"), nullptr);
    // Removing one function leaves the module and its other functions in place.
    EXPECT_NE(GetProcAddress(m, "G"), nullptr);
    platform::UnregisterModule("GONE.DLL");
    EXPECT_EQ(GetProcAddress(m, "G"), nullptr); // the old handle stays safe to use
    EXPECT_EQ(LoadLibraryA("gone.dll"), nullptr);
    platform::RegisterModuleFunction("gone.dll", "G", &Answer);
    // Registering again brings back the handle the module had before.
    EXPECT_EQ(LoadLibraryA("gone.dll"), m);
}

} // namespace
