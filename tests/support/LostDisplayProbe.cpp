// A program with one window on the SDL backend that presents frames and
// takes its messages until its window hears that the session ends; then it
// returns from main, as a program that goes down does. The display-loss test
// runs it on an X server of its own and ends the server under it. Arguments:
// a descriptor on which it says "r" once its window is up and "e" when the
// window hears that the session ends; "clipboard" to read the clipboard at
// each turn as well. It holds the single-instance guard "LostDisplayProbe"
// as the game does.
#include "platform/Backend.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Shell.h"
#include "platform/win32/Window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

int gSay = -1;
bool gEnded = false;

LRESULT ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENDSESSION) {
        if (write(gSay, "e", 1) != 1)
            _exit(3);
        gEnded = true;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 3 && std::strcmp(argv[2], "clipboard") == 0))
        return 2;
    gSay = std::atoi(argv[1]);
    const bool clipboard = argc == 3;
    platform::RegisterSdlBackend();
    if (!platform::UseBackend("sdl"))
        return 2;
    // Held until the process ends.
    CreateMutexA(nullptr, TRUE, "LostDisplayProbe");
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        return 2;
    WNDCLASSA wc {};
    wc.lpfnWndProc = ProbeProc;
    wc.lpszClassName = "Probe";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "Probe", "probe", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 320, 200, nullptr,
                                  nullptr, nullptr, nullptr);
    if (!window)
        return 2;
    if (write(gSay, "r", 1) != 1)
        return 2;
    platform::Presenter& presenter = platform::CurrentBackend().GetPresenter();
    const platform::PixelLayout layout;
    std::vector<uint32_t> frame(320 * 200);
    for (uint32_t n = 0; !gEnded; ++n) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (clipboard && OpenClipboard(window)) {
            GetClipboardData(CF_TEXT);
            CloseClipboard();
        }
        std::fill(frame.begin(), frame.end(), n * 0x010203u);
        presenter.Present(reinterpret_cast<const uint8_t*>(frame.data()), 320 * 4, 320, 200, layout, false);
        usleep(5000);
    }
    return 0;
}
