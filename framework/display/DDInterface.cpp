/*
 * Drives a DirectDraw display for a DisplayHost: it chooses the DirectDraw 7 or the older entry
 * point, creates the primary, back, draw and cursor surfaces for windowed or fullscreen mode, and
 * derives the screen's pixel format into masks, shifts and lookup tables before Direct3D is
 * started on the draw surface. Init locks mCritSect, releases everything and runs InitLocked,
 * whose numbered steps must keep their order because later ones read the surfaces and sizes that
 * earlier ones set. ReleaseAll, CreateSurface and SetVideoOnlyDraw lock mCritSect again while Init
 * holds it, so it must allow re-entry from the same thread.
 */
#include "framework/display/DDInterface.h"

#include "framework/display/D3DInterface.h"
#include "framework/display/D3DTester.h"

#include "framework/display/DDImage.h"
#include "framework/display/DXErrors.h"
#include "framework/display/DisplayHost.h"
#include "platform/win32/DebugOutput.h"
#include "platform/win32/Modules.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowFrame.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Kivo {

// Cleared by ReleaseAll, and read into mErrorString when Direct3D setup fails.
std::string gLastD3DError;
// Recomputed by every CreateSurface call that reaches the screen-format check.
bool gRGBOrder = false;

namespace {

// Output longer than 255 characters is truncated by vsnprintf.
void OutputDebug(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    OutputDebugStringA(text);
}

// Nulling the pointer lets ReleaseAll run twice, from Init and then from the destructor, without a
// second Release.
template <typename T>
void ReleaseAndClear(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// Index of the lowest and highest set bit; -1 for an empty mask.
int LowBit(uint32_t mask)
{
    // For the 16-bit red mask 0xF800 this gives 11, and HighBit gives 15.
    for (int bit = 0; bit < 32; ++bit)
        if (mask & (1u << bit))
            return bit;
    return -1;
}

int HighBit(uint32_t mask)
{
    for (int bit = 31; bit >= 0; --bit)
        if (mask & (1u << bit))
            return bit;
    return -1;
}

// dwSize must carry the structure's size for DirectDraw to accept it; width and height default to
// 0 for descriptions that only set caps.
DDSURFACEDESC2 SurfaceDesc(DWORD flags, DWORD caps, int width = 0, int height = 0)
{
    DDSURFACEDESC2 desc {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = flags;
    desc.ddsCaps.dwCaps = caps;
    desc.dwWidth = DWORD(width);
    desc.dwHeight = DWORD(height);
    return desc;
}

} // namespace

// Either entry point stays null when the module or export is missing, and InitLocked then picks
// whichever one is set.
DDInterface::DDInterface(DisplayHost* host) : mHost(host), mD3DInterface(new D3DInterface)
{
    if (HMODULE ddraw = LoadLibraryA(platform::kDDrawModule)) {
        mDirectDrawCreate = reinterpret_cast<LPDIRECTDRAWCREATE>(GetProcAddress(ddraw, "DirectDrawCreate"));
        mDirectDrawCreateEx = reinterpret_cast<LPDIRECTDRAWCREATEEX>(GetProcAddress(ddraw, "DirectDrawCreateEx"));
        FreeLibrary(ddraw);
    }
}

DDInterface::~DDInterface()
{
    // Must come before mD3DInterface is deleted, because ReleaseAll calls its Cleanup.
    ReleaseAll();
    delete[] mRedAddTable;
    delete[] mGreenAddTable;
    delete[] mBlueAddTable;
    delete mD3DInterface;
    delete mD3DTester;
}

// Returns true on failure, leaving "step: DirectX error text" in mErrorString; a success leaves
// the previous message in place.
bool DDInterface::CheckDDError(HRESULT result, const char* step)
{
    if (!FAILED(result))
        return false;
    mErrorString = std::string(step) + ": " + GetDirectXErrorString(result);
    return true;
}

void DDInterface::Remove3DData(MemoryImage* image)
{
    if (image)
        mD3DInterface->RemoveImageTextures(image);
}

bool DDInterface::ReadTexturesToBits(MemoryImage* image)
{
    return image && mD3DInterface->CopyTexturesToBits(image, image->mBits);
}

void DDInterface::EndScene3D() { mD3DInterface->EndSceneIfActive(); }

Image* DDInterface::GetScreenImage() { return mScreenImage; }

void DDInterface::RestoreDisplayMode()
{
    if (mDD)
        mDD->RestoreDisplayMode();
}

void DDInterface::FlipToGDISurface()
{
    if (mDD)
        mDD->FlipToGDISurface();
}

// Made under the display's lock: an image comes into the application's
// images as its construction begins, and a switch of the display (on the
// main thread) re-initialises every one of them while the loading thread
// makes more.
MemoryImage* DDInterface::NewImage()
{
    const std::lock_guard lock(mCritSect);
    return new DDImage(this);
}

// Only DDImage objects can hold a surface, so any other MemoryImage gives false.
bool DDInterface::HasDisplaySurface(MemoryImage* image)
{
    auto* surfaceImage = dynamic_cast<DDImage*>(image);
    return surfaceImage && surfaceImage->mSurface;
}

void DDInterface::RequestDisplaySurface(MemoryImage* image)
{
    if (auto* surfaceImage = dynamic_cast<DDImage*>(image))
        surfaceImage->mWantDDSurface = true;
}

// Wrappers go before the surfaces they hold, the back and draw surfaces before the primary, and
// the cooperative level returns to normal before the DirectDraw object is released.
void DDInterface::ReleaseAll()
{
    std::lock_guard lock(mCritSect);
    mInitialized = false;
    mD3DInterface->Cleanup();
    gLastD3DError.clear();
    delete mOldCursorAreaImage;
    mOldCursorAreaImage = nullptr;
    delete mNewCursorAreaImage;
    mNewCursorAreaImage = nullptr;
    ReleaseAndClear(mOldCursorArea);
    ReleaseAndClear(mNewCursorArea);
    delete mScreenImage;
    mScreenImage = nullptr;
    ReleaseAndClear(mDrawSurface);
    ReleaseAndClear(mSecondarySurface);
    ReleaseAndClear(mPrimarySurface);
    if (mDD) {
        mDD->SetCooperativeLevel(mHWnd, DDSCL_NORMAL);
        ReleaseAndClear(mDD);
    }
    ReleaseAndClear(mDD7);
}

// Creates a surface through DirectDraw 7 when it is present, otherwise through the older
// interface, and hands it back as an IDirectDrawSurface. It succeeds only while the screen is 16
// or 32 bits per pixel. The last argument is ignored.
HRESULT DDInterface::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface** out, IUnknown*)
{
    std::lock_guard lock(mCritSect);
    if (!out || !desc)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // Images may ask before the display exists, after it was released or
    // after a failed start: they then stay in software.
    const bool primary = (desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) != 0;
    // A primary needs only the DirectDraw object; every other surface also needs the primary,
    // whose format the check below reads.
    if ((!mDD && !mDD7) || (!primary && !mPrimarySurface))
        return DDERR_NOTINITIALIZED;
    HRESULT hr;
    if (mDD7) {
        IDirectDrawSurface7* surface7 = nullptr;
        hr = mDD7->CreateSurface(desc, &surface7, nullptr);
        if (FAILED(hr))
            return hr;
        // The old interface holds its own reference, so the version 7 pointer is released either
        // way.
        hr = surface7->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(out));
        surface7->Release();
        if (FAILED(hr))
            return hr;
    } else {
        // The older description has no room for the extra fields of the version 2 one, so it is
        // copied field by field.
        DDSURFACEDESC v1 {};
        v1.dwSize = sizeof v1;
        v1.dwFlags = desc->dwFlags;
        v1.dwHeight = desc->dwHeight;
        v1.dwWidth = desc->dwWidth;
        v1.lPitch = desc->lPitch;
        v1.dwBackBufferCount = desc->dwBackBufferCount;
        v1.dwRefreshRate = desc->dwRefreshRate;
        v1.dwAlphaBitDepth = desc->dwAlphaBitDepth;
        v1.dwReserved = desc->dwReserved;
        v1.lpSurface = desc->lpSurface;
        v1.ddpfPixelFormat = desc->ddpfPixelFormat;
        v1.ddsCaps.dwCaps = desc->ddsCaps.dwCaps;
        hr = mDD->CreateSurface(&v1, out, nullptr);
        if (FAILED(hr))
            return hr;
    }
    // The format checked is always the screen's: the new surface itself when it is the primary,
    // otherwise the existing primary.
    IDirectDrawSurface* screen = primary ? *out : mPrimarySurface;
    DDSURFACEDESC format {};
    format.dwSize = sizeof format;
    format.dwFlags = DDSD_PIXELFORMAT;
    const HRESULT described = screen->GetSurfaceDesc(&format);
    const DDPIXELFORMAT& pf = format.ddpfPixelFormat;
    // With masks R 0xFF0000, G 0xFF00 and B 0xFF, blue lies below green below red and this is
    // true.
    gRGBOrder = pf.dwBBitMask < pf.dwGBitMask && pf.dwGBitMask < pf.dwRBitMask;
    if (SUCCEEDED(described) && (pf.dwRGBBitCount == 16 || pf.dwRGBBitCount == 32))
        return hr;
    (*out)->Release();
    *out = nullptr;
    return DDERR_INVALIDPIXELFORMAT;
}

void DDInterface::ClearSurface(IDirectDrawSurface* surface)
{
    if (!surface)
        return;
    DDSURFACEDESC desc {};
    desc.dwSize = sizeof desc;
    // A surface that cannot be locked is left as it is.
    if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr)))
        return;
    auto* row = static_cast<uint8_t*>(desc.lpSurface);
    // Rows are lPitch bytes apart, which may exceed the visible bytes; a 640-pixel 32-bit row
    // clears 2560 bytes.
    for (DWORD y = 0; y < desc.dwHeight; ++y, row += desc.lPitch)
        std::memset(row, 0, size_t(desc.dwWidth) * (desc.ddpfPixelFormat.dwRGBBitCount / 8));
    surface->Unlock(nullptr);
}

// In windowed mode there is no back buffer yet, so one is made in video memory; if that fails,
// drawing falls back to the draw surface. The screen image is then rebuilt around whichever
// surface is chosen.
void DDInterface::SetVideoOnlyDraw(bool videoOnly)
{
    std::lock_guard lock(mCritSect);
    mVideoOnlyDraw = videoOnly;
    if (!mSecondarySurface) {
        DDSURFACEDESC2 desc = SurfaceDesc(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH, DDSCAPS_VIDEOMEMORY, mWidth, mHeight);
        if (FAILED(CreateSurface(&desc, &mSecondarySurface, nullptr)))
            mVideoOnlyDraw = false;
    }
    delete mScreenImage;
    mScreenImage = new DDImage(this);
    mScreenImage->SetSurface(mVideoOnlyDraw ? mSecondarySurface : mDrawSurface);
    mScreenImage->mDrawToBits = mVideoOnlyDraw;
    mScreenImage->mVideoMemory = mVideoOnlyDraw;
    mScreenImage->SetImageMode(false, false);
}

// Returns a RESULT_ code; on any failure mInitialized stays false and mErrorString may say which
// step failed.
int DDInterface::Init(HWND window, bool windowed)
{
    std::lock_guard lock(mCritSect);
    mInitialized = false;
    ReleaseAll();
    return InitLocked(window, windowed);
}

int DDInterface::InitLocked(HWND window, bool windowed)
{
    // 2. DirectDraw. Without either entry point, or when creation fails,
    // nothing below can work: stop here rather than test a null object.
    HRESULT created = DD_OK;
    // With the Ex entry point both interfaces are kept: mDD7 creates surfaces and mDD serves every
    // other call.
    if (mDirectDrawCreateEx) {
        if (CheckDDError(mDirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&mDD7), IID_IDirectDraw7, nullptr),
                         "DirectDrawCreateEx"))
            return RESULT_DD_CREATE_FAIL;
        if (CheckDDError(mDD7->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&mDD)),
                         "QueryrInterface IID_IDirectDraw"))
            return RESULT_DD_CREATE_FAIL;
    } else if (mDirectDrawCreate) {
        created = mDirectDrawCreate(nullptr, &mDD, nullptr);
    } else {
        created = DDERR_NOTINITIALIZED;
    }
    // In the Ex branch created stays DD_OK, so this check passes through.
    if (CheckDDError(created, "DirectDrawCreate"))
        return RESULT_DD_CREATE_FAIL;

    // 3. The capability test, whose verdict may switch 3D on or off.
    if (RunD3DTest(window) && mD3DTester->mNewVerdict)
        mHost->OnNewD3DVerdict();

    // 4. Geometry defaults.
    mHWnd = window;
    // Defaults assume no widening; the surface creators below may enlarge the display size and
    // move the presentation rectangle.
    mWidth = mHost->AppWidth();
    mHeight = mHost->AppHeight();
    mAspect.Set(mWidth, mHeight);
    mDesktopWidth = GetSystemMetrics(SM_CXSCREEN);
    mDesktopHeight = GetSystemMetrics(SM_CYSCREEN);
    mDesktopAspect.Set(mDesktopWidth, mDesktopHeight);
    mDisplayWidth = mWidth;
    mDisplayHeight = mHeight;
    mDisplayAspect = mAspect;
    mIsWidescreen = false;
    mPresentationRect = Rect(0, 0, mWidth, mHeight);
    mHost->SetScreenRect(mPresentationRect);
    mFullscreenBits = mHost->ColorDepth();
    mIsWindowed = windowed;
    mHasOldCursorArea = false;
    OutputDebug("Application requests %4lu x %4lu [%2d:%2d]\n", (unsigned long)mWidth, (unsigned long)mHeight,
                mAspect.mNumerator, mAspect.mDenominator);

    const int surfaces = windowed ? CreateWindowedSurfaces() : CreateFullscreenSurfaces();
    if (surfaces != RESULT_OK)
        return surfaces;
    OutputDebug("Draw buffer is       %4lu x %4lu [%2d:%2d]\n", (unsigned long)mWidth, (unsigned long)mHeight,
                mAspect.mNumerator, mAspect.mDenominator);

    // 9. Refresh rate.
    DWORD hz = 0;
    bool trusted = true;
    // Rates below 60 or failed reads become 60 and rates above 100 become 100, both flagged
    // untrusted; 144 Hz gives 100 and 10 ms per frame.
    if (FAILED(mDD->GetMonitorFrequency(&hz)) || hz < 60) {
        hz = 60;
        trusted = false;
    } else if (hz > 100) {
        hz = 100;
        trusted = false;
    }
    if (!trusted)
        mHost->SetRefreshNotTrusted(true);
    mRefreshRate = int(hz);
    mMillisecondsPerFrame = 1000 / mRefreshRate;

    // 10. Cursor areas.
    const char* steps[2] = { "CreateSurface OldCursorArea", "CreateSurface NewCursorArea" };
    IDirectDrawSurface** areas[2] = { &mOldCursorArea, &mNewCursorArea };
    DDImage** images[2] = { &mOldCursorAreaImage, &mNewCursorAreaImage };
    // Two system-memory surfaces of cursor size, each wrapped in an image with its name ready for
    // CheckDDError.
    for (int i = 0; i < 2; ++i) {
        DDSURFACEDESC2 desc = SurfaceDesc(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH,
                                          DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, mCursorWidth, mCursorHeight);
        if (CheckDDError(CreateSurface(&desc, areas[i], nullptr), steps[i]))
            return RESULT_SURFACE_FAIL;
        *images[i] = new DDImage(this);
        (*images[i])->SetSurface(*areas[i]);
        (*images[i])->SetImageMode(false, false);
    }

    // 11. Pixel format of the screen.
    if (mPrimarySurface) {
        DDSURFACEDESC desc {};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
        mPrimarySurface->GetSurfaceDesc(&desc);
        const DWORD bpp = desc.ddpfPixelFormat.dwRGBBitCount;
        // A 16- or 32-bit screen is required again here, before DeriveFormat builds tables sized
        // from the masks.
        if (bpp != 16 && bpp != 32)
            return RESULT_INVALID_COLORDEPTH;
        DeriveFormat(desc);
    }

    // 13. The screen image.
    SetVideoOnlyDraw(mVideoOnlyDraw);

    // 14. Direct3D on the draw surface.
    if (mIs3D && !mD3DInterface->InitFromDDInterface(this)) {
        mErrorString = "3D init error: " + gLastD3DError;
        return RESULT_3D_FAIL;
    }
    mInitialized = true;
    return RESULT_OK;
}

int DDInterface::CreateWindowedSurfaces()
{
    // When the host asks for it and the app aspect is narrower than the hack aspect, the window is
    // widened and recentred. An 800x600 app with a 16:9 hack becomes 1066 wide, and the window
    // moves left by 133, clamped at the desktop edge.
    const Ratio hack = mHost->HackAspectRatio();
    OutputDebug("Hack aspect is                   [%2d:%2d]\n", hack.mNumerator, hack.mDenominator);
    if (mHost->HackAspect() && mAspect.IsNarrowerThan(hack)) {
        mIsWidescreen = true;
        mDisplayWidth = mHeight * hack.mNumerator / hack.mDenominator;
        mDisplayHeight = mHeight;
        mDisplayAspect = hack;
        WINDOWINFO info {};
        info.cbSize = sizeof info;
        GetWindowInfo(mHWnd, &info);
        RECT client {};
        GetClientRect(mHWnd, &client);
        POINT origin { 0, 0 };
        ClientToScreen(mHWnd, &origin);
        RECT r;
        r.left = origin.x - (mDisplayWidth - mWidth) / 2;
        r.top = origin.y - (mDisplayHeight - mHeight) / 2;
        r.right = r.left + mDisplayWidth;
        r.bottom = r.top + mDisplayHeight;
        AdjustWindowRectEx(&r, info.dwStyle, FALSE, info.dwExStyle);
        MoveWindow(mHWnd, std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), r.right - r.left, r.bottom - r.top,
                   FALSE);
        // Either the draw buffer itself grows to the display size, or it keeps the app size and is
        // presented centred.
        if (mHost->WideDraw()) {
            mWidth = mDisplayWidth;
            mHeight = mDisplayHeight;
            mAspect = mDisplayAspect;
            mPresentationRect = Rect(0, 0, mWidth, mHeight);
        } else {
            mPresentationRect = Rect((mDisplayWidth - mWidth) / 2, 0, mWidth, mHeight);
        }
    }
    OutputDebug("Window is            %4lu x %4lu [%2d:%2d]\n", (unsigned long)mDisplayWidth,
                (unsigned long)mDisplayHeight, mDisplayAspect.mNumerator, mDisplayAspect.mDenominator);
    mDD->SetCooperativeLevel(mHWnd, DDSCL_NORMAL);

    DDSURFACEDESC2 primary = SurfaceDesc(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE | (mIs3D ? DDSCAPS_3DDEVICE : 0));
    const HRESULT hr = CreateSurface(&primary, &mPrimarySurface, nullptr);
    // A desktop that is neither 16 nor 32 bits per pixel gets its own result code rather than a
    // general surface failure.
    if (hr == DDERR_INVALIDPIXELFORMAT)
        return RESULT_INVALID_COLORDEPTH;
    if (CheckDDError(hr, "CreateSurface Windowed Primary"))
        return RESULT_SURFACE_FAIL;
    return CreateDrawSurfaceAndClipper("CreateSurface Windowed DrawSurface", "CreateClipper Windowed");
}

// With 3D the draw surface is a video-memory 3D target, otherwise a system-memory surface. The
// clipper ties primary blits to the window; its own reference is released once the primary holds
// it, and a failed SetHWnd leaves the primary unclipped without failing.
int DDInterface::CreateDrawSurfaceAndClipper(const char* drawStep, const char* clipperStep)
{
    DDSURFACEDESC2 draw = SurfaceDesc(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH,
                                      mIs3D ? DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY
                                            : DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY,
                                      mWidth, mHeight);
    if (CheckDDError(CreateSurface(&draw, &mDrawSurface, nullptr), drawStep))
        return RESULT_SURFACE_FAIL;
    IDirectDrawClipper* clipper = nullptr;
    if (CheckDDError(mDD->CreateClipper(0, &clipper, nullptr), clipperStep))
        return RESULT_FAIL;
    if (SUCCEEDED(clipper->SetHWnd(0, mHWnd)))
        mPrimarySurface->SetClipper(clipper);
    clipper->Release();
    return RESULT_OK;
}

// Fullscreen takes exclusive mode, sets the display mode and builds a primary with one attached
// back buffer. With 3D on, an app narrower than the desktop and no "screen_stretch", the display
// takes the desktop size. With a 16:9 desktop, an 800x600 app either draws 1066 wide or is
// presented 1440 wide at x = (1920 - 1440) / 2 = 240 on a 1920x1080 desktop.
int DDInterface::CreateFullscreenSurfaces()
{
    OutputDebug("Desktop is           %4lu x %4lu [%2d:%2d]\n", (unsigned long)mDesktopWidth,
                (unsigned long)mDesktopHeight, mDesktopAspect.mNumerator, mDesktopAspect.mDenominator);
    const bool stretch = mHost->GetBoolean("screen_stretch", false);
    if (mIs3D && mAspect.IsNarrowerThan(mDesktopAspect) && !stretch) {
        mIsWidescreen = true;
        mDisplayWidth = mDesktopWidth;
        mDisplayHeight = mDesktopHeight;
        mDisplayAspect = mDesktopAspect;
        if (mHost->WideDraw()) {
            mAspect = mDesktopAspect;
            mWidth = mHeight * mDesktopAspect.mNumerator / mDesktopAspect.mDenominator;
            // With "alt_video_init" the display and draw width go back to the app size, and the
            // mode set below uses the app size too.
            if (mHost->GetBoolean("alt_video_init", false)) {
                mDisplayWidth = mHost->AppWidth();
                mDisplayHeight = mHost->AppHeight();
                mWidth = mHost->AppWidth();
            }
            mPresentationRect = Rect(0, 0, mDisplayWidth, mDisplayHeight);
        } else {
            const int width = mWidth * mDesktopHeight / mHeight;
            mPresentationRect = Rect((mDesktopWidth - width) / 2, 0, width, mDesktopHeight);
        }
    }
    OutputDebug("Display is           %4lu x %4lu [%2d:%2d]\n", (unsigned long)mDisplayWidth,
                (unsigned long)mDisplayHeight, mDisplayAspect.mNumerator, mDisplayAspect.mDenominator);
    if (CheckDDError(mDD->SetCooperativeLevel(mHWnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
                     "SetCooperativeLevel FullScreen"))
        return RESULT_EXCLUSIVE_FAIL;
    const bool alt = mHost->GetBoolean("alt_video_init", false);
    const int modeWidth = alt ? mHost->AppWidth() : mDisplayWidth;
    const int modeHeight = alt ? mHost->AppHeight() : mDisplayHeight;
    if (CheckDDError(mDD->SetDisplayMode(DWORD(modeWidth), DWORD(modeHeight), DWORD(mFullscreenBits)),
                     "SetDisplayMode FullScreen"))
        return RESULT_DISPCHANGE_FAIL;
    DDSURFACEDESC2 primary =
        SurfaceDesc(DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
                    DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | (mIs3D ? DDSCAPS_3DDEVICE : 0));
    // A flipping chain with one back buffer, which is fetched below as mSecondarySurface.
    primary.dwBackBufferCount = 1;
    if (CheckDDError(CreateSurface(&primary, &mPrimarySurface, nullptr), "CreateSurface FullScreen Primary"))
        return RESULT_SURFACE_FAIL;
    DDSCAPS back { DDSCAPS_BACKBUFFER };
    if (CheckDDError(mPrimarySurface->GetAttachedSurface(&back, &mSecondarySurface), "GetAttachedSurface"))
        return RESULT_SURFACE_FAIL;
    // Both buffers are zeroed so the area outside the presentation rectangle starts black.
    if (mIsWidescreen) {
        ClearSurface(mPrimarySurface);
        ClearSurface(mSecondarySurface);
    }
    if (const int r = CreateDrawSurfaceAndClipper("CreateSurface FullScreen DrawSurface", "CreateClipper FullScreen"))
        return r;
    // When the host forbids page flipping, the GDI surface is brought to the front.
    if (!mHost->PageFlipAllowed())
        mDD->FlipToGDISurface();
    return RESULT_OK;
}

// Derives each channel's shift and width from its mask: 0xF800 gives shift 11 and 5 bits. It also
// fills saturating add tables and 8-bit conversion tables. It must run after the primary exists,
// as its input is the primary's description.
void DDInterface::DeriveFormat(const DDSURFACEDESC& desc)
{
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    mRGBBits = int32_t(pf.dwRGBBitCount);
    mRedMask = pf.dwRBitMask;
    mGreenMask = pf.dwGBitMask;
    mBlueMask = pf.dwBBitMask;
    // An empty mask has no bits and no shift.
    auto channel = [](uint32_t mask, int32_t& bits, int32_t& shift) {
        shift = mask ? LowBit(mask) : 0;
        bits = mask ? HighBit(mask) - shift + 1 : 0;
    };
    channel(mRedMask, mRedBits, mRedShift);
    channel(mGreenMask, mGreenBits, mGreenShift);
    channel(mBlueMask, mBlueBits, mBlueShift);

    int** tables[3] = { &mRedAddTable, &mGreenAddTable, &mBlueAddTable };
    const int bits[3] = { mRedBits, mGreenBits, mBlueBits };
    for (int c = 0; c < 3; ++c) {
        delete[] *tables[c];
        // Each add table takes the sum of two channel values, 0 to 2 * max, and clamps it: with 5
        // bits max is 31, the table holds 63 entries, and index 40 yields 31.
        const int max = (1 << bits[c]) - 1;
        *tables[c] = new int[2 * max + 1];
        for (int i = 0; i <= 2 * max; ++i)
            (*tables[c])[i] = std::min(i, max);
    }
    uint32_t* conv[3] = { mRedConvTable, mGreenConvTable, mBlueConvTable };
    const uint32_t masks[3] = { mRedMask, mGreenMask, mBlueMask };
    // Scales an 8-bit value into the channel's position: mask 0xF800 and v = 128 give 31868
    // (0x7C7C), masked to 0x7800.
    for (int c = 0; c < 3; ++c)
        for (uint32_t v = 0; v < 256; ++v)
            conv[c][v] = masks[c] * v / 255 & masks[c];
}

} // namespace Kivo
