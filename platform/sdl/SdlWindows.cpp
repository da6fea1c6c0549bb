#include "platform/sdl/SdlWindows.h"
#include "platform/gdi/FontFace.h"
#include "platform/sdl/DesktopWord.h"
#include "platform/sdl/HeldKeys.h"
#include "platform/sdl/KeptFrames.h"
#include "platform/sdl/SdlPresenter.h"
#include "platform/sdl/ServerWatch.h"
#include "platform/sdl/Sockets.h"
#include "platform/sdl/WindowPlace.h"
#include "platform/sdl/X11Calls.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

// SDL key codes to Windows virtual-key codes; 0 where Windows has none.
int VirtualKey(SDL_Keycode k)
{
    if (k >= SDLK_a && k <= SDLK_z)
        return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9)
        return '0' + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return 0x70 + (k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return 0x61 + (k - SDLK_KP_1);
    switch (k) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN: case SDLK_KP_ENTER: return 0x0D;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
    case SDLK_LALT: case SDLK_RALT: return 0x12;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_KP_0: return 0x60;
    case SDLK_KP_MULTIPLY: return 0x6A;
    case SDLK_KP_PLUS: return 0x6B;
    case SDLK_KP_MINUS: return 0x6D;
    case SDLK_KP_PERIOD: return 0x6E;
    case SDLK_KP_DIVIDE: return 0x6F;
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    default: return 0;
    }
}

SDL_SystemCursor SdlSystemCursor(int idc)
{
    switch (idc) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

class SdlWindows final : public WindowSystem {
public:
    ~SdlWindows() override
    {
        watch_.Unwatch();
        if (started_ && x11_)
            SDL_DelEventWatch(HearSdlRequests, this);
        Close();
        Destroy();
        // Before SDL's connection goes (see ServerWatch::End).
        watch_.End();
        if (started_ && !watch_.Gone() && !watch_.Cut() && !watch_.ConnectionFailed()) {
            std::lock_guard lock(SdlSubsystemLock());
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    bool Available() override { return Start(); }
    void* NativeWindow() override { return watch_.Gone() ? nullptr : Live(); }

    // Ends the connection to the display server under the library's feet:
    // the server takes every window of a client that goes at once. Events
    // and frames stop here, so that a thread still running never finds the
    // connection gone.
    void HideAfterCrash() override { watch_.CutForCrash(); }

    bool Open(const std::string& title, int x, int y, int width, int height, bool fullscreen, bool visible) override
    {
        const ServerWatch::Waiting waiting(watch_);
        if (!Start())
            return false;
        // On a failed connection the window is made nowhere, and the program
        // hears of the loss at the next Poll, the window then among its own.
        if (watch_.ConnectionFailed())
            return true;
        ReadDisplays(true);
        // Window managers put a window back from full screen each their own
        // way (a frame's offset off, or weston 10 its shadow's 32 pixels up
        // and left), and weston 10 moves no shown window on request and
        // chooses the output of a full-screen window itself, but each places
        // a new window where it is asked: an X window going into or out of
        // full screen is made anew at its place, or on its display. Into or
        // out of full screen as the desktop has the window now (see
        // DesktopWord::Open).
        const Opening opening = word_.Open(fullscreen, window_ && x11_, SeenForAnswer(), SDL_GetTicks());
        const bool anew = opening.anew;
        if (opening.tell)
            Tell(*opening.tell);
        // Left as the desktop has it, for a later word the program has yet
        // to answer.
        if (opening.keep) {
            closed_ = false;
            return true;
        }
        if (anew) {
            closed_ = true;
            Destroy();
        }
        place_.Sized(fullscreen ? std::nullopt : std::optional<WindowPlace::Point>({ width, height }));
        // A window the player moved just before the desktop put it in full
        // screen, a move the program was not told of, opens where the player
        // put it, and that place is told (see WindowPlace::UntoldStand).
        const WindowPlace::Point at = fullscreen ? WindowPlace::Point { x, y } : place_.OpenAt({ x, y });
        const bool untold = at != WindowPlace::Point { x, y };
        x = at.x, y = at.y;
        if (window_) {
            const bool reopened = Reopen(title, x, y, width, height, fullscreen, visible, opening.follows);
            if (untold)
                place_.Moving();
            return reopened;
        }
        // Made hidden: the renderer comes first, then the window is shown, so
        // the window the user sees is the one that stays.
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (fullscreen) {
            // On the display of the last window (see Cover).
            const DesktopRect bounds = ReadDisplays(false)[size_t(DisplayIndex())].bounds;
            x = bounds.x, y = bounds.y, width = bounds.width, height = bounds.height;
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        } else {
            // A window manager puts the frame's corner where a new window is
            // made (the window's gravity is north-west): the client area
            // then stands inside the frame, where it was asked for.
            const FrameExtents frame = Frame();
            x -= frame.left, y -= frame.top;
        }
        window_ = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
        watch_.StopIfHeld();
        if (!window_) {
            if (watch_.ConnectionFailed())
                return true;
            std::fprintf(stderr, "sdl: no window: %s\n", SDL_GetError());
            return false;
        }
        origin_.reset();
        // A window made full screen has no frame to learn from where it
        // was put.
        place_.Made(fullscreen ? std::nullopt : std::optional<WindowPlace::Point>({ x, y }), SDL_GetTicks());
        ManagerNow();
        if (untold)
            place_.Moving();
        watch_.WindowMade(window_);
#if defined(SDL_VIDEO_DRIVER_X11)
        if (x11_ && !xDisplay_) {
            xDisplay_ = XDisplayOf(window_);
            xMonitors_ = XHasMonitors(xDisplay_);
            xWatched_ = XWatch(xDisplay_);
            if (xMonitors_ && watch_.OwnX())
                watch_.OwnX()->WatchMonitors();
        }
        if (x11_)
            XHearRequests(xDisplay_);
#endif
        watch_.SetXWindow(XWindowOf(window_));
        SdlWindowRenderer(window_);
        if (!icon_.empty())
            SetIcon(icon_.data(), iconWidth_, iconHeight_);
        unmanaged_ = false;
        word_.Made();
#if defined(SDL_VIDEO_DRIVER_X11)
        if (x11_ && fullscreen)
            PrepareFullScreen();
#endif
        shown_ = visible;
        if (visible)
            ShowSdlWindow();
        SDL_StartTextInput();
        if (anew)
            ShowLastFrame(window_);
        return true;
    }

    // The window stays until the next Poll, so that a window opened before
    // then (a switch between windowed and full screen, off X; see Open) is
    // this one in its new state: it keeps its display, its focus and its
    // picture, and no driver has to map a new window (under Wayland a
    // window appears only once it is given a frame, which a game waiting
    // for the focus that the new window would need never gives).
    void Close() override
    {
        if (window_ && !closed_ && !watch_.Gone()) {
            closed_ = true;
            lastPlace_ = Place();
        }
    }

    void Show(bool show) override
    {
        const ServerWatch::Waiting waiting(watch_);
        if (!Live())
            return;
        shown_ = shown_ || show;
        if (!show) {
            watch_.StopMappingAgain();
            SDL_HideWindow(window_);
            return;
        }
        ShowSdlWindow();
        // A window made hidden in another's place (a switch between
        // windowed and full screen) shows the last picture until the
        // program, busy setting up its display, draws again.
        ShowLastFrame(window_);
    }

    void Move(int x, int y, int width, int height) override
    {
        const ServerWatch::Waiting waiting(watch_);
        // A window left as the desktop has it (see Open) keeps its place
        // and size until the program answers the desktop's later word.
        if (!Live() || word_.LeftAsIs())
            return;
        // An X window not shown yet is made anew at its place: weston 10
        // places a window where it is made, and not where it is moved
        // before it is shown.
        if (x11_ && !shown_ && !FullScreen()) {
            const std::string title = SDL_GetWindowTitle(window_);
            closed_ = true;
            Destroy();
            Open(title, x, y, width, height, false, false);
            return;
        }
        place_.Sized(WindowPlace::Point { width, height });
        SizeTo(width, height);
        Place(x, y);
        // SDL tells no move to the place it asked for: the place reached is
        // read from the server and told (see MovedUnsaid).
        origin_.reset();
        place_.Moving();
    }

    void Raise() override
    {
        if (Live())
            SDL_RaiseWindow(window_);
    }

    void Restore() override
    {
        const ServerWatch::Waiting waiting(watch_);
        if (Live())
            SDL_RestoreWindow(window_);
    }

    void SetTitle(const std::string& title) override
    {
        if (Live())
            SDL_SetWindowTitle(window_, title.c_str());
    }

    void SetIcon(const uint32_t* argb, int width, int height) override
    {
        if (!Live())
            return;
        // Kept for a window made anew in this one's place.
        if (argb != icon_.data())
            icon_.assign(argb, argb + size_t(width) * size_t(height));
        iconWidth_ = width, iconHeight_ = height;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32,
                                                                  width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!surface)
            return;
        SDL_SetWindowIcon(window_, surface);
        SDL_FreeSurface(surface);
    }

    bool Poll(WindowEvent& e) override
    {
        if (!started_ || watch_.Gone())
            return false;
        if (closed_)
            Destroy();
        MapAgain();
        HearMonitors();
        LookAtDesktop();
        if (TakePending(e))
            return true;
        // The connection may be found lost, or the window taken down, inside
        // any of these calls.
        SDL_Event ev;
        while (!watch_.Gone() && !watch_.WindowTakenDown() && !watch_.WaylandFailed() && PollSdl(ev)) {
            if (Translate(ev, e))
                return true;
            // The desktop's word heard in that event goes before the events
            // after it (a key pressed after a pager's request).
            if (TakePending(e))
                return true;
        }
        return !watch_.Gone() && !watch_.WindowTakenDown() && MovedUnsaid(e);
    }

    DesktopRect Screen() override { return Holding().bounds; }
    DesktopRect WorkArea() override { return Holding().workArea; }
    std::vector<DisplayArea> Displays() override { return Start() ? ReadDisplays(true) : kNoDisplays; }

    // The frame as known. What the window manager tells of it is taken at
    // a look at the window's place (see Moved), not here: the program sizes
    // its window by the frame before and after making it (as its outer size
    // and back), and one told in between would leave it the difference
    // short (fluxbox frames a window leaving full screen a few pixels short
    // for a moment).
    FrameExtents Frame() override
    {
        if (!place_.FrameKnown())
            LearnToldFrame();
#if defined(SDL_VIDEO_DRIVER_X11)
        // Not told: the window manager's answer for a window to come, else
        // the frame the window tree shows around a framed window open now
        // (i3 tells none; one that was made full screen has nothing to
        // learn from where it was put), else the one kept from another run.
        if (!place_.FrameKnown() && Start() && x11_) {
            std::optional<FrameExtents> frame = AskFrameExtents(manager_);
            if (!frame && Live() && !FullScreen())
                frame = XFrameAround(window_);
            place_.Learn(frame ? *frame : KeptFrame(KeptFramesPath(), manager_).value_or(place_.Frame()));
        }
#endif
        return place_.Frame();
    }

    void WindowSize(int& width, int& height) override
    {
        width = height = 0;
        if (Live())
            SDL_GetWindowSize(window_, &width, &height);
    }

    void* CreateCursor(const uint8_t* data, const uint8_t* mask, int hotX, int hotY) override
    {
        return Start() ? SDL_CreateCursor(data, mask, 32, 32, hotX, hotY) : nullptr;
    }

    void* SystemCursor(int idc) override
    {
        if (!Start())
            return nullptr;
        SDL_SystemCursor id = SdlSystemCursor(idc);
        if (!system_[id])
            system_[id] = SDL_CreateSystemCursor(id);
        return system_[id];
    }

    void SetCursor(void* cursor) override
    {
        if (!started_)
            return;
        if (cursor) {
            SDL_SetCursor(static_cast<SDL_Cursor*>(cursor));
            SDL_ShowCursor(SDL_ENABLE);
        } else {
            SDL_ShowCursor(SDL_DISABLE);
        }
    }

    void DestroyCursor(void* cursor) override
    {
        if (cursor)
            SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor));
    }

    void WarpMouse(int x, int y) override
    {
        if (Live())
            SDL_WarpMouseInWindow(window_, x, y);
    }

    void SetCapture(bool on) override
    {
        if (started_)
            SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
    }

    void MousePosition(int& x, int& y) override
    {
        x = y = 0;
        if (started_)
            SDL_GetGlobalMouseState(&x, &y);
    }

    void ClientOrigin(int& x, int& y) override
    {
        x = y = 0;
        if (!Live())
            return;
        if (!origin_)
            origin_ = ServerOrigin();
        x = origin_->x, y = origin_->y;
    }

    bool UntoldPlace(int& x, int& y) override
    {
        // Asked as the program follows the desktop's word (and only then:
        // elsewhere a move not told yet is on its way, or not the player's).
        if (!x11_ || !Live() || FullScreen() || !word_.Told())
            return false;
        const std::optional<WindowPlace::Point> at = place_.UntoldStand();
        if (at)
            x = at->x, y = at->y;
        return at.has_value();
    }

    bool HasInputFocus() override
    {
        return Live() && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }

    void SetClipboard(const std::string& text) override
    {
        if (Start())
            SDL_SetClipboardText(text.c_str());
    }

    // SDL's X11 driver waits up to a second for the selection's owner,
    // taking the server's events meanwhile.
    std::string GetClipboard() override
    {
        char* text = nullptr;
        if (!Start() || !watch_.TakingEvents([&] { text = SDL_GetClipboardText(); }) || !text)
            return {};
        std::string out = text;
        SDL_free(text);
        return out;
    }

    // Asked at each flip in full screen: of SDL's display that holds the
    // window (SDL's list can differ from the X server's monitors; see
    // ReadDisplays).
    int RefreshRate() override
    {
        SDL_DisplayMode mode;
        if (!Start())
            return 0;
        const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
        if (SDL_GetCurrentDisplayMode(std::max(display, 0), &mode) != 0)
            return 0;
        return mode.refresh_rate;
    }

private:
    // SDL_ShowWindow, whose X11 driver waits for the server to say that the
    // window was mapped (see ServerWatch::Watch).
    void ShowSdlWindow()
    {
        word_.Shown((SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) != 0, SDL_GetTicks());
        watch_.Showing([this] { SDL_ShowWindow(window_); });
#if defined(SDL_VIDEO_DRIVER_X11)
        if (unmanaged_)
            XTakeFocus(window_, true);
#endif
    }

#if defined(SDL_VIDEO_DRIVER_X11)
    // SDL asks for an X window's full-screen state once the window is
    // mapped. With no window manager to hear it, the window carries the
    // state in its own list before it is mapped, where a window manager
    // that starts later (a session's late one) reads it as it takes the
    // window over; it would adopt it as an ordinary one, framed. So does a
    // window made anew for a window manager that left one framed (see
    // KeepCovering), as programs that start full screen have it. (Otherwise
    // the window is mapped at its place first: weston 10 puts a window
    // mapped full screen on the output of the pointer.) Under a window
    // manager without such a state (twm), the window covers its display by
    // itself: it passes the window manager by, unframed, where it was made,
    // and takes the keyboard's focus as it is shown and when it is clicked.
    void PrepareFullScreen()
    {
        const WindowManagerSeen manager = XFullScreenManager(window_);
        switch (manager.kind) {
        case FullScreenManager::Absent:
            XAnnounceFullScreen(window_);
            break;
        case FullScreenManager::WithoutState:
            PassByManager();
            break;
        case FullScreenManager::WithState:
            if (manager.check == word_.RemadeFor())
                XAnnounceFullScreen(window_);
            break;
        }
    }

    // The window, not mapped yet, passes the window manager by.
    void PassByManager()
    {
        unmanaged_ = true;
        XPassByManager(window_);
    }
#endif

    // The next of the events told besides SDL's, if any.
    bool TakePending(WindowEvent& e)
    {
        if (pending_.empty())
            return false;
        e = pending_.front();
        pending_.pop_front();
        return true;
    }

    // The open window; null when none is open (or it was closed), and on a
    // connection that failed (told to the program at the next Poll).
    SDL_Window* Live() const { return closed_ || watch_.Gone() || watch_.ConnectionFailed() ? nullptr : window_; }

    // The window (open or just closed) has the full-screen state.
    bool FullScreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

    // Of the frame told as the window left the full screen the desktop took
    // off, the left and top hold (see Reopen).
    void LearnToldFrame()
    {
        if (const std::optional<FrameExtents> told = ToldFrame()) {
            place_.FrameTold();
            place_.IsUnsettled(*told) ? place_.LearnCorner(told->left, told->top) : place_.Learn(*told);
        }
    }

    // The frame the window manager says it gave the open window (through
    // SDL): none while it is full screen, or before it was framed.
    std::optional<FrameExtents> ToldFrame() const
    {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (!Live() || FullScreen() || SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0 ||
            !(top || left || bottom || right))
            return {};
        return FrameExtents { left, top, right, bottom };
    }

    // Where the client area is on the desktop: the X server's word where
    // there is one (SDL's can be a window manager's other point), else SDL's.
    SDL_Point ServerOrigin() const
    {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (x11_)
            if (const std::optional<SDL_Point> at = XClientOrigin(window_))
                return *at;
#endif
        SDL_Point at {};
        SDL_GetWindowPosition(window_, &at.x, &at.y);
        return at;
    }

    // The window manager moved the window: its place is read again, with
    // how the desktop has it, and what it tells of the window manager (see
    // WindowPlace): where a move the program asked for was taken, and the
    // frame of a new window under a window manager that does not say what
    // frame it gave (weston 10).
    struct Look {
        SDL_Point at;
        WindowPlace::Where where;
    };
    Look Moved()
    {
        origin_ = ServerOrigin();
        const Uint32 now = SDL_GetTicks();
        const WindowPlace::Point at { origin_->x, origin_->y };
        const WindowPlace::Where where = WhereItIs(*origin_);
        // The frame the window manager tells, once it framed the window.
        LearnToldFrame();
        Frame();
        if (const std::optional<WindowPlace::Point> again = place_.Seen(at, now, where))
            Place(again->x, again->y);
        const std::optional<WindowPlace::Point> learnFrom =
            ToldFrame() || FullScreen() ? std::nullopt : std::optional(at);
        std::optional<FrameExtents> around;
#if defined(SDL_VIDEO_DRIVER_X11)
        if (x11_ && learnFrom && place_.Making())
            around = XFrameAround(window_);
#endif
        if (const std::optional<FrameExtents> learnt = place_.LearnFromMaking(learnFrom, now, around))
            KeepFrame(KeptFramesPath(), manager_, *learnt);
#if defined(SDL_VIDEO_DRIVER_X11)
        // A window that was not made framed (one the desktop took out of
        // full screen), or a new one seen with its client area where it was
        // made (it went full screen before it was framed, and was placed
        // again by its client area), under a window manager that tells no
        // frame (i3): its frame is the one the window tree shows around it.
        // Placed before as a window without one, it is put where its frame
        // stands where the program put the window.
        if (x11_ && (!place_.Making() || place_.MadeAt(at)) && !FullScreen() && Frame() == FrameExtents {})
            if (const std::optional<FrameExtents> around = XFrameAround(window_)) {
                KeepFrame(KeptFramesPath(), manager_, *around);
                if (const std::optional<WindowPlace::Point> again = place_.LearnLate(*around, at)) {
                    Place(again->x, again->y);
                    place_.Moving();
                }
            }
#endif
        return { *origin_, where };
    }

    // A move of the X window that SDL did not tell, found by asking the X
    // server a few times a second: a window manager may tell SDL the same
    // point for every place (weston 10), so SDL hears of no move, and SDL
    // tells none to the place it asked for, where a window being placed may
    // land short of the place (see WindowPlace::Seen). The window's size is
    // looked at as often (see KeepSize).
    bool MovedUnsaid(WindowEvent& e)
    {
        if (!x11_ || !Live() || !shown_ || FullScreen())
            return false;
        const Uint32 now = SDL_GetTicks();
        if (now - lastAsked_ < 250)
            return false;
        lastAsked_ = now;
        KeepSize();
        if (!origin_ && !place_.Untold() && !place_.Placing())
            return false;
        const std::optional<SDL_Point> was = origin_;
        const auto [at, where] = Moved();
        if (!place_.Tell({ at.x, at.y }, !was || at.x != was->x || at.y != was->y, where, now))
            return false;
        e = WindowEvent();
        e.kind = WindowEvent::Moved;
        e.x = at.x, e.y = at.y;
        return true;
    }

    // A window has the size the program gives it, as the X server shows
    // it (see WindowPlace::Resize): fluxbox makes a window the player moves
    // without saying its size, or restores from minimised, its title bar's
    // height taller; a window the program resized while minimised comes
    // back at its old size, SDL taking it for the new one. Not a window the
    // desktop has full screen, nor a maximised one.
    void KeepSize()
    {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (!Live() || !x11_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)))
            return;
        const std::optional<DesktopRect> shown = XShownArea(window_);
        if (!shown)
            return;
        const auto atItsOwn = [this] {
            const XWindowState seen = XStateOf(window_);
            return seen.shown && !seen.fullScreen;
        };
        if (const std::optional<WindowPlace::Point> size = place_.Resize({ shown->width, shown->height }, atItsOwn))
            XResizeTo(window_, size->x, size->y);
#endif
    }

    // The window, its client area at `at`, as the desktop has it, for a
    // move seen (see WindowPlace::Tell): whether it shows it, whether it put
    // it in full screen (the program has yet to follow; the window manager
    // moved it over its monitor), or said it will (the window is on its way
    // there: the place it stood at is asked as the program follows, see
    // UntoldPlace), at what size, and the corner of the display it is on.
    WindowPlace::Where WhereItIs(SDL_Point at)
    {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (x11_ && !FullScreen()) {
            const XWindowState seen = XStateOf(window_);
            const std::optional<DesktopRect> area = XShownArea(window_);
            WindowPlace::Where where { seen.shown, seen.fullScreen || word_.ToldFull(),
                                       area ? std::optional<WindowPlace::Point>({ area->width, area->height })
                                            : std::nullopt,
                                       std::nullopt };
            for (const DisplayArea& d : ReadDisplays(false))
                if (at.x >= d.bounds.x && at.y >= d.bounds.y && at.x < d.bounds.x + d.bounds.width &&
                    at.y < d.bounds.y + d.bounds.height)
                    where.corner = WindowPlace::Point { d.bounds.x, d.bounds.y };
            return where;
        }
#endif
        (void)at;
        return {};
    }

    // The window just closed (or still open) takes the new state; `follows`:
    // the program follows the desktop's word.
    bool Reopen(const std::string& title, int x, int y, int width, int height, bool fullscreen, bool visible,
                bool follows)
    {
        // A window the desktop took out of full screen stands where its
        // window manager put it back, where that is where it stood, or
        // where the player moved it since (see
        // WindowPlace::StandsSinceLeaving): it is not placed again, and a
        // player's place is told. The player's move was the last word, and
        // a request to place the window, carried out after a move the
        // player made meanwhile, would undo it. SDL passes on only the last
        // of the moves it has not told, and a look at the window now may
        // see it anywhere: the places the window manager said, in its
        // order, tell the move from the putting back.
        const Uint32 flags = SDL_GetWindowFlags(window_);
        const bool wasFullscreen = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        const std::optional<WindowPlace::Point> stands =
            follows && !fullscreen ? place_.StandsSinceLeaving({ x, y }, wasFullscreen) : std::nullopt;
        closed_ = false;
        origin_.reset();
        if (fullscreen)
            place_.Reopened(std::nullopt);
        else
            place_.Reopened(stands ? stands : std::optional(WindowPlace::Point { x, y }));
        SDL_SetWindowTitle(window_, title.c_str());
        if (fullscreen) {
            if (!wasFullscreen)
                Cover();
        } else {
            if (wasFullscreen) {
                // SDL gives a window leaving full screen the size it keeps
                // for it in a window, which the covering took: told first,
                // it is the size asked for now, whatever SDL has heard of
                // the window's size meanwhile (the desktop may have taken
                // it out of full screen already).
                SDL_SetWindowSize(window_, width, height);
                SetFullScreen(false);
                SDL_SetWindowBordered(window_, SDL_TRUE);
                // Only an X window the desktop took out of full screen stays
                // the same window (see Open). SDL lifted its size limits
                // while it was full screen: the window manager framed it as
                // one the player may resize (openbox with a grip, icewm
                // with wider borders), and frames it anew only as it is
                // given its size, if at all. Until then the right and bottom
                // of the frame told are not the window's: it is sized by the
                // frame it had before, and placed by the left and top told.
                int top = 0, left = 0, bottom = 0, right = 0;
                if (x11_ && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0)
                    place_.Unsettled(FrameExtents { left, top, right, bottom });
            }
            if (flags & SDL_WINDOW_MAXIMIZED)
                SDL_RestoreWindow(window_);
            int w = 0, h = 0, at = 0, top = 0;
            SDL_GetWindowSize(window_, &w, &h);
            if (w != width || h != height)
                SizeTo(width, height);
            SDL_GetWindowPosition(window_, &at, &top);
            if (stands) {
                if (*stands != WindowPlace::Point { x, y })
                    place_.Moving();
            } else if (wasFullscreen || at != x || top != y)
                Place(x, y);
        }
        // A window that stays on the screen is not hidden in between: its
        // caller shows it at once.
        if (visible)
            ShowSdlWindow();
        // The game may not draw again soon (it waits while it lacks the
        // focus): the last frame fills the window in its new size.
        ShowLastFrame(window_);
        return true;
    }

    // Full screen: the window takes the window system's full-screen state,
    // in which a window manager puts it over a display, panels included,
    // without a frame. It is first put at the place and size of the display
    // that holds it: that is all there is without a window manager, and a
    // window manager then has no other display to choose (openbox takes
    // another for a window across two). Its place in a window is kept by
    // the program, not by the window manager. The presenter scales the
    // frame into it with its aspect kept; the display's mode never changes.
    void Cover()
    {
        // weston 10 centres a full-screen window on its output by the bounds
        // of the window with its subsurfaces, taken before the same commit
        // takes down the title bar and shadow that libdecor draws in them:
        // the picture would stand 12 pixels up and left of the output, black
        // strips at its right and bottom, until the window is configured
        // again. The frame goes first; Reopen gives it back in a window.
        if (wayland_)
            SDL_SetWindowBordered(window_, SDL_FALSE);
        // SDL waits a while for a window manager to carry out a move or a
        // resize: one that changes nothing is not asked for. A window the
        // desktop put in full screen covers its display already, as the X
        // server shows it (SDL may not have heard yet): it is only asked
        // for the state.
        const DesktopRect bounds = ReadDisplays(false)[size_t(DisplayIndex())].bounds;
        DesktopRect now;
#if defined(SDL_VIDEO_DRIVER_X11)
        if (const std::optional<DesktopRect> shown = x11_ ? XShownArea(window_) : std::nullopt)
            now = *shown;
        else
#endif
        {
            SDL_GetWindowSize(window_, &now.width, &now.height);
            const SDL_Point at = ServerOrigin();
            now.x = at.x, now.y = at.y;
        }
        if (now.width != bounds.width || now.height != bounds.height)
            SizeTo(bounds.width, bounds.height);
        if (now.x != bounds.x || now.y != bounds.y)
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SetFullScreen(true);
    }

    // Gives the window's client area its size where it stands. SDL moves a
    // window the player may not resize as it resizes it (some window
    // managers take the new size only with a move): to the place SDL last
    // heard of, less the borders it knows of. That place may be long gone:
    // the display's corner, of a window just out of full screen, which a
    // window manager slow to follow carries out after the program's own
    // request for its place. An X window is only resized; SDL hears its
    // size from the X server.
    void SizeTo(int width, int height)
    {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (x11_ && !FullScreen()) {
            XResizeTo(window_, width, height);
            return;
        }
#endif
        SDL_SetWindowSize(window_, width, height);
    }

    // SDL takes the window into full screen or out of it; a mapped X window
    // asks its window manager for that (see DesktopWord::Asked).
    void SetFullScreen(bool full)
    {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (x11_ && XWindowMapped(window_))
            word_.Sent(full, SDL_GetTicks());
        else if (x11_ && shown_)
            word_.SetUnmapped();
#endif
        if (SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            std::fprintf(stderr, "sdl: no %s: %s\n", full ? "full screen" : "window", SDL_GetError());
    }

    // The window manager now running, for the window's place: what was
    // learnt of another holds no longer.
    void ManagerNow()
    {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (x11_) {
            const WindowManagerSeen manager = XFullScreenManager(window_);
            place_.ManagerIs(manager.check, manager.kind == FullScreenManager::WithState);
        }
#endif
    }

    // Puts the client area at x, y. SDL moves a window by its client area,
    // less the borders it knows of: the window manager takes the request
    // for the frame's corner. Those borders may not be the window's (none
    // while it leaves full screen, until its window manager says it framed
    // it again), so the request is made from the frame the window has.
    // A window manager that takes a move of a window for its client area
    // (i3) is asked for the client area's place.
    void Place(int x, int y)
    {
        placed_ = SDL_Point { x, y };
        ManagerNow();
        Frame();
        int top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
        const WindowPlace::Point at = place_.Request({ x, y }, { left, top, right, bottom });
        SDL_SetWindowPosition(window_, at.x, at.y);
        if (x11_ && shown_)
            place_.Asked({ x, y }, SDL_GetTicks(), !(left || top || right || bottom));
    }

    // Every display's bounds and usable bounds (the primary first): on X,
    // the monitors as the server has them now, once a window tells SDL's
    // connection (SDL keeps the ones it read as it started through a
    // change of mode: see XMonitors); else as SDL lists them, with their
    // bounds where the window system tells no usable ones. Either asks the
    // server (round trips): they are read again when a place is asked, and
    // kept for the calls of every frame until SDL says the displays
    // changed, or full screen looks again (see KeepCovering).
    const std::vector<DisplayArea>& ReadDisplays(bool again)
    {
        if (again || displays_.empty()) {
            displays_.clear();
#if defined(SDL_VIDEO_DRIVER_X11)
            if (xDisplay_ && xMonitors_ && !watch_.Gone() && !watch_.ConnectionFailed())
                displays_ = XMonitors(xDisplay_);
#endif
            const int listed = displays_.empty() ? SDL_GetNumVideoDisplays() : 0;
            for (int i = 0; i < listed; ++i) {
                SDL_Rect bounds {}, usable {};
                SDL_GetDisplayBounds(i, &bounds);
                if (SDL_GetDisplayUsableBounds(i, &usable) != 0)
                    usable = bounds;
                displays_.push_back({ { bounds.x, bounds.y, bounds.w, bounds.h },
                                      { usable.x, usable.y, usable.w, usable.h } });
            }
            if (displays_.empty())
                displays_ = kNoDisplays;
        }
        return displays_;
    }

    // The display that holds the window (see DisplayIndex), read anew.
    DisplayArea Holding()
    {
        const std::vector<DisplayArea> displays = Displays();
        return displays[size_t(DisplayIndex())];
    }

    // Where the window (open or just closed) stands on the desktop, else
    // where the last one stood (nowhere before the first). The X server's
    // word: SDL's own can be a window manager's other point, or the place a
    // window had before weston 10 moved it unsaid, and SDL would have a
    // window dragged onto a second output on the first.
    DesktopRect Place()
    {
        if (!window_)
            return lastPlace_;
        int width = 0, height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        if (wayland_) {
            // Wayland tells a window no place: the display SDL says it is on.
            SDL_Rect bounds {};
            SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &bounds);
            return { bounds.x, bounds.y, width, height };
        }
        if (!origin_)
            origin_ = ServerOrigin();
        return { origin_->x, origin_->y, width, height };
    }

    void Destroy()
    {
        const ServerWatch::Waiting waiting(watch_);
        // A window of a connection that is gone is not taken down: SDL would
        // wait for the server's answer for ever.
        if (watch_.Gone() || watch_.ConnectionFailed())
            window_ = nullptr;
        if (!window_)
            return;
        lastPlace_ = Place();
        watch_.SetXWindow(0);
        // Not the next window's: that one is shown when the program says.
        watch_.StopMappingAgain();
        // The renderer takes the presenter's texture with it.
        if (SDL_Renderer* renderer = SDL_GetRenderer(window_))
            SDL_DestroyRenderer(renderer);
        const bool hadKeyboard = SDL_GetKeyboardFocus() == window_;
        SDL_DestroyWindow(window_);
        // SDL let go of every key it held, and tells each so: the keys are
        // still held, and the next window gets them (see HeldKeys).
        if (hadKeyboard)
            heldKeys_.WindowGone();
        window_ = nullptr;
        closed_ = false;
    }

    bool Start()
    {
        if (started_)
            return true;
        if (failed_)
            return false;
        std::lock_guard lock(SdlSubsystemLock());
        // The click that gives a window the focus also presses what it lands
        // on, as everywhere else on the desktop: SDL's X11 driver would drop
        // a press that comes within a few milliseconds of the focus, and a
        // program in the background looks at its events only now and then,
        // so it finds the two together.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        const int handedOver = HandedOverSocket();
        const bool driverNamed = SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr;
        if (!InitVideo()) {
            std::fprintf(stderr, "No display could be opened%s\n", WhyNoDisplay(driverNamed).c_str());
            failed_ = true;
            return false;
        }
        if (!ShowsSomething(SDL_GetCurrentVideoDriver())) {
            std::fprintf(stderr,
                         "No display could be opened: SDL fell back to its '%s' driver, which shows nothing. "
                         "Is DISPLAY or WAYLAND_DISPLAY set? (SDL_VIDEODRIVER=%s runs without a display.)\n",
                         SDL_GetCurrentVideoDriver(), SDL_GetCurrentVideoDriver());
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            failed_ = true;
            return false;
        }
        started_ = true;
        x11_ = std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
        wayland_ = std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0;
        if (x11_) {
            // The X server's events on the window's state are heard as they
            // come (see Hear).
            SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
            SDL_AddEventWatch(HearSdlRequests, this);
        }
        if (wayland_) {
            // libdecor draws the title bar with pango, which loads fontconfig
            // on a thread of its own while the thread that made the window
            // goes on asking fontconfig: loaded here first, there is nothing
            // left to load beside it. pango keeps it to the end.
            gdi::FontConfigurationLoaded();
            gdi::ShareFontConfiguration();
        }
        watch_.Start(x11_       ? ServerWatch::Driver::X11
                     : wayland_ ? ServerWatch::Driver::Wayland
                                : ServerWatch::Driver::Other,
                     handedOver);
        return true;
    }

    // A window whose map request a window manager dropped (see
    // ServerWatch::Watch) is asked to be mapped again every second or so
    // until the server has it mapped once; from then on its state is the
    // user's (a minimized window is not mapped either).
    void MapAgain()
    {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (!watch_.MappingAgain() || !Live())
            return;
        const Uint32 now = SDL_GetTicks();
        if (now - lastMapped_ < 1000)
            return;
        lastMapped_ = now;
        if (XWindowMapped(window_))
            watch_.StopMappingAgain();
        else
            XMapAgain(window_);
#endif
    }

    // A shown full-screen X window is looked at against its monitor as it
    // is now (see DesktopWord::KeepCovering), and given what it needs. The
    // window manager is asked only where it matters (a few round trips):
    // not for a managed window that covers its display. A window not shown
    // (minimized) is left as it is.
    void KeepCovering()
    {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (!FullScreen())
            return;
        const std::optional<DesktopRect> area = XShownArea(window_);
        if (!area)
            return;
        const DesktopRect display = ReadDisplays(true)[size_t(DisplayIndex())].bounds;
        CoverSeen seen;
        seen.covers = area->x == display.x && area->y == display.y && area->width == display.width &&
                      area->height == display.height;
        seen.unmanaged = unmanaged_;
        if (!seen.covers || unmanaged_) {
            seen.manager = XFullScreenManager(window_);
            seen.holds = !unmanaged_ && XHoldsFullScreen(window_);
        }
        const Covering covering = word_.KeepCovering(seen, SDL_GetTicks());
        switch (covering) {
        case Covering::Stays:
            return;
        case Covering::Put:
            XPutWindow(window_, display);
            return;
        case Covering::AskAgain:
        case Covering::AskAgainResized:
            XAskFullScreenAgain(window_, covering == Covering::AskAgainResized
                                             ? std::optional<DesktopRect>(DesktopRect {
                                                   display.x, display.y, display.width / 2, display.height / 2 })
                                             : std::nullopt);
            return;
        case Covering::Remade:
        case Covering::RemadePassingBy:
            break;
        }
        const bool passBy = covering == Covering::RemadePassingBy;
        const std::string title = SDL_GetWindowTitle(window_);
        closed_ = true;
        Destroy();
        Open(title, display.x, display.y, display.width, display.height, true, !passBy);
        if (passBy && Live()) {
            PassByManager();
            Show(true);
        }
#endif
    }

    // A shown X window is looked at: for the desktop's word on full screen,
    // and whether a full-screen one covers its monitor; each once a second,
    // and sooner as the X server tells of a change (see Hear).
    void LookAtDesktop()
    {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (!x11_ || !shown_ || !Live())
            return;
        const Uint32 now = SDL_GetTicks();
        if (word_.WordDue(now) && !unmanaged_) {
            if (AskedUnheard()) {
                word_.PutOff(now);
                return;
            }
            if (const std::optional<bool> word = word_.Look(SeenOnDesktop(), now))
                Tell(*word);
            // The mode set while the window was minimised, asked for as
            // the program asks when it switches the same window: a window
            // is placed again, its place asked for while the window
            // manager had it in full screen.
            if (word_.AskDue()) {
                const bool full = FullScreen();
                XAskFullScreen(window_, full);
                word_.Sent(full, now);
                if (!full && placed_)
                    Place(placed_->x, placed_->y);
            }
        }
        if (Live() && word_.CoverDue(now))
            KeepCovering();
#endif
    }

    // The open X window as the desktop has it (a few round trips).
    DesktopSeen SeenOnDesktop() const
    {
        DesktopSeen seen;
#if defined(SDL_VIDEO_DRIVER_X11)
        const XWindowState state = XStateOf(window_);
        seen.shown = state.shown;
        seen.full = state.fullScreen;
        if (seen.shown)
            seen.manager = XFullScreenManager(window_);
#endif
        return seen;
    }

    // The open X window as the desktop has it, where the program may be
    // answering the word told (see DesktopWord::Open); else not asked.
    std::optional<DesktopSeen> SeenForAnswer() const
    {
        if (!window_ || !x11_ || unmanaged_ || !word_.Told() || AskedUnheard())
            return {};
        return SeenOnDesktop();
    }

    // A request for the window's full-screen state waits to be heard: in
    // SDL's queue, or among the events its connection read and has yet to
    // hand SDL (a busy program takes them late). A look at the state waits
    // for it (see DesktopWord::Look).
    bool AskedUnheard() const
    {
#if defined(SDL_VIDEO_DRIVER_X11)
        constexpr int kPeek = 32;
        SDL_Event queued[kPeek];
        const int count = SDL_PeepEvents(queued, kPeek, SDL_PEEKEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT);
        for (int i = 0; i < count; ++i) {
            const SDL_SysWMmsg* msg = queued[i].syswm.msg;
            if (msg && msg->subsystem == SDL_SYSWM_X11 &&
                XNewsOf(xWatched_, msg->msg.x11.event, watch_.XWindow()) == XNews::Asked)
                return true;
        }
        return count == kPeek || XAskedQueued(xDisplay_, xWatched_, watch_.XWindow());
#else
        return false;
#endif
    }

    // The desktop's word on full screen, told to the program, which decides
    // (see Open): nothing changes here. Out of full screen, the window
    // manager framed the window as it frames the program's windows: the
    // left and top of that frame hold its title bar, the same for any
    // window, and place the window the program opens in its new mode
    // (icewm answers the question of its frame, for a window not made yet,
    // with a narrower one). Its right and bottom may still hold a grip (see
    // Reopen).
    void Tell(bool full)
    {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (!full && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 && (left || top) &&
            left <= WindowPlace::kMostFrame && top <= WindowPlace::kMostFrame) {
            Frame();
            place_.LearnCorner(left, top);
        }
        if (!full)
            place_.LeavingFullScreen();
        WindowEvent told;
        told.kind = full ? WindowEvent::EnteredFullScreen : WindowEvent::LeftFullScreen;
        pending_.push_back(told);
    }

    // An event of the X server, as SDL passes it on: a change of the
    // window's state is looked at by the next Poll; a request for its
    // full-screen state is heard as the window manager gets it. A change
    // of its place, or of the monitors (told on the program's own
    // connection, as SDL passes RandR's events to nobody), matters to a
    // full-screen window; the window manager has a moment to fit the
    // window first (see KeepCovering).
    void HearMonitors()
    {
#if defined(SDL_VIDEO_DRIVER_X11)
        OwnXConnection* own = watch_.OwnX();
        if (!own || !own->MonitorsChanged())
            return;
        displays_.clear();
        if (Live())
            word_.PlaceChanged(SDL_GetTicks());
#endif
    }

    void Hear(const SDL_SysWMmsg& msg)
    {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (msg.subsystem != SDL_SYSWM_X11 || !Live())
            return;
        switch (XNewsOf(xWatched_, msg.msg.x11.event, watch_.XWindow())) {
        case XNews::State:
            word_.StateChanged(SDL_GetTicks());
            break;
        case XNews::Place:
            word_.PlaceChanged(SDL_GetTicks());
            // Where the window manager says it put the window, in the order
            // it says it (see Reopen).
            if (const std::optional<DesktopRect> told = XToldPlaceOf(msg.msg.x11.event, watch_.XWindow())) {
                const std::vector<DisplayArea>& displays = ReadDisplays(false);
                const auto any = [&](auto is) { return std::any_of(displays.begin(), displays.end(), is); };
                const bool covering = any([&](const DisplayArea& d) { return d.bounds == *told; });
                const bool displaySized = any([&](const DisplayArea& d) {
                    return d.bounds.width == told->width && d.bounds.height == told->height;
                });
                const bool displayCorner =
                    any([&](const DisplayArea& d) { return d.bounds.x == told->x && d.bounds.y == told->y; });
                place_.Heard({ told->x, told->y }, covering, displaySized, displayCorner);
            }
            break;
        case XNews::Asked: {
            // The desktop's word as it is spoken (see DesktopWord::Asked).
            if (unmanaged_)
                break;
            const XStateRequest request = XStateRequestOf(msg.msg.x11.event);
            if (const std::optional<bool> word =
                    word_.Asked(request.full, request.byPager, SDL_GetTicks()))
                Tell(*word);
            break;
        }
        case XNews::Nothing:
            break;
        }
#else
        (void)msg;
#endif
    }

    // SDL takes a full-screen window out of the state as it is minimised,
    // by a request where it is still mapped, and asks for the state again
    // as it comes back: restored, or shown where the window manager unmapped
    // it (SDL tells that as the window shown, and drops the restore after
    // it). It does so as it takes the X server's events, and the window
    // manager may carry the request out before the program takes the window
    // event behind the events before it: the word hears of the request as
    // SDL sends it. Called where SDL queues its events, on the thread that
    // takes the X server's for the window.
    static int SDLCALL HearSdlRequests(void* self, SDL_Event* ev)
    {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (ev->type != SDL_WINDOWEVENT)
            return 0;
        auto& windows = *static_cast<SdlWindows*>(self);
        SDL_Window* window = windows.Live();
        if (!window || ev->window.windowID != SDL_GetWindowID(window))
            return 0;
        if (ev->window.event == SDL_WINDOWEVENT_MINIMIZED)
            windows.word_.Minimised(windows.FullScreen(), SDL_GetTicks());
        else if (ev->window.event == SDL_WINDOWEVENT_RESTORED || ev->window.event == SDL_WINDOWEVENT_SHOWN)
            windows.word_.Restored(windows.FullScreen(), SDL_GetTicks());
#else
        (void)self, (void)ev;
#endif
        return 0;
    }

    // SDL's next event; false when none waits, or when the connection
    // failed in the taking.
    bool PollSdl(SDL_Event& ev)
    {
        bool got = false;
        return watch_.TakingEvents([&] { got = SDL_PollEvent(&ev) != 0; }) && got;
    }

    // SDL tries its drivers in turn, and the Wayland one has libwayland print
    // an error of its own when there is no compositor to talk to. Unless the
    // user names a driver, Wayland is tried only where WAYLAND_DISPLAY says a
    // compositor runs; the drivers that draw nowhere are not tried either, as
    // Start would turn them down.
    static bool InitVideo()
    {
        if (SDL_GetHint(SDL_HINT_VIDEODRIVER) || std::getenv("WAYLAND_DISPLAY") || std::getenv("WAYLAND_SOCKET"))
            return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        bool tried = false;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            const char* name = SDL_GetVideoDriver(i);
            if (!name || std::strcmp(name, "wayland") == 0 || !ShowsSomething(name))
                continue;
            tried = true;
            SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
            const bool opened = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
            if (opened)
                return true;
        }
        if (!tried)
            SDL_SetError("No available video device");
        return false;
    }

    // What is told after "No display could be opened" where no driver
    // started: SDL's word where the user named the driver; else the
    // displays the environment names, which could not be opened (one may
    // have gone away as the program started), and not the last driver SDL
    // tried, which the user never asked for.
    static std::string WhyNoDisplay(bool driverNamed)
    {
        if (driverNamed)
            return std::string(" (") + SDL_GetError() + "). Is DISPLAY or WAYLAND_DISPLAY set?";
        std::vector<std::string> named;
        for (const char* variable : { "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET" })
            if (const char* value = std::getenv(variable); value && *value)
                named.push_back(std::string("\"") + value + "\" (" + variable + ")");
        if (named.empty())
            return ": neither DISPLAY nor WAYLAND_DISPLAY names one.";
        std::string said = named.size() == 1 ? ": " + named[0] + " could not be opened" : ": neither " + named[0];
        for (size_t i = 1; i < named.size(); ++i)
            said += (i + 1 == named.size() ? " nor " : ", ") + named[i];
        if (named.size() > 1)
            said += " could be opened";
        return said + " (gone away, or not answering).";
    }

    // Drivers that draw nowhere serve only runs that ask for them by name
    // (tests, headless tools); found by SDL's fallback they would leave a
    // game running with no window and no way to end it.
    static bool ShowsSomething(const char* driver)
    {
        if (!driver)
            return false;
        const std::string name = driver;
        if (name != "offscreen" && name != "dummy" && name != "evdev")
            return true;
        const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        return asked && name == asked;
    }

    // The display that holds the window (open or just closed), else the one
    // that held the last window, of the displays as last read; a display
    // switched off under it is not one to place on (SDL keeps it listed,
    // with no usable area).
    int DisplayIndex() { return DisplayForPlace(ReadDisplays(false), Place()); }

    bool Translate(const SDL_Event& ev, WindowEvent& e)
    {
        e = WindowEvent();
        switch (ev.type) {
        case SDL_MOUSEMOTION:
            e.kind = WindowEvent::MouseMove;
            e.x = ev.motion.x, e.y = ev.motion.y;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            e.kind = WindowEvent::MouseButton;
            e.down = ev.type == SDL_MOUSEBUTTONDOWN;
            e.button = ev.button.button;
            e.clicks = ev.button.clicks;
            e.x = ev.button.x, e.y = ev.button.y;
            // SDL's drivers that draw nowhere have no focus to give.
            if (e.down && Live() && (x11_ || wayland_))
                FocusForPress(e);
            return true;
        case SDL_MOUSEWHEEL:
            e.kind = WindowEvent::MouseWheel;
#if SDL_VERSION_ATLEAST(2, 0, 18)
            e.wheel = ev.wheel.preciseY;
#else
            e.wheel = float(ev.wheel.y);
#endif
            if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                e.wheel = -e.wheel;
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // As the keyboard has the key, whatever window SDL made anew.
            const int key = VirtualKey(ev.key.keysym.sym);
            const int scancode = ev.key.keysym.scancode;
            return TellKeys(ev.type == SDL_KEYDOWN ? heldKeys_.Pressed(scancode, key)
                                                   : heldKeys_.Released(scancode, key),
                            &e);
        }
        case SDL_TEXTINPUT:
            e.kind = WindowEvent::Text;
            e.text = ev.text.text;
            return true;
        case SDL_DISPLAYEVENT:
            displays_.clear();
            return false;
        case SDL_SYSWMEVENT:
            Hear(*ev.syswm.msg);
            return HearKeys(*ev.syswm.msg, e);
        case SDL_QUIT:
            if (watch_.WaylandFailed())
                return false;
            e.kind = WindowEvent::Close;
            return true;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_CLOSE: e.kind = WindowEvent::Close; return true;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_FOCUS_LOST:
                focused_ = ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                e.kind = focused_ ? WindowEvent::FocusGained : WindowEvent::FocusLost;
                if (focused_) {
                    const Uint8* sdlHolds = SDL_GetKeyboardState(nullptr);
                    TellKeys(heldKeys_.FocusGained([sdlHolds](int scancode) { return sdlHolds[scancode] != 0; }));
                }
                return true;
            case SDL_WINDOWEVENT_MINIMIZED:
                place_.Away();
                e.kind = WindowEvent::Minimized;
                return true;
            case SDL_WINDOWEVENT_MAXIMIZED: e.kind = WindowEvent::Maximized; return true;
            case SDL_WINDOWEVENT_RESTORED:
                e.kind = WindowEvent::Restored;
                return true;
            case SDL_WINDOWEVENT_ENTER: e.kind = WindowEvent::MouseEnter; return true;
            case SDL_WINDOWEVENT_LEAVE: e.kind = WindowEvent::MouseLeave; return true;
            case SDL_WINDOWEVENT_MOVED: {
                e.kind = WindowEvent::Moved;
                // Wayland tells a window no place on the desktop (SDL says
                // 0, 0): the place kept from a desktop that has them stays.
                if (!Live() || wayland_)
                    return false;
                const auto [at, where] = Moved();
                e.x = at.x, e.y = at.y;
                return place_.Tell({ at.x, at.y }, true, where, SDL_GetTicks());
            }
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                KeepSize();
                [[fallthrough]];
            case SDL_WINDOWEVENT_EXPOSED:
                // Uncovered, or resized by the desktop: the last frame is
                // shown again, whether or not the game draws (it does not
                // while it waits for the focus).
                ShowLastFrame(Live());
                return false;
            default: return false;
            }
        default:
            return false;
        }
    }

    // The keys told as HeldKeys has them: the first news in `e`, the others
    // at the next Polls; false where none is told (keys without a
    // virtual-key code are not). Without `e`, all at the next Polls.
    bool TellKeys(const HeldKeys::Told& told, WindowEvent* e = nullptr)
    {
        bool any = false;
        for (const HeldKeys::News& news : told) {
            if (news.key == 0)
                continue;
            WindowEvent k;
            k.kind = WindowEvent::Key;
            k.key = news.key, k.down = news.down, k.repeat = news.repeat;
            if (e && !std::exchange(any, true))
                *e = k;
            else
                pending_.push_back(k);
        }
        return any;
    }

    // The X server's news of the keyboard, which SDL does not all tell (see
    // HeldKeys).
    bool HearKeys(const SDL_SysWMmsg& msg, WindowEvent& e)
    {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (msg.subsystem == SDL_SYSWM_X11) {
            const XKeyNews news = XKeyNewsOf(msg.msg.x11.event);
            switch (news.kind) {
            case XKeyNews::Pressed: heldKeys_.XPressed(news.keycode); break;
            case XKeyNews::Released: return TellKeys(heldKeys_.XReleased(news.keycode), &e);
            case XKeyNews::Holding: return TellKeys(heldKeys_.XHolding(news.held), &e);
            case XKeyNews::Nothing: heldKeys_.XOther(); break;
            }
        }
#else
        (void)msg, (void)e;
#endif
        return false;
    }

    // A press on the window. No window manager brings a window that passes
    // it by forward: it comes forward itself. A press on a window without
    // the focus is the click that activates it, and the window takes the
    // focus (some window managers give it only after the press, fluxbox;
    // some not at all, xfwm4 without its settings); the program hears of
    // the focus first, then of the press, as a window manager that gives
    // the focus before the press has it, so the click also presses what it
    // lands on. The window system's own word of the focus comes later and
    // tells nothing new.
    void FocusForPress(WindowEvent& e)
    {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (x11_ && (unmanaged_ || !focused_))
            XTakeFocus(window_, unmanaged_);
#endif
        if (focused_)
            return;
        focused_ = true;
        pending_.push_back(e);
        e = WindowEvent();
        e.kind = WindowEvent::FocusGained;
    }

    // When the window was last asked to be mapped again (see MapAgain).
    Uint32 lastMapped_ = 0;
    // How long a move asked for has to be carried out (see PlacedAsAsked).
    static constexpr Uint32 kLookEvery = DesktopWord::kLookEvery;
    // The desktop's word on full screen, and the covering of a full-screen
    // window (see LookAtDesktop).
    DesktopWord word_;
    // The watch on the connection to the display server.
    ServerWatch watch_;
#if defined(SDL_VIDEO_DRIVER_X11)
    // SDL's connection, once a window tells it; it lasts as long as the
    // video subsystem. Whether its server tells its monitors (asked once),
    // and what of its events is listened for (see Hear).
    Display* xDisplay_ = nullptr;
    bool xMonitors_ = false;
    XWatched xWatched_;
#endif

    SDL_Window* window_ = nullptr;
    // The window was closed and goes at the next Poll unless opened again.
    bool closed_ = false;
    // The client area's place, as ServerOrigin last read it; read again
    // after a move.
    std::optional<SDL_Point> origin_;
    // The window's place and frame; the client area's place last asked
    // for.
    WindowPlace place_;
    std::optional<SDL_Point> placed_;
    // When MovedUnsaid last asked the X server.
    Uint32 lastAsked_ = 0;
    // The window was shown since it was made.
    bool shown_ = false;
    // The window passes the window manager by (see PrepareFullScreen).
    bool unmanaged_ = false;
    // The focus as the program last heard of it: SDL's window flags tell
    // it as it stands after every event SDL has taken from the server, some
    // not yet translated.
    bool focused_ = false;
    // Events of the platform's own, told at the next Polls: the press of
    // the click that gave the window the focus, after the focus (see
    // FocusForPress); the desktop's word on full screen (see Tell).
    std::deque<WindowEvent> pending_;
    // The keys the player holds, across the windows made anew.
    HeldKeys heldKeys_;
    std::vector<uint32_t> icon_;
    int iconWidth_ = 0, iconHeight_ = 0;
    // The X window manager's name, as the frame was asked.
    std::string manager_;
    // Where the last window stood.
    DesktopRect lastPlace_;
    // The displays as last read (ReadDisplays).
    std::vector<DisplayArea> displays_;
    // What the displays are taken for where SDL lists none.
    static inline const std::vector<DisplayArea> kNoDisplays { { { 0, 0, 800, 600 }, { 0, 0, 800, 600 } } };
    SDL_Cursor* system_[SDL_NUM_SYSTEM_CURSORS] {};
    bool started_ = false;
    bool failed_ = false;
    // The X11 or the Wayland driver runs.
    bool x11_ = false;
    bool wayland_ = false;
};

} // namespace

std::mutex& SdlSubsystemLock()
{
    static std::mutex lock;
    return lock;
}

std::unique_ptr<WindowSystem> MakeSdlWindows()
{
    return std::make_unique<SdlWindows>();
}

} // namespace platform
