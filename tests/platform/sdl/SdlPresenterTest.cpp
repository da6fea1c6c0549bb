// The SDL presenter: frames of changing size reach a window, closing the
// window frees what presenting made (the sanitizers report a leak or a use
// after free otherwise), and a window made after the one a frame was shown
// in shows that frame before the next one comes.
#include "platform/Backend.h"
#include "platform/WindowSystem.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlPresenter.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Window.h"
#include "tests/platform/sdl/XDesktop.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>
// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr uint32_t kColour = 0xFF336699u;

void PresentFrame(platform::Backend& backend, int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width) * height, kColour);
    backend.GetPresenter().Present(reinterpret_cast<const uint8_t*>(pixels.data()), width * 4, width, height,
                                   platform::PixelLayout {}, false);
}

TEST(SdlPresenter, TexturesLiveAndDieWithTheirWindow)
{
    platform::RegisterSdlBackend();
    ASSERT_TRUE(platform::UseBackend("sdl"));
    platform::Backend& backend = platform::CurrentBackend();
    platform::WindowSystem& windows = backend.GetWindows();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(windows.Open("present", 0, 0, 64, 48, false, true));
        auto* window = static_cast<SDL_Window*>(windows.NativeWindow());
        ASSERT_NE(window, nullptr);
        PresentFrame(backend, 64, 48);
        PresentFrame(backend, 32, 24); // a new size makes a new texture
        SDL_Texture* texture = static_cast<SDL_Texture*>(SDL_GetWindowData(window, "kivo.present.texture"));
        ASSERT_NE(texture, nullptr);
        int w = 0, h = 0;
        ASSERT_EQ(SDL_QueryTexture(texture, nullptr, nullptr, &w, &h), 0);
        EXPECT_EQ(w, 32);
        EXPECT_EQ(h, 24);
        windows.Close(); // opened again at once, it is the same window, its texture kept
    }
}

TEST(SdlPresenter, ANewWindowShowsTheLastFrame)
{
    platform::RegisterSdlBackend();
    ASSERT_TRUE(platform::UseBackend("sdl"));
    platform::Backend& backend = platform::CurrentBackend();
    platform::WindowSystem& windows = backend.GetWindows();
    ASSERT_TRUE(windows.Open("present", 0, 0, 64, 48, false, true));
    PresentFrame(backend, 64, 48);
    windows.Close();
    platform::WindowEvent event;
    while (windows.Poll(event)) {
    } // the closed window goes, its renderer and texture with it
    ASSERT_TRUE(windows.Open("present", 0, 0, 64, 48, false, true));
    auto* window = static_cast<SDL_Window*>(windows.NativeWindow());
    platform::ShowLastFrame(window);
    uint32_t pixel = 0;
    const SDL_Rect at { 32, 24, 1, 1 };
    ASSERT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(window), &at, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0);
    EXPECT_EQ(pixel, kColour);
    windows.Close();
}

// On X a window leaving full screen is made anew at its place. The program
// may not draw again soon (it waits for the focus), so the new window shows
// the last frame as soon as it is on the screen, with nothing presented.
class SdlPresenterOnX : public sdltest::DesktopTest {};

TEST_F(SdlPresenterOnX, LeavingFullScreenTheNewXWindowShowsTheLastFrame)
{
    RegisterClass("PresentTest", DefWindowProcA);
    platform::Backend& backend = platform::CurrentBackend();

    HWND window = CreateWindowExA(WS_EX_TOPMOST, "PresentTest", "present", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(sdltest::PumpUntil([&] {
        int width = 0, height = 0;
        backend.GetWindows().WindowSize(width, height);
        return width == 640 && height == 480;
    }));
    PresentFrame(backend, 200, 150);
    DestroyWindow(window);
    constexpr DWORD kFramed = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame { 0, 0, 200, 150 };
    AdjustWindowRect(&frame, kFramed, FALSE);
    window = CreateWindowExA(0, "PresentTest", "present", kFramed, 100, 80, frame.right - frame.left,
                             frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
    // Made hidden and then shown, as a program makes its window.
    ShowWindow(window, SW_SHOWNORMAL);
    // The middle of the client area, as the X server shows it.
    auto shown = [&] {
        POINT middle { 100, 75 };
        ClientToScreen(window, &middle);
        XImage* image = XGetImage(x, DefaultRootWindow(x), middle.x, middle.y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0ul;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return pixel;
    };
    // Without taking the program's events: a program sets its display up
    // after a switch before it reads them again.
    bool showsFrame = false;
    for (int tries = 0; tries < 200 && !showsFrame; ++tries) {
        showsFrame = shown() == (kColour & 0xFFFFFF);
        if (!showsFrame)
            usleep(10000);
    }
    EXPECT_TRUE(showsFrame) << std::hex << "the window shows " << shown();
    DestroyWindow(window);
}

} // namespace
