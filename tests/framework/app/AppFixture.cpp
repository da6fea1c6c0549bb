/*
 * Implements the test application, the recording widget and the fixture. The test application logs
 * each update and draw request, and can shut itself down after a set number of updates. It can
 * also finish draws by moving the headless clock instead of presenting, and it calls optional
 * hooks around the base's handling. The fixture makes the headless backend current and resets
 * windows before each test, and undoes that after it.
 */
#include "tests/framework/app/AppFixture.h"

#include "framework/widgets/WidgetManager.h"
#include "platform/dsound/DSound.h"
#include "platform/win32/Modules.h"
#include "platform/win32/Shell.h"
#include "platform/win32/Time.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace apptest {

TestApp::TestApp()
{
    // One name per process: tests run side by side and must not meet each
    // other's single-instance guard.
    productName = "KivoTest" + std::to_string(getpid());
    companyName = "Olvane Studio";
    musicDisabled = true;
    autoStartLoadingThread = false;
    width = 800;
    height = 600;
}

void TestApp::UpdateFrames()
{
    log += 'U';
    KivoAppBase::UpdateFrames();
    // Checked after the base update, so its count includes this one. The default -1 never shuts
    // down; with 3, Shutdown runs at the third update and again at any later one.
    if (shutdownAfterUpdates >= 0 && updateCount >= shutdownAfterUpdates)
        Shutdown();
}

bool TestApp::Redraw(const Kivo::Rect* rect)
{
    log += 'D';
    // The all-ones value marks it unset, so only the first draw request records it.
    if (sleptAtFirstDraw == ~uint64_t(0))
        sleptAtFirstDraw = platform::HeadlessBackend::Current()->clock.SleptMillis();
    if (!fakePresents)
        return KivoAppBase::Redraw(rect);
    // Clears the draw flags and counts the draw without presenting, then moves the clock. With
    // msPerDraw 16, each draw moves it 16 ms.
    needsDraw = false;
    redrawSkipped = false;
    ++drawCount;
    platform::HeadlessBackend::Current()->clock.AdvanceMillis(uint64_t(msPerDraw));
    return true;
}

Kivo::Image* TestApp::GetImage(const std::string& path, bool commitBits, uint32_t alphaColor)
{
    // The hook runs before the base reads the file.
    if (onGetImage)
        onGetImage();
    return KivoAppBase::GetImage(path, commitBits, alphaColor);
}

void TestApp::HandleNotifyGameMessage(WPARAM wParam, LPARAM lParam)
{
    KivoAppBase::HandleNotifyGameMessage(wParam, lParam);
    if (onNotify)
        onNotify();
}

void TestApp::LostFocus()
{
    KivoAppBase::LostFocus();
    // Pausing follows the base's handling, both here and in GotFocus.
    if (pauseWithoutFocus)
        paused = true;
}

void TestApp::GotFocus()
{
    KivoAppBase::GotFocus();
    if (pauseWithoutFocus)
        paused = false;
}

void TestApp::Shutdown()
{
    // Counts every call, including the repeated ones UpdateFrames makes once the limit is reached.
    ++shutdownCalls;
    KivoAppBase::Shutdown();
}

RecordingWidget::RecordingWidget()
{
    // Sized to the test application's 800 by 600 window.
    Resize(0, 0, 800, 600);
    mWantsFocus = true;
}

RecordingWidget::~RecordingWidget()
{
    // The flag belongs to the test and must outlive the widget.
    if (deleted)
        *deleted = true;
}

void RecordingWidget::MouseDown(int x, int y, int clickCode)
{
    calls.push_back("down " + std::to_string(clickCode) + " at " + std::to_string(x) + "," + std::to_string(y));
}

void RecordingWidget::MouseUp(int, int, int clickCode)
{
    calls.push_back("up " + std::to_string(clickCode));
}

void RecordingWidget::MouseWheel(int delta)
{
    calls.push_back("wheel " + std::to_string(delta));
}

void RecordingWidget::KeyDown(int key)
{
    calls.push_back("key " + std::to_string(key));
}

void RecordingWidget::KeyChar(char c)
{
    // Logged as a byte value, so a char above 127 shows as 128 to 255 rather than as a negative
    // number.
    calls.push_back("char " + std::to_string(uint8_t(c)));
}

void AppTest::SetUp()
{
    ASSERT_TRUE(platform::UseBackend("headless"));
    backend = platform::HeadlessBackend::Current();
    // Every test starts at the same clock reading.
    backend->clock.SetMicros(5'000'000);
    platform::ResetWindows();
    platform::RegisterDirectSound();
    platform::RegisterShellLibraries();
    platform::RegisterModule("ddraw.dll");
    Kivo::SetDisplayFactory(nullptr);
    // Exit throws ExitCalled carrying the code, so a test can catch it instead of the process
    // ending.
    Kivo::SetExitFunction([](int code) { throw ExitCalled { code }; });
    savedCwd = std::filesystem::current_path();
    setenv("XDG_RUNTIME_DIR", runtimeDir.Path().c_str(), 1);
}

void AppTest::TearDown()
{
    // The application goes first, before the exit function, display factory and windows it used
    // are reset.
    app.reset();
    Kivo::SetExitFunction(nullptr);
    Kivo::SetDisplayFactory(nullptr);
    platform::ResetWindows();
    std::filesystem::current_path(savedCwd);
    unsetenv("XDG_RUNTIME_DIR");
}

TestApp& AppTest::MakeApp(bool init)
{
    app = std::make_unique<TestApp>();
    if (init)
        app->Init();
    return *app;
}

void AppTest::RunUntilSleep(int limit)
{
    const int sleeps = app->sleepCount;
    bool updated = false;
    // Stops once sleepCount differs from its value at entry, once the application has shut down,
    // or after limit steps.
    for (int i = 0; i < limit && app->sleepCount == sleeps && !app->shutdown; ++i)
        app->UpdateAppStep(&updated);
}

void AppTest::Step(int count)
{
    bool updated = false;
    for (int i = 0; i < count; ++i)
        app->UpdateAppStep(&updated);
}

Kivo::NullDisplay* AppTest::Display()
{
    // Null when the application made some other display, or none.
    return dynamic_cast<Kivo::NullDisplay*>(app->ddInterface);
}

} // namespace apptest
