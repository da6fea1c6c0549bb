/*
 * FakeApp answers the display's host questions from public fields that a test sets before Init.
 * Desktop builds a screen mode, and SetDesktop pushes one into the headless backend. SetUp picks
 * the backend and resets DirectDraw, then records the live-object count. Only after that does it
 * create a DDInterface bound to the app and point app.display back at it. TearDown destroys the
 * display before the reset, so its DirectDraw objects are released before the count is compared.
 */
#pragma once
// A display device on the headless backend: the application double, a
// desktop the test chooses, and the software DirectDraw reset around each
// test (its live-object count must come back to where it started).
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/display/DisplayHost.h"
#include "framework/graphics/GraphicsHost.h"
#include "platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace displaytest {

// Most overrides return a field of the same meaning; the device-facing calls go through whatever
// display points at.
class FakeApp : public Kivo::DisplayHost, public Kivo::NullGraphicsHost {
public:
    // NullGraphicsHost is a base of this same object, so the app is its own graphics host.
    Kivo::GraphicsHost* DisplayGraphicsHost() override { return this; }
    Kivo::NativeDisplay* GetNativeDisplay() override { return display; }
    int AppWidth() override { return width; }
    int AppHeight() override { return height; }
    int ColorDepth() override { return depth; }
    bool WideDraw() override { return wideDraw; }
    bool HackAspect() override { return hackAspect; }
    Kivo::Ratio HackAspectRatio() override { return hackRatio; }
    void SetScreenRect(const Kivo::Rect& rect) override { screenRect = rect; }
    void SetRefreshNotTrusted(bool notTrusted) override { refreshNotTrusted = notTrusted; }
    bool PopupActive() override { return popup; }
    bool PageFlipAllowed() override { return flipAllowed; }
    bool WaitForVBlank() override { return vsync; }
    // Both are derived from vsync, so they never agree.
    bool NoWaitForVBlank() override { return !vsync; }
    // A name that is not set gives the caller's default.
    bool GetBoolean(const std::string& name, bool defaultValue) override
    {
        auto it = settings.find(name);
        return it == settings.end() ? defaultValue : it->second;
    }
    bool DisplayMinimized() override { return minimized; }
    // The last write to a name wins.
    void DisplayWriteRegistryString(const std::string& name, const std::string& value) override
    {
        registryStrings[name] = value;
    }
    std::string DisplayRegistryKey() override { return "KivoTest\\Display"; }
    bool DisplayTest3D() override { return test3D; }
    bool DisplayAutoEnable3D() override { return autoEnable3D; }
    bool DisplayDemoPlayback() override { return demoPlayback; }
    // The outputs are left untouched unless demoPlayback is set.
    void DisplayDemoSync(std::string& failure, std::string& warning, bool& newVerdict) override
    {
        if (demoPlayback) {
            failure = demoFailure;
            warning = demoWarning;
            newVerdict = demoNewVerdict;
        }
    }
    void OnNewD3DVerdict() override { ++newVerdicts; }
    // Images made on this host give their textures back when they go.
    void AddMemoryImage(Kivo::MemoryImage* image) override
    {
        if (onAdd)
            onAdd(image);
    }
    void RemoveMemoryImage(Kivo::MemoryImage* image) override { Remove3DData(image); }
    void Remove3DData(Kivo::MemoryImage* image) override
    {
        // Does nothing when display is null or is not a DDInterface.
        if (auto* device = dynamic_cast<Kivo::DDInterface*>(display))
            device->Remove3DData(image);
    }
    bool ReadTexturesToBits(Kivo::MemoryImage* image) override
    {
        // Returns false in the same cases in which Remove3DData does nothing.
        auto* device = dynamic_cast<Kivo::DDInterface*>(display);
        return device && device->ReadTexturesToBits(image);
    }

    Kivo::NativeDisplay* display = nullptr;
    std::function<void(Kivo::MemoryImage*)> onAdd;
    // The default 800 by 600 size is what a windowed frame comes out as.
    int width = 800;
    int height = 600;
    int depth = 32;
    bool wideDraw = false;
    bool hackAspect = false;
    Kivo::Ratio hackRatio { 4, 3 };
    Kivo::Rect screenRect;
    bool refreshNotTrusted = false;
    bool popup = false;
    bool flipAllowed = true;
    bool vsync = false;
    std::map<std::string, bool> settings;
    bool minimized = false;
    bool test3D = false;
    bool autoEnable3D = false;
    bool demoPlayback = false;
    std::string demoFailure, demoWarning;
    bool demoNewVerdict = false;
    int newVerdicts = 0;
    std::map<std::string, std::string> registryStrings;
};

struct DesktopMode {
    int width;
    int height;
    platform::PixelLayout layout;
    int refreshHz;
};

// The default masks are 32-bit with red in the top byte. bytes == 2 switches to 565 masks, and any
// other byte count keeps the 32-bit masks.
inline DesktopMode Desktop(int width, int height, int bytes = 4, int refresh = 60)
{
    DesktopMode mode { width, height, { bytes, 0xFF0000, 0xFF00, 0xFF }, refresh };
    if (bytes == 2)
        mode.layout = { 2, 0xF800, 0x07E0, 0x001F };
    return mode;
}

class DisplayTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body.
        ASSERT_TRUE(platform::UseBackend("headless"));
        platform::ResetDDraw();
        Kivo::gLastD3DError.clear();
        // Recorded after the reset but before the display is made, so TearDown can compare the
        // count against a clean start.
        live_ = platform::DDrawLiveObjects();
        SetDesktop(Desktop(1024, 768));
        display = std::make_unique<Kivo::DDInterface>(&app);
        // The back pointer lets the app route device calls to this display.
        app.display = display.get();
    }
    void TearDown() override
    {
        // The display is destroyed first so its objects are released before the reset and the
        // count check.
        display.reset();
        platform::ResetDDraw();
        EXPECT_EQ(platform::DDrawLiveObjects(), live_);
    }

    platform::MemoryPresenter& Presenter() { return platform::HeadlessBackend::Current()->presenter; }
    void SetDesktop(const DesktopMode& mode)
    {
        auto* backend = platform::HeadlessBackend::Current();
        backend->windows.screen = { 0, 0, mode.width, mode.height };
        backend->windows.refreshRate = mode.refreshHz;
        backend->presenter.SetDesktopLayout(mode.layout);
    }
    // A handle made from the app's address; no window is created for it.
    HWND Window() { return reinterpret_cast<HWND>(&app); }

    FakeApp app;
    std::unique_ptr<Kivo::DDInterface> display;

private:
    int live_ = 0;
};

} // namespace displaytest
