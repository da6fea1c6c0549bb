/*
 * Tests of the application object's services, each building a fresh app with MakeApp and checking
 * it through its fields and the scripted backend. Dialogs are tracked by id, and killing one only
 * queues it for deletion until ProcessSafeDeleteList runs. Other tests cover fatal popups and the
 * screensaver's error log, the resource manifest, pending URL opens, the shared-image table and
 * its lock, the clipboard and product version, and the exit-time question on hardware
 * acceleration. The rest cover image mirroring, copying and hue shifts, and the frame timer with
 * the time hooks that read it. Globals such as gD3DRenderTargetFailed, the launcher and the timer
 * are reset by each test that changes them, so later tests start clean.
 */
#include "tests/framework/app/AppFixture.h"

#include "framework/app/TimeHooks.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/AnimInfo.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/resources/ResourceHelpers.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/ddraw/DDraw.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Modules.h"
#include "platform/win32/Shell.h"
#include "tests/support/ScopedCwd.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <unistd.h>

namespace apptest {
namespace {

// Adds nothing to AppTest; it only gathers these tests under one fixture name.
class Services : public AppTest {};

// A dialog that sets a flag owned by the test when it is destroyed, so a test can see the moment
// the app's deferred deletion runs. Its preferred height is a quarter of the width, so a 400-wide
// dialog asks for 100.
class TrackedDialog : public Kivo::Dialog {
public:
    TrackedDialog(int id, bool modal, bool* deleted)
        : Dialog(nullptr, nullptr, id, modal, "h", "l", "f", 0), mDeleted(deleted)
    {
    }
    // Writes through mDeleted, so the flag must outlive the dialog; each test declares the flag
    // before the dialog.
    ~TrackedDialog() override { *mDeleted = true; }
    int GetPreferredHeight(int width) override { return width / 4; }
    bool* mDeleted;
};

// No width is given, so AddDialog sizes the dialog: width 400, then height GetPreferredHeight(400)
// = 100. Being modal, it becomes the widget manager's base modal widget until it is killed.
TEST_F(Services, ADialogWithoutAWidthIsSizedAndPlacedInTheGameArea)
{
    MakeApp(false);
    bool deleted = false;
    auto* dialog = new TrackedDialog(5, true, &deleted);
    app->AddDialog(dialog);
    EXPECT_EQ(dialog->mX, 200);
    EXPECT_EQ(dialog->mY, 120);
    EXPECT_EQ(dialog->mWidth, 400);
    EXPECT_EQ(dialog->mHeight, 100);
    EXPECT_EQ(app->GetDialog(5), dialog);
    EXPECT_EQ(app->widgetManager->mBaseModalWidget, dialog);
    // Killing removes the dialog from the id table and from the modal slot at once, but it is
    // deleted only later, which is why the second KillDialog returns false while the object is
    // already gone.
    EXPECT_TRUE(app->KillDialog(5));
    EXPECT_EQ(app->widgetManager->mBaseModalWidget, nullptr);
    EXPECT_FALSE(deleted); // after the pass
    app->ProcessSafeDeleteList();
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(app->KillDialog(5));
}

// Two dialogs share id 7: the second takes the id and the first is queued for deletion, leaving
// one entry in both the id table and dialogList.
TEST_F(Services, ADialogUnderAnIdInUseReplacesAndDeletesTheOldOne)
{
    MakeApp(false);
    bool firstDeleted = false, secondDeleted = false;
    auto* first = new TrackedDialog(7, false, &firstDeleted);
    auto* second = new TrackedDialog(7, false, &secondDeleted);
    app->AddDialog(first);
    app->AddDialog(second);
    app->ProcessSafeDeleteList();
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(app->GetDialog(7), second);
    EXPECT_EQ(app->GetDialogCount(), 1);
    EXPECT_EQ(app->dialogList.size(), 1u);
    // Adding the same dialog again keeps it: it is neither removed nor queued
    // for deletion.
    app->AddDialog(second);
    // The re-add must not have queued the dialog; if it had, this pass would delete the live
    // dialog that GetDialog still returns.
    app->ProcessSafeDeleteList();
    EXPECT_FALSE(secondDeleted);
    EXPECT_EQ(app->GetDialog(7), second);
    EXPECT_TRUE(app->widgetManager->HasWidget(second));
    EXPECT_EQ(app->dialogList.size(), 1u);
    app->KillDialog(7);
    app->ProcessSafeDeleteList();
    EXPECT_TRUE(secondDeleted);
}

// The dialog lives on the stack, so this test never runs ProcessSafeDeleteList after killing it.
TEST_F(Services, KillingADialogTurnsResultMinusOneIntoZero)
{
    MakeApp(false);
    bool deleted = false;
    TrackedDialog dialog(3, false, &deleted);
    dialog.mResult = -1;
    app->AddDialog(&dialog);
    EXPECT_TRUE(app->KillDialog(3, true, false));
    EXPECT_EQ(dialog.mResult, 0);
    EXPECT_FALSE(app->widgetManager->HasWidget(&dialog));
}

TEST_F(Services, DialogButtonsBecomeButtonIdsOfTheApplication)
{
    struct Listener : TestApp {
        void ButtonPress(int id) override { pressed.push_back(id); }
        std::vector<int> pressed;
    } listener;
    // Button 1000 of dialog 4 reaches ButtonPress as 2000 + 4 = 2004, and button 1001 as 3000 + 4
    // = 3004. Button 1002 produces no press, so only two ids are recorded.
    listener.DialogButtonPress(4, 1000);
    listener.DialogButtonPress(4, 1001);
    listener.DialogButtonPress(4, 1002);
    EXPECT_EQ(listener.pressed, (std::vector<int> { 2004, 3004 }));
}

TEST_F(Services, PopupsShowFatalBoxesExceptDuringShutdownOrAsAScreenSaver)
{
    testsupport::TempDir dir;
    // The working folder is the temporary one, so ScrError.txt is written and read there.
    testsupport::ScopedCwd cwd(dir.Path());
    MakeApp(false);
    app->Popup("first");
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "FATAL ERROR");
    EXPECT_EQ(boxes[0].type, MB_ICONERROR);

    // In screensaver mode no box is shown: each popup and the MsgBox question append one line to
    // ScrError.txt that starts with their text and a space, and MsgBox answers IDOK. That gives
    // four lines, "one" first and "question" last.
    app->screensaverMode = true;
    for (const char* text : { "one", "two", "three" })
        app->Popup(text);
    EXPECT_EQ(app->MsgBox("question", "q", MB_YESNO), IDOK);
    EXPECT_TRUE(Boxes().empty());
    std::ifstream log(dir / "ScrError.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("one ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("question ", 0), 0u);

    app->screensaverMode = false;
    // After Shutdown a popup is dropped without a box, even outside screensaver mode.
    app->Shutdown();
    app->Popup("late");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Services, TheResourceManifestLoadsThroughTheApplicationAndItsFailureIsFatal)
{
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd(dir.Path());
    MakeApp(false);
    ASSERT_NE(app->resourceManager, nullptr);
    // The resource host reached through GetResourceHost hands out the app's own manager, which is
    // how the image lookup below reaches it.
    EXPECT_EQ(Kivo::GetResourceHost()->GetResourceManager(), app->resourceManager);

    // No manifest: the parse error is shown and the process ends with 0.
    try {
        // The fixture turns the process exit into an ExitCalled exception, so the test can check
        // that the exit code is 0 and go on.
        app->LoadResourceManifest();
        FAIL() << "a missing manifest must end the process";
    } catch (const ExitCalled& e) {
        EXPECT_EQ(e.code, 0);
    }
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "FATAL ERROR");
    EXPECT_EQ(boxes[0].text, app->resourceManager->GetErrorText());

    // A manifest whose image is found through the application's own loader.
    dir.Write("images/dot.tga", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x20\x08"
                                            "\x10\x20\x30\xFF", 22));
    // SetDefaults gives the Image entry the folder "images" and the id prefix "IMAGE_", so path
    // "dot" becomes images/dot and id "DOT" becomes IMAGE_DOT, the name looked up below.
    dir.Write("properties/resources.xml",
              "<ResourceManifest><Resources id=\"General\"><SetDefaults path=\"images\" idprefix=\"IMAGE_\"/>"
              "<Image id=\"DOT\" path=\"dot\"/></Resources></ResourceManifest>");
    delete app->resourceManager; // it keeps its first failure
    app->resourceManager = new Kivo::ResourceManager(&app->resourceHost);
    app->LoadResourceManifest();
    ASSERT_TRUE(app->resourceManager->LoadResources("General"));
    Kivo::Image* dot = GetImageById("IMAGE_DOT");
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->GetWidth(), 1);
}

TEST_F(Services, AnAddressIsOpenedOnceWhilePending)
{
    MakeApp(false);
    int launches = 0;
    bool launcherWorks = true;
    platform::SetLauncher([&](const std::vector<std::string>&) {
        ++launches;
        return launcherWorks;
    });
    // While a first open is pending, a second OpenURL call returns true without launching again,
    // so launches stays at 1.
    EXPECT_TRUE(app->OpenURL("https://example.com/"));
    EXPECT_TRUE(app->OpenURL("https://example.com/"));
    EXPECT_EQ(launches, 1);
    app->OpenURLSucceeded("https://example.com/");
    EXPECT_FALSE(app->openURLPending);
    EXPECT_FALSE(app->shutdown);
    launcherWorks = false;
    // A failing launcher makes OpenURL return false and leaves nothing pending. A success opened
    // with the quit flag sets shutdown once OpenURLSucceeded reports it.
    EXPECT_FALSE(app->OpenURL("https://example.com/"));
    EXPECT_FALSE(app->openURLPending);
    EXPECT_TRUE(app->OpenURL("https://example.com/quit", true) == false);
    launcherWorks = true;
    EXPECT_TRUE(app->OpenURL("https://example.com/quit", true));
    app->OpenURLSucceeded("https://example.com/quit");
    EXPECT_TRUE(app->shutdown);
    platform::SetLauncher(nullptr);
}

TEST_F(Services, ASecondCallerHoldingTheTableLockGetsTheImageAnotherThreadIsReading)
{
    // The second caller holds the table's lock once more around its call,
    // as drawing code under the display lock does: the reader must still
    // hand its image over rather than wait for that lock.
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd(dir.Path());
    MakeApp(false);
    // reading tells the main thread that the reader thread is inside the image read (the
    // onGetImage hook); release holds the reader there until the releaser thread fires.
    std::promise<void> reading, release;
    std::shared_future<void> released = release.get_future().share();
    app->onGetImage = [&] {
        reading.set_value();
        released.wait();
    };
    std::thread reader([&] { app->GetSharedImage("images/none", "", nullptr); });
    reading.get_future().wait();
    // Lets the read end once the caller below has had time to start waiting.
    std::thread releaser([&] {
        // The 50 ms delay gives the main thread time to reach its GetSharedImage call and wait on
        // the entry before the read is allowed to finish.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.set_value();
    });
    {
        const std::lock_guard outer(app->sharedImageLock);
        bool created = true;
        // The upper-case name finds the entry the reader made, so created stays false, and the
        // call returns only after the reader's decode is over, with the decoding set already
        // empty.
        Kivo::SharedImageRef ref = app->GetSharedImage("IMAGES/NONE", "", &created);
        EXPECT_FALSE(created);
        EXPECT_EQ(ref.GetSharedImage(), nullptr); // the file is missing
        EXPECT_TRUE(app->sharedImagesDecoding.empty());
    }
    releaser.join();
    reader.join();
    EXPECT_TRUE(app->sharedImagesDecoding.empty());
}

TEST_F(Services, SharedImagesAreFoundWithoutCaseAndReleasedAfterTheLastReference)
{
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd(dir.Path());
    MakeApp(false);
    bool created = false;
    {
        // "!Blank" creates an empty image without reading any file. The later lookup with "!BLANK"
        // and "V" finds the same entry, because name and variant are both matched without case.
        Kivo::SharedImageRef a = app->GetSharedImage("!Blank", "v", &created);
        EXPECT_TRUE(created);
        ASSERT_NE(a.GetSharedImage(), nullptr); // made empty, no file read
        Kivo::SharedImageRef b = app->GetSharedImage("!BLANK", "V", &created);
        EXPECT_FALSE(created);
        EXPECT_EQ(a.mSharedImage, b.mSharedImage);
        // A missing file still creates a table entry, with no image in it, which is why the map
        // holds 2 entries.
        Kivo::SharedImageRef missing = app->GetSharedImage("images/none", "", &created);
        EXPECT_TRUE(created);
        EXPECT_EQ(missing.GetSharedImage(), nullptr);
        EXPECT_EQ(app->sharedImageMap.size(), 2u);
    }
    // Dropping the last references only marks the table dirty; the next UpdateFrames removes the
    // unreferenced entries and clears the mark.
    EXPECT_TRUE(app->sharedImagesDirty);
    app->UpdateFrames();
    EXPECT_TRUE(app->sharedImageMap.empty());
    EXPECT_FALSE(app->sharedImagesDirty);
}

TEST_F(Services, TheClipboardHoldsWindows1252Text)
{
    MakeApp(false);
    // The app's text is Windows-1252, where 0xE9 is é; the backend clipboard holds it as UTF-8 (C3
    // A9), and GetClipboard converts it back.
    app->CopyToClipboard("caf\xE9");
    EXPECT_EQ(backend->windows.clipboard, "caf\xC3\xA9");
    EXPECT_EQ(app->GetClipboard(), "caf\xE9");
}

TEST_F(Services, TheProductVersionComesFromTheProgramsOwnFile)
{
    // Sets the version the platform reports for the program's file. It is cleared at the end so
    // later tests see no version.
    platform::SetProductVersion("1.2.3");
    MakeApp(false);
    char self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
    EXPECT_EQ(app->productVersion, "1.2.3");
    EXPECT_EQ(Kivo::KivoAppBase::GetProductVersion(self), "1.2.3");
    EXPECT_EQ(Kivo::KivoAppBase::GetProductVersion("/bin/sh"), "");
    platform::SetProductVersion("");
}

TEST_F(Services, AnsweringNoToTheFirstAccelerationQuestionStoresNothing)
{
    MakeApp(true);
    // The process id in the key keeps concurrent test runs from sharing registry values.
    app->registryKey = "KivoTest\\Accel" + std::to_string(getpid());
    app->is3DChanged = true;
    app->ddInterface->mIs3D = true;
    // A flagged render-target failure, together with a changed 3D setting, makes the app's
    // teardown ask the question. The flag is global, so it is cleared before the next app is
    // built.
    Kivo::gD3DRenderTargetFailed = true;
    backend->boxes.Script({ IDNO });
    // Boxes() is read once before the reset; the test then expects exactly the one box shown
    // during teardown.
    Boxes();
    app.reset();
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("was switched on"), std::string::npos);
    EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION);
    Kivo::gD3DRenderTargetFailed = false;
    TestApp reader;
    reader.registryKey = "KivoTest\\Accel" + std::to_string(getpid());
    int value = 0;
    // Answering No to this first question leaves Is3D unwritten, so the read fails.
    EXPECT_FALSE(reader.RegistryReadInteger("Is3D", &value));
}

// A recorded demo is written late in the teardown, after the question on
// hardware acceleration and once the display and the window are gone.
TEST_F(Services, TheDemoIsWrittenAfterTheAccelerationQuestion)
{
    testsupport::TempDir dir;
    MakeApp(true);
    app->registryKey = "KivoTest\\Demo" + std::to_string(getpid());
    app->is3DChanged = true;
    app->ddInterface->mIs3D = true;
    app->demoRecording = true;
    app->demoFileName = dir / "run.dmo";
    bool writtenAtQuestion = true;
    // Records, at the moment the question box shows, whether the demo file exists yet.
    backend->boxes.onShow = [&](const auto&) { writtenAtQuestion = std::filesystem::exists(dir / "run.dmo"); };
    backend->boxes.Script({ IDNO });
    Boxes();
    app.reset();
    backend->boxes.onShow = nullptr;
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_FALSE(writtenAtQuestion);
    EXPECT_TRUE(std::filesystem::exists(dir / "run.dmo"));
}

// A scene that could not be opened on the draw surface (SetRenderTarget
// failed) during the run: at exit the player is asked whether to keep
// hardware acceleration, and No stores it off. A run whose scenes opened
// asks nothing.
TEST_F(Services, ARenderTargetFailureAsksAtExitWhetherToKeep3D)
{
    // Registering these entry points makes DDInterface load the scripted DirectDraw, so
    // SetRenderTarget can be made to fail.
    platform::RegisterModuleFunction(platform::kDDrawModule, "DirectDrawCreate", &DirectDrawCreate);
    platform::RegisterModuleFunction(platform::kDDrawModule, "DirectDrawCreateEx", &DirectDrawCreateEx);
    const std::string key = "KivoTest\\Target" + std::to_string(getpid());
    for (bool fail : { false, true }) {
        SCOPED_TRACE(fail);
        platform::ResetDDraw();
        Kivo::SetDisplayFactory([this] {
            auto* display = new Kivo::DDInterface(app.get());
            display->mIs3D = true;
            return display;
        });
        MakeApp(true);
        app->registryKey = key;
        ASSERT_TRUE(app->Is3DAccelerated());
        Kivo::D3DInterface* d3d = app->ddInterface->mD3DInterface;
        ASSERT_NE(d3d, nullptr);
        if (fail)
            platform::DDraw().FailCall("SetRenderTarget", E_FAIL, 1);
        // Drawing opens a scene on the draw surface and EndSceneIfActive closes it; with
        // SetRenderTarget failing once, the global failure flag is set.
        d3d->FillRect(Kivo::Rect(0, 0, 4, 4), Kivo::Color(255, 0, 0), 0);
        d3d->EndSceneIfActive();
        EXPECT_EQ(Kivo::gD3DRenderTargetFailed, fail);
        backend->boxes.Script({ IDNO });
        Boxes();
        app.reset();
        auto boxes = Boxes();
        TestApp reader;
        reader.registryKey = key;
        // Starts at -1 so that a read which changes nothing cannot pass for a stored 0.
        int value = -1;
        if (!fail) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_FALSE(reader.RegistryReadInteger("Is3D", &value));
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("may not have been working"), std::string::npos);
        EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION);
        EXPECT_TRUE(reader.RegistryReadInteger("Is3D", &value));
        EXPECT_EQ(value, 0);
    }
    Kivo::gD3DRenderTargetFailed = false;
    platform::ResetDDraw();
}

TEST_F(Services, MirroringAnOddWidthKeepsTheMiddleColumn)
{
    MakeApp(false);
    Kivo::MemoryImage image;
    const uint32_t pixels[6] = { 1, 2, 3, 4, 5, 6 }; // 3 x 2
    // Rows are stored one after another: 1 2 3 on top, 4 5 6 below.
    image.SetBits(pixels, 3, 2, false);
    // Mirroring in X reverses each row, giving 3 2 1 / 6 5 4, with the middle column (2 and 5)
    // left in place. Mirroring in Y then swaps the two rows.
    Kivo::KivoAppBase::MirrorImageX(&image);
    EXPECT_EQ(std::vector<uint32_t>(image.GetBits(), image.GetBits() + 6), (std::vector<uint32_t> { 3, 2, 1, 6, 5, 4 }));
    Kivo::KivoAppBase::MirrorImageY(&image);
    EXPECT_EQ(std::vector<uint32_t>(image.GetBits(), image.GetBits() + 6), (std::vector<uint32_t> { 6, 5, 4, 3, 2, 1 }));
}

// A copy of an animation strip is drawn as the strip is: its cels and
// animation come with the pixels, whole or from a rectangle.
TEST_F(Services, ACopyKeepsTheCelsAndTheAnimationOfItsImage)
{
    MakeApp(false);
    Kivo::MemoryImage strip;
    const uint32_t pixels[6] = { 1, 2, 3, 4, 5, 6 }; // 3 x 2
    strip.SetBits(pixels, 3, 2, false);
    strip.mFilePath = "images/strip";
    strip.mNumRows = 2;
    strip.mNumCols = 3;
    strip.mNumCels = 5;
    strip.mAnimInfo = new Kivo::AnimInfo;
    strip.mAnimInfo->mAnimType = Kivo::AnimInfo::AnimType_Loop;
    strip.mAnimInfo->mFrameDelay = 7;
    // Computes the timing for 5 cels, giving the total time and the cel at time 15 that the copies
    // must match.
    strip.mAnimInfo->Compute(5);
    struct Case {
        Kivo::Rect rect;
        std::vector<uint32_t> pixels;
    };
    for (const Case& c : { Case { Kivo::Rect(0, 0, 3, 2), { 1, 2, 3, 4, 5, 6 } }, Case { Kivo::Rect(1, 0, 2, 2), { 2, 3, 5, 6 } } }) {
        SCOPED_TRACE(c.rect.mX);
        // An mX of 0 picks the whole-image overload. The rectangle 1,0 2x2 takes columns 1 and 2
        // of both rows, giving 2 3 5 6.
        std::unique_ptr<Kivo::MemoryImage> copy(c.rect.mX == 0 ? app->CopyImage(&strip) : app->CopyImage(&strip, c.rect));
        ASSERT_EQ(copy->mWidth * copy->mHeight, int(c.pixels.size()));
        EXPECT_EQ(std::vector<uint32_t>(copy->GetBits(), copy->GetBits() + c.pixels.size()), c.pixels);
        EXPECT_EQ(copy->mFilePath, "images/strip");
        EXPECT_EQ(copy->mNumRows, 2);
        EXPECT_EQ(copy->mNumCols, 3);
        EXPECT_EQ(copy->mNumCels, 5);
        ASSERT_NE(copy->mAnimInfo, nullptr);
        // The copy owns its own AnimInfo, so deleting it leaves the strip's AnimInfo intact.
        EXPECT_NE(copy->mAnimInfo, strip.mAnimInfo);
        EXPECT_EQ(copy->mAnimInfo->mTotalAnimTime, strip.mAnimInfo->mTotalAnimTime);
        EXPECT_EQ(copy->mAnimInfo->GetCel(15), strip.mAnimInfo->GetCel(15));
    }
}

TEST_F(Services, HueShiftsWrapAroundTheWheel)
{
    using Kivo::KivoAppBase;
    // Splits a colour into red, green and blue at indices 0, 1 and 2; strongest returns the index
    // of the largest channel.
    auto channels = [](uint32_t c) { return std::vector<int> { int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255) }; };
    auto strongest = [&](uint32_t c) {
        auto v = channels(c);
        return int(std::max_element(v.begin(), v.end()) - v.begin());
    };
    const uint32_t colours[] = { 0xFFFF0000, 0x80FF0000, 0xFF00FF00, 0xFF0000FF, 0xFF336699, 0xFFC08040, 0x00000000 };
    for (uint32_t c : colours) {
        SCOPED_TRACE(c);
        // Whole turns are the same as none, in both directions.
        for (int turn : { 256, -256, 512 })
            EXPECT_EQ(KivoAppBase::ShiftHue(c, turn), KivoAppBase::ShiftHue(c, 0));
        EXPECT_EQ(KivoAppBase::ShiftHue(c, 0) >> 24, c >> 24); // alpha kept
    }
    for (int shift = -600; shift <= 600; shift += 7) {
        SCOPED_TRACE(shift);
        for (uint32_t grey : { 0xFF000000u, 0xFF808080u, 0xFFFFFFFFu, 0xFF101010u }) {
            auto v = channels(KivoAppBase::ShiftHue(grey, shift));
            EXPECT_TRUE(v[0] == v[1] && v[1] == v[2]);
        }
        // Pure red has the hue 256 before the shift: every shift still
        // gives a saturated colour.
        auto v = channels(KivoAppBase::ShiftHue(0xFFFF0000, shift));
        EXPECT_GE(*std::max_element(v.begin(), v.end()), 250);
        EXPECT_LE(*std::min_element(v.begin(), v.end()), 5);
    }
    // A third of a turn moves red to green, green to blue, blue to red.
    EXPECT_EQ(strongest(KivoAppBase::ShiftHue(0xFFFF0000, 85)), 1);
    EXPECT_EQ(strongest(KivoAppBase::ShiftHue(0xFF00FF00, 85)), 2);
    EXPECT_EQ(strongest(KivoAppBase::ShiftHue(0xFF0000FF, 85)), 0);
    EXPECT_EQ(strongest(KivoAppBase::ShiftHue(0xFFFF0000, -85)), 2);
}

// A frame timer made at update 0 and game time 0, then updated at the
// update count and game time given.
Kivo::kivoTimer* UpdatedTimer(Kivo::KivoAppBase& app, int updateCount, double time)
{
    // A captureless lambda reads this static, which is set to 0 before the timer is fetched and
    // then to the given time before Update.
    static double gameTime;
    gameTime = 0;
    Kivo::kivoTimer::sGameTime = [] { return gameTime; };
    Kivo::kivoTimer* timer = Kivo::kivoTimer::Instance();
    app.updateCount = updateCount;
    gameTime = time;
    timer->Update();
    return timer;
}

TEST_F(Services, TheFrameTimerReadsTheApplicationsUpdateCount)
{
    MakeApp(false);
    Kivo::kivoTimer* timer = UpdatedTimer(*app, 7, 250);
    // 7 updates give 70 ms. Game time 250 reads as an elapsed 2.5, and 3 updates at time 1.5 in
    // the test below read as 30 ms and 0.015.
    EXPECT_EQ(timer->GetElapsedMs(), 70);
    EXPECT_EQ(timer->GetTotalMs(), 70);
    EXPECT_FLOAT_EQ(timer->GetElapsed(), 2.5f);
    EXPECT_EQ(timer->GetScale(), 1);
    // Deleting the timer and clearing sGameTime keeps later tests from getting this timer or a
    // clock that reads this test's static.
    Kivo::kivoTimer::Delete();
    Kivo::kivoTimer::sGameTime = nullptr;
}

TEST_F(Services, TheTimeHooksReadTheFrameTimer)
{
    MakeApp(false);
    UpdatedTimer(*app, 3, 1.5);
    Kivo::TimeHooks& hooks = Kivo::GetTimeHooks();
    // stub points the hooks at the frame timer; an override of frameTime wins until ResetTimeHooks
    // brings back the timer's reading.
    hooks.stub();
    EXPECT_FLOAT_EQ(Kivo::FrameTime(), 0.015f);
    EXPECT_EQ(hooks.elapsedMs(), 30);
    EXPECT_EQ(hooks.totalMs(), 30);
    EXPECT_EQ(hooks.scale(), 1);
    hooks.frameTime = [] { return 0.25f; };
    EXPECT_EQ(Kivo::FrameTime(), 0.25f);
    Kivo::ResetTimeHooks();
    EXPECT_FLOAT_EQ(Kivo::FrameTime(), 0.015f);
    Kivo::kivoTimer::Delete();
    Kivo::kivoTimer::sGameTime = nullptr;
}

} // namespace
} // namespace apptest
