/*
 * Emulates DirectDraw in software: a DirectDraw object hands out surfaces, clippers and palettes
 * whose pixels live in ordinary memory, and a surface that is the primary passes its pixels to the
 * backend's presenter after each blit into it or flip. The DirectDraw object and every surface it
 * creates share one Device holding the cooperative level, the emulated display mode and a pointer
 * to the primary, which the primary clears when it is destroyed. Counted calls go through Enter,
 * which logs them and returns failures queued by tests, all under one process-wide mutex, and
 * every object adds to a live count so tests can check for leaks. Order matters:
 * SetCooperativeLevel must choose full screen before a flipping primary is created, and
 * SetDisplayMode must run before the primary is created, since its size and depth are read at
 * creation.
 */
#include "platform/ddraw/DDraw.h"

#include "platform/ddraw/D3D.h"
#include "platform/ddraw/SurfaceMemory.h"

#include "platform/WindowSystem.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowState.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

namespace platform {
namespace {

// A queued failure: calls to `method` return `result`, on every call when nth is 0, otherwise only
// on the nth counted call of that method.
struct Fault {
    std::string method;
    HRESULT result;
    int nth;
};

// Shared by all objects in the process; the mutex guards the controls, the queued faults and the
// per-method call counts.
struct State {
    std::mutex mutex;
    DDrawControls controls;
    std::vector<Fault> faults;
    std::map<std::string, int> counts;
};

// A function-local static, so it is built on first use and its initialisation is thread-safe under
// C++ rules.
State& GetState()
{
    static State state;
    return state;
}

// Raised by every Counted constructor and lowered by its destructor; DDrawLiveObjects reads it.
std::atomic<int> gLive { 0 };

// Counts and logs a call; the injected result when one is due, else DD_OK.
HRESULT Enter(const char* method)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    // Counts are 1-based and grow even when the call then fails, so a fault with nth 3 hits
    // exactly the third call, when the count has just become 3.
    const int n = ++s.counts[method];
    if (s.controls.logCalls)
        s.controls.calls.emplace_back(method);
    // Faults are checked in the order they were queued, so the earliest matching one decides the
    // result.
    for (const Fault& f : s.faults)
        if (f.method == method && (f.nth == 0 || f.nth == n))
            return f.result;
    return DD_OK;
}

// A depth equal to the desktop's keeps the desktop's own masks, so a 32-bit mode on a 32-bit
// desktop keeps whatever channel order the presenter reports. Other depths get fixed masks: 16 is
// 5-6-5, 24 and 32 are 8-8-8 with red highest, and any other depth, 8 included, gets a one-byte
// layout with no masks.
PixelLayout LayoutForDepth(int bpp, const PixelLayout& desktop)
{
    if (bpp == desktop.bytesPerPixel * 8)
        return desktop;
    switch (bpp) {
    case 16:
        return { 2, 0xF800, 0x07E0, 0x001F };
    case 32:
        return { 4, 0xFF0000, 0xFF00, 0xFF };
    case 24:
        return { 3, 0xFF0000, 0xFF00, 0xFF };
    default:
        return { 1, 0, 0, 0 };
    }
}

// What the DirectDraw object and its surfaces share: the cooperative level,
// the emulated display mode and the primary.
// The display's refresh as a clock, for a presenter that does not wait for
// the retrace itself: retraces fall on whole multiples of the refresh period
// of the rate the window system reports (60 Hz when it reports none).
uint64_t RefreshPeriodMicros()
{
    const int rate = CurrentBackend().GetWindows().RefreshRate();
    // Integer division truncates: 75 Hz gives 1000000 / 75 = 13333 microseconds, and a rate of
    // zero or below falls back to 60, giving 16666.
    return 1000000 / uint64_t(rate > 0 ? rate : 60);
}

// Sleeps (in whole milliseconds, so up to one late) until the first retrace
// after `after`, unless that has passed already.
void SleepToRetraceAfter(uint64_t after)
{
    Clock& clock = CurrentBackend().GetClock();
    const uint64_t period = RefreshPeriodMicros();
    // Rounds down to a retrace and adds one period, so an `after` lying exactly on a retrace still
    // waits for the next one: with period 16666 and after 33332, retrace is (2 + 1) * 16666 =
    // 49998.
    const uint64_t retrace = (after / period + 1) * period;
    const uint64_t now = clock.NowMicros();
    if (retrace > now)
        clock.SleepMillis(uint32_t((retrace - now + 999) / 1000));
}

// Held through shared_ptr by the DirectDraw object and every surface, so surfaces keep it alive
// after the DirectDraw object itself is released.
struct Device {
    HWND window = nullptr;
    // When the last flip was shown (clock microseconds), for a display
    // that shows one flip per refresh.
    std::optional<uint64_t> lastFlip;
    bool fullscreen = false;
    // Whether SetDisplayMode has run since the last RestoreDisplayMode; until then the primary
    // takes the desktop's size and every surface the desktop's layout.
    bool modeSet = false;
    int modeWidth = 0;
    int modeHeight = 0;
    int modeBpp = 0;
    // Set by Make when the primary is created and cleared by the primary's destructor, which is
    // what allows another primary afterwards.
    void* primary = nullptr; // SoftSurface*, not owned

    // Asks the presenter on every call, so a surface created without a mode follows the desktop
    // layout as it stands at creation.
    PixelLayout Layout() const
    {
        const PixelLayout desktop = CurrentBackend().GetPresenter().DesktopLayout();
        return modeSet ? LayoutForDepth(modeBpp, desktop) : desktop;
    }
};

// A COM-style reference count that starts at 1, so a new object already belongs to the caller
// receiving it; the last ReleaseImpl deletes it through the virtual destructor, which also lowers
// gLive.
class Counted {
public:
    Counted() { ++gLive; }
    virtual ~Counted() { --gLive; }
    ULONG AddRefImpl() { return ++refs_; }
    ULONG ReleaseImpl()
    {
        const ULONG left = --refs_;
        // After deletion only the local `left` is used, never a member.
        if (left == 0)
            delete this;
        return left;
    }

private:
    // Atomic so AddRef and Release on different threads do not lose counts.
    std::atomic<ULONG> refs_ { 1 };
};

// A surface holding any clipper has its blits clipped to its bounds instead of rejected, see
// BltImpl. QueryInterface answers E_NOINTERFACE for every interface id.
class SoftClipper final : public IDirectDrawClipper, public Counted {
public:
    HRESULT QueryInterface(REFIID, void** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }
    HRESULT SetHWnd(DWORD, HWND window) override
    {
        // An injected failure returns before the window is stored, so the earlier window stays.
        if (HRESULT hr = Enter("SetHWnd"); FAILED(hr))
            return hr;
        window_ = window;
        return DD_OK;
    }

private:
    HWND window_ = nullptr;
};

class SoftPalette final : public IDirectDrawPalette, public Counted {
public:
    // Copies 256 entries, so `entries` must point at 256 of them; CreatePalette only accepts
    // DDPCAPS_8BIT palettes.
    explicit SoftPalette(const PALETTEENTRY* entries) { std::memcpy(entries_, entries, sizeof(entries_)); }
    HRESULT QueryInterface(REFIID, void** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }
    HRESULT GetEntries(DWORD, DWORD start, DWORD count, PALETTEENTRY* entries) override
    {
        // start is checked first so 256 - start cannot wrap, and the count is compared against the
        // room left rather than adding: start 200 with count 100 gives 100 > 56 and is rejected.
        if (!entries || start > 256 || count > 256 - start)
            return DDERR_INVALIDPARAMS;
        std::memcpy(entries, entries_ + start, count * sizeof(PALETTEENTRY));
        return DD_OK;
    }

private:
    PALETTEENTRY entries_[256];
};

// Between a surface's pixels and the text layer's 0x00RRGGBB: each channel's
// top bit moves to bit 23, 15 or 7 and back, the bits below it following
// (widened channels keep 0 below, narrowed ones drop the low bits). Shifts
// fixed per surface, so the row loops vectorise.
class TextChannels {
public:
    // For each channel, `top` is the mask's highest set bit and `move` how far that bit must go to
    // reach bit 23, 15 or 7. For 5-6-5, red 0xF800 has top 15 and moves up 8, green 0x07E0 top 10
    // moves up 5, blue 0x001F top 4 moves up 3; a channel sitting above its target, such as blue
    // in 0xFF0000, moves down instead. An empty mask counts as top 0.
    explicit TextChannels(const PixelLayout& layout)
        : masks_ { layout.redMask, layout.greenMask, layout.blueMask }
    {
        for (int k = 0; k < 3; ++k) {
            const int top = masks_[k] ? 31 - __builtin_clz(masks_[k]) : 0;
            const int move = (23 - 8 * k) - top;
            up_[k] = move > 0 ? move : 0;
            down_[k] = move < 0 ? -move : 0;
        }
    }
    uint32_t Widen(uint32_t pixel) const
    {
        uint32_t out = 0;
        for (int k = 0; k < 3; ++k)
            out |= ((pixel & masks_[k]) << up_[k]) >> down_[k];
        return out;
    }
    uint32_t Narrow(uint32_t text) const
    {
        uint32_t out = 0;
        for (int k = 0; k < 3; ++k)
            out |= (((text & (0xFF0000u >> (8 * k))) << down_[k]) >> up_[k]) & masks_[k];
        return out;
    }

private:
    uint32_t masks_[3];
    int up_[3];
    int down_[3];
};

// Pixel memory that starts zeroed. calloc hands large blocks over as fresh
// pages the system zeroes on first touch, so a desktop-size surface costs
// nothing until it is drawn on: start-up does not pay for clearing surfaces
// that are mostly overwritten anyway.
class ZeroedBytes {
public:
    ZeroedBytes() = default;
    explicit ZeroedBytes(size_t size)
        : bytes_(static_cast<uint8_t*>(std::calloc(size ? size : 1, 1))), size_(size)
    {
        if (!bytes_)
            throw std::bad_alloc();
    }
    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    uint8_t& operator[](size_t i) { return bytes_.get()[i]; }
    const uint8_t& operator[](size_t i) const { return bytes_.get()[i]; }
    // Exchanges buffers and sizes without copying any pixels; FlipImpl relies on this to trade
    // front and back buffers.
    void swap(ZeroedBytes& other) noexcept
    {
        bytes_.swap(other.bytes_);
        std::swap(size_, other.size_);
    }

private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, Free> bytes_;
    size_t size_ = 0;
};

// A surface keeps its pixels with rows padded to 4 bytes and lets callers reach them through Lock
// (a direct pointer), GetDC (a 32-bit copy narrowed back on ReleaseDC) and Blt. locked_ is set by
// both Lock and GetDC, and while it is set Lock, GetDC, Blt and Flip report the surface busy. A
// flipping primary owns one reference to its back buffer. Texels keeps a 0xAARRGGBB copy for the
// Direct3D side that every writing path marks stale.
class SoftSurface final : public IDirectDrawSurface, public IDirectDrawSurface7, public Counted {
public:
    SoftSurface(std::shared_ptr<Device> device, int width, int height, const PixelLayout& layout, DWORD caps,
                const DDPIXELFORMAT* format = nullptr)
        : device_(std::move(device)), width_(width), height_(height), layout_(layout), caps_(caps)
    {
        format_.dwSize = sizeof format_;
        format_.dwFlags = DDPF_RGB;
        format_.dwRGBBitCount = DWORD(layout.bytesPerPixel * 8);
        format_.dwRBitMask = layout.redMask;
        format_.dwGBitMask = layout.greenMask;
        format_.dwBBitMask = layout.blueMask;
        // A format given by the caller replaces the built one whole, including flags such as
        // DDPF_PALETTEINDEXED8 and an alpha mask that Texels reads; byte size still comes from the
        // layout.
        if (format)
            format_ = *format;
        // Rounds each row up to a multiple of 4 bytes: 10 pixels at 3 bytes is 30 bytes, padded to
        // 32.
        pitch_ = (width * layout.bytesPerPixel + 3) & ~3;
        pixels_ = ZeroedBytes(size_t(pitch_) * size_t(height));
    }

    ~SoftSurface() override
    {
        // A DC still held is narrowed back and freed first, while the pixel buffer still exists.
        if (dc_)
            ReleaseDC(dc_);
        // Drops the reference taken in Make; the back buffer is deleted here unless a caller still
        // holds one from GetAttachedSurface.
        if (back_)
            back_->ReleaseImpl();
        if (clipper_)
            clipper_->Release();
        if (palette_)
            palette_->Release();
        // Clearing the shared pointer lets the DirectDraw object create a new primary once this
        // one is gone.
        if (device_->primary == this)
            device_->primary = nullptr;
    }

    // The static_cast moves from the interface subobject to the SoftSurface, so it only holds for
    // surfaces created in this file.
    static SoftSurface* From(IDirectDrawSurface* s) { return static_cast<SoftSurface*>(s); }
    static SoftSurface* From(IDirectDrawSurface7* s) { return static_cast<SoftSurface*>(s); }

    // Takes over the reference the back buffer was created with; Make calls this once per flipping
    // primary.
    void AttachBack(SoftSurface* back) { back_ = back; }

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (HRESULT hr = Enter("QueryInterface"); FAILED(hr))
            return hr;
        // Both interfaces lead to the same object, and the pointer handed out counts as a new
        // reference.
        if (iid == IID_IDirectDrawSurface)
            *out = static_cast<IDirectDrawSurface*>(this);
        else if (iid == IID_IDirectDrawSurface7)
            *out = static_cast<IDirectDrawSurface7*>(this);
        else
            return E_NOINTERFACE;
        AddRefImpl();
        return DD_OK;
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }

    HRESULT Blt(RECT* dest, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) override
    {
        return BltImpl(dest, From(source), sourceRect, flags, fx);
    }
    HRESULT Blt(RECT* dest, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) override
    {
        return BltImpl(dest, From(source), sourceRect, flags, fx);
    }
    // The override argument and flags play no part: a flip always trades buffers with the one
    // attached back buffer.
    HRESULT Flip(IDirectDrawSurface*, DWORD) override { return FlipImpl(); }
    HRESULT Flip(IDirectDrawSurface7*, DWORD) override { return FlipImpl(); }

    HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) override
    {
        if (!caps || !out)
            return DDERR_INVALIDPARAMS;
        // Attached adds a reference the caller must release; only a request carrying
        // DDSCAPS_BACKBUFFER finds anything.
        SoftSurface* s = Attached(caps->dwCaps);
        *out = s;
        return s ? DD_OK : DDERR_NOTFOUND;
    }
    HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** out) override
    {
        if (!caps || !out)
            return DDERR_INVALIDPARAMS;
        SoftSurface* s = Attached(caps->dwCaps);
        *out = s;
        return s ? DD_OK : DDERR_NOTFOUND;
    }

    HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) override { return Describe(desc); }
    HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override { return Describe(desc); }

    HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD, HANDLE) override { return LockImpl(rect, desc); }
    HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD, HANDLE) override { return LockImpl(rect, desc); }
    HRESULT Unlock(void*) override { return UnlockImpl(); }
    HRESULT Unlock(RECT*) override { return UnlockImpl(); }

    HRESULT SetClipper(IDirectDrawClipper* clipper) override
    {
        // The new clipper gets its reference before the old one is released, so setting the same
        // clipper again never drops its last reference on the way.
        if (clipper)
            clipper->AddRef();
        if (clipper_)
            clipper_->Release();
        clipper_ = clipper;
        return DD_OK;
    }

    HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override
    {
        // Only source colour keys are kept, and a null key clears it; BltImpl compares against the
        // low value alone.
        if (!(flags & DDCKEY_SRCBLT))
            return DDERR_INVALIDPARAMS;
        hasKey_ = key != nullptr;
        key_ = key ? key->dwColorSpaceLowValue : 0;
        return DD_OK;
    }

    HRESULT SetPalette(IDirectDrawPalette* palette) override
    {
        // A new palette changes how an 8-bit surface's texels look, so the cache must be rebuilt;
        // the references follow the same order as SetClipper.
        texelsStale_ = true;
        if (palette)
            palette->AddRef();
        if (palette_)
            palette_->Release();
        palette_ = palette;
        return DD_OK;
    }

    HRESULT GetDC(HDC* dc) override
    {
        if (!dc)
            return DDERR_INVALIDPARAMS;
        *dc = nullptr;
        if (HRESULT hr = Enter("GetDC"); FAILED(hr))
            return hr;
        // One DC at a time, and the DC keeps the surface locked until ReleaseDC.
        if (dc_)
            return DDERR_DCALREADYCREATED;
        if (locked_)
            return DDERR_SURFACEBUSY;
        // Only 2- and 4-byte layouts have a row loop below to widen them.
        if (layout_.bytesPerPixel != 2 && layout_.bytesPerPixel != 4)
            return DDERR_CANTCREATEDC;
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width_;
        // A negative height makes the bitmap top-down, so its row y is the surface's row y, as
        // EachTextRow assumes.
        info.bmiHeader.biHeight = -height_;
        info.bmiHeader.biPlanes = 1;
        // 32-bit rows are never padded, so DIB rows are exactly width_ pixels apart, which is the
        // spacing EachTextRow uses.
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HDC memory = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = memory ? CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
        if (!bitmap) {
            // On failure nothing on the surface has changed yet.
            if (memory)
                DeleteDC(memory);
            return DDERR_CANTCREATEDC;
        }
        // The text layer draws on 32-bit 0x00RRGGBB pixels: the surface's
        // pixels are widened into them and narrowed back on release.
        auto* out = static_cast<uint32_t*>(bits);
        const TextChannels channels(layout_);
        if (layout_.bytesPerPixel == 2)
            EachTextRow<uint16_t>(out, [&](uint16_t* row, uint32_t* text) {
                for (int x = 0; x < width_; ++x)
                    text[x] = channels.Widen(row[x]);
            });
        else
            EachTextRow<uint32_t>(out, [&](uint32_t* row, uint32_t* text) {
                for (int x = 0; x < width_; ++x)
                    text[x] = channels.Widen(row[x]);
            });
        SelectObject(memory, reinterpret_cast<HGDIOBJ>(bitmap));
        dc_ = memory;
        dcBitmap_ = bitmap;
        dcBits_ = out;
        locked_ = true;
        // Marked stale now because whatever is drawn on the DC lands in the pixels at ReleaseDC.
        texelsStale_ = true;
        *dc = memory;
        return DD_OK;
    }

    HRESULT ReleaseDC(HDC dc) override
    {
        // Only the DC this surface handed out is accepted; any other leaves the surface locked.
        if (!dc_ || dc != dc_)
            return DDERR_NODC;
        const TextChannels channels(layout_);
        // Writes every pixel back: untouched 5-6-5 pixels return unchanged because Widen leaves
        // zeros below each channel and Narrow drops those bits again.
        if (layout_.bytesPerPixel == 2)
            EachTextRow<uint16_t>(dcBits_, [&](uint16_t* row, const uint32_t* text) {
                for (int x = 0; x < width_; ++x)
                    row[x] = uint16_t(channels.Narrow(text[x]));
            });
        else
            EachTextRow<uint32_t>(dcBits_, [&](uint32_t* row, const uint32_t* text) {
                for (int x = 0; x < width_; ++x)
                    row[x] = channels.Narrow(text[x]);
            });
        // The DC goes before the bitmap still selected into it.
        DeleteDC(dc_);
        DeleteObject(reinterpret_cast<HGDIOBJ>(dcBitmap_));
        dc_ = nullptr;
        dcBitmap_ = nullptr;
        dcBits_ = nullptr;
        locked_ = false;
        return DD_OK;
    }

    // Hands out the live buffer without copying or locking; a flip afterwards swaps a different
    // buffer into this surface.
    void View(SurfaceMemory& out)
    {
        out.pixels = pixels_.data();
        out.pitch = pitch_;
        out.width = width_;
        out.height = height_;
        out.format = format_;
        out.caps = caps_;
    }

    // Returns width_ by height_ texels as 0xAARRGGBB. An exact A8R8G8B8 surface is returned in
    // place: its pitch is width * 4, already a multiple of 4, so its rows are contiguous. Other
    // formats are converted into a cache that is kept until a write marks it stale.
    const uint32_t* Texels()
    {
        const DDPIXELFORMAT& f = format_;
        if (f.dwRGBBitCount == 32 && f.dwRGBAlphaBitMask == 0xFF000000u && f.dwRBitMask == 0xFF0000 &&
            f.dwGBitMask == 0xFF00 && f.dwBBitMask == 0xFF)
            return reinterpret_cast<const uint32_t*>(pixels_.data());
        if (!texelsStale_)
            return texels_.data();
        texels_.resize(size_t(width_) * size_t(height_));
        uint32_t* out = texels_.data();
        // Each 8-bit index looks up a table built from the palette, with peFlags as alpha; with no
        // palette every entry stays zero, so every texel is transparent black.
        if (f.dwFlags & DDPF_PALETTEINDEXED8) {
            PALETTEENTRY entries[256] {};
            if (palette_)
                palette_->GetEntries(0, 0, 256, entries);
            uint32_t table[256];
            for (int i = 0; i < 256; ++i)
                table[i] = uint32_t(entries[i].peFlags) << 24 | uint32_t(entries[i].peRed) << 16 |
                           uint32_t(entries[i].peGreen) << 8 | entries[i].peBlue;
            for (int y = 0; y < height_; ++y)
                for (int x = 0; x < width_; ++x)
                    *out++ = table[pixels_[size_t(y) * size_t(pitch_) + size_t(x)]];
        } else {
            // Scales one channel to 8 bits: an absent mask gives 255, so formats without alpha
            // come out opaque; a wider channel keeps its top 8 bits, and a narrower one repeats
            // its bits to fill 8.
            auto widen = [](uint32_t v, uint32_t mask) -> uint32_t {
                if (!mask)
                    return 255;
                const int low = __builtin_ctz(mask), bits = 32 - __builtin_clz(mask) - low;
                uint32_t c = (v & mask) >> low;
                if (bits >= 8)
                    return c >> (bits - 8);
                uint32_t wide = 0;
                for (int filled = 0; filled < 8; filled += bits)
                    wide = wide << bits | c;
                // Drops the extra repeated bits: a 5-bit 0x10 repeated twice is 0b1000010000, 10
                // bits, shifted right by 2 to 0b10000100 = 0x84, and 5-bit 0x1F becomes 0xFF.
                return wide >> ((8 + bits - 1) / bits * bits - 8);
            };
            for (int y = 0; y < height_; ++y)
                for (int x = 0; x < width_; ++x) {
                    // Read copies bytesPerPixel bytes into a zeroed word, so the bytes above them
                    // are always zero.
                    const uint32_t v = Read(x, y);
                    *out++ = widen(v, f.dwRGBAlphaBitMask) << 24 | widen(v, f.dwRBitMask) << 16 |
                             widen(v, f.dwGBitMask) << 8 | widen(v, f.dwBBitMask);
                }
        }
        texelsStale_ = false;
        return texels_.data();
    }

private:
    // Calls fn(surface row, text-layer row) for every row; the text layer's
    // rows are the surface's width apart.
    template <typename Pixel, typename Fn>
    void EachTextRow(uint32_t* text, Fn fn)
    {
        // Surface rows are pitch_ bytes apart, text rows width_ pixels apart.
        for (int y = 0; y < height_; ++y)
            fn(reinterpret_cast<Pixel*>(pixels_.data() + ptrdiff_t(y) * pitch_), text + size_t(y) * size_t(width_));
    }

    uint32_t Read(int x, int y) const
    {
        uint32_t v = 0;
        std::memcpy(&v, pixels_.data() + ptrdiff_t(y) * pitch_ + ptrdiff_t(x) * layout_.bytesPerPixel,
                    size_t(layout_.bytesPerPixel));
        return v;
    }
    void Write(int x, int y, uint32_t v)
    {
        std::memcpy(pixels_.data() + ptrdiff_t(y) * pitch_ + ptrdiff_t(x) * layout_.bytesPerPixel, &v,
                    size_t(layout_.bytesPerPixel));
    }

    SoftSurface* Attached(DWORD caps)
    {
        // Every successful call adds one reference.
        if (!(caps & DDSCAPS_BACKBUFFER) || !back_)
            return nullptr;
        back_->AddRefImpl();
        return back_;
    }

    template <typename Desc>
    void Fill(Desc* desc)
    {
        // Flags are ORed in, so the caller's own flags stay set; fields not named here keep what
        // the caller put in them.
        desc->dwFlags |= DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
        desc->dwWidth = DWORD(width_);
        desc->dwHeight = DWORD(height_);
        desc->lPitch = pitch_;
        // A surface has at most one back buffer.
        desc->dwBackBufferCount = back_ ? 1 : 0;
        desc->ddpfPixelFormat = format_;
        desc->ddsCaps.dwCaps = caps_;
        // Both low and high key values report the single stored key.
        desc->ddckCKSrcBlt = { key_, key_ };
    }

    template <typename Desc>
    HRESULT Describe(Desc* desc)
    {
        if (!desc)
            return DDERR_INVALIDPARAMS;
        if (HRESULT hr = Enter("GetSurfaceDesc"); FAILED(hr))
            return hr;
        Fill(desc);
        // GetSurfaceDesc never hands out the pixel pointer; only Lock does.
        desc->lpSurface = nullptr;
        return DD_OK;
    }

    template <typename Desc>
    HRESULT LockImpl(RECT* rect, Desc* desc)
    {
        if (!desc)
            return DDERR_INVALIDPARAMS;
        if (HRESULT hr = Enter("Lock"); FAILED(hr))
            return hr;
        // A second Lock fails instead of nesting, and one Unlock ends the lock whatever rect it
        // was given.
        if (locked_)
            return DDERR_SURFACEBUSY;
        uint8_t* p = pixels_.data();
        if (rect) {
            // The rect may be empty but must lie within the surface; the pointer then starts at
            // its top-left while lPitch stays the full stride, so left 4, top 2 on a 2-byte
            // surface with pitch 640 starts 2 * 640 + 4 * 2 = 1288 bytes in.
            if (!Inside(*rect))
                return DDERR_INVALIDRECT;
            p += ptrdiff_t(rect->top) * pitch_ + ptrdiff_t(rect->left) * layout_.bytesPerPixel;
        }
        Fill(desc);
        desc->lpSurface = p;
        locked_ = true;
        // Marked stale at lock time because the caller may write until Unlock.
        texelsStale_ = true;
        return DD_OK;
    }

    HRESULT UnlockImpl()
    {
        if (!locked_)
            return DDERR_NOTLOCKED;
        locked_ = false;
        return DD_OK;
    }

    // right and bottom are exclusive, so {0, 0, width_, height_} is inside and empty rects pass.
    bool Inside(const RECT& r) const
    {
        return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right <= width_ &&
               r.bottom <= height_;
    }

    HRESULT BltImpl(RECT* destRect, SoftSurface* src, RECT* srcRect, DWORD flags, DDBLTFX*)
    {
        // Of the flags only DDBLT_KEYSRC is read.
        if (HRESULT hr = Enter("Blt"); FAILED(hr))
            return hr;
        if (!src)
            return DDERR_INVALIDPARAMS;
        if (locked_ || src->locked_)
            return DDERR_SURFACEBUSY;
        // Pixels are copied without conversion, so both sides must have the same bytes per pixel;
        // masks are not compared.
        if (src->layout_.bytesPerPixel != layout_.bytesPerPixel)
            return DDERR_INVALIDPIXELFORMAT;
        RECT d = destRect ? *destRect : RECT { 0, 0, width_, height_ };
        RECT s = srcRect ? *srcRect : RECT { 0, 0, src->width_, src->height_ };
        // The source rect must fit its surface; the destination may reach outside only when it is
        // clipped below.
        if (d.right < d.left || d.bottom < d.top || !src->Inside(s))
            return DDERR_INVALIDRECT;
        // full keeps the rect the caller asked for, so source offsets and scaling stay measured
        // against it after d is clipped.
        const RECT full = d;
        // Where the pixels land: this surface's own, or, for a windowed
        // primary, the client area of its window wherever that stands on
        // the desktop (on any display, partly off-screen); the desktop
        // around it belongs to other windows, so what falls there is cut
        // off as the window's clipper would.
        const std::optional<RECT> client = WindowClient();
        RECT bounds { 0, 0, width_, height_ };
        uint8_t* target = pixels_.data();
        int targetPitch = pitch_;
        if (client) {
            bounds = *client;
            // A windowed primary draws into its client buffer, addressed in desktop coordinates by
            // subtracting the client area's origin.
            target = ClientPixels(int(client->right - client->left), int(client->bottom - client->top));
            targetPitch = clientPitch_;
        }
        if (clipper_ || client) {
            // Clipping {-10, 0, 100, 50} to bounds {0, 0, 640, 480} gives {0, 0, 100, 50}; the max
            // with d.left and d.top keeps a rect wholly outside at zero size, so nothing is
            // copied.
            d.left = std::max<LONG>(d.left, bounds.left);
            d.top = std::max<LONG>(d.top, bounds.top);
            d.right = std::max<LONG>(std::min<LONG>(d.right, bounds.right), d.left);
            d.bottom = std::max<LONG>(std::min<LONG>(d.bottom, bounds.bottom), d.top);
        } else if (!Inside(d)) {
            return DDERR_INVALIDRECT;
        }
        texelsStale_ = true;
        // Blits within one surface read from a copy.
        std::vector<uint8_t> copy;
        const uint8_t* from = src->pixels_.data();
        // Reading from a snapshot keeps an overlapping blit within one surface from reading back
        // pixels it has already written.
        if (src == this) {
            copy.assign(pixels_.data(), pixels_.data() + pixels_.size());
            from = copy.data();
        }
        const int bpp = layout_.bytesPerPixel;
        const int64_t fw = full.right - full.left, fh = full.bottom - full.top;
        const int64_t sw = s.right - s.left, sh = s.bottom - s.top;
        const bool keyed = (flags & DDBLT_KEYSRC) && src->hasKey_;
        // The key is compared on colour bits only, so alpha or padding does not stop a match: with
        // 8-8-8 masks and key 0xFF00FF, pixel 0xFFFF00FF is skipped.
        const uint32_t rgb = src->layout_.redMask | src->layout_.greenMask | src->layout_.blueMask;
        // Unscaled and unkeyed blits copy each row with one memcpy.
        const bool plain = !keyed && fw == sw && fh == sh;
        for (LONG y = d.top; y < d.bottom; ++y) {
            // Nearest-neighbour scaling with truncation in 64 bits: with fh 200 and sh 100,
            // destination row 3 reads source row s.top + 3 * 100 / 200 = s.top + 1.
            const int64_t sy = s.top + (fh == sh ? y - full.top : (y - full.top) * sh / fh);
            const uint8_t* srow = from + sy * src->pitch_;
            // drow points where desktop column 0 would be, so adding a desktop x times bpp lands
            // in the client buffer; for an ordinary surface bounds.left is 0.
            uint8_t* drow = target + ptrdiff_t(y - bounds.top) * targetPitch - ptrdiff_t(bounds.left) * bpp;
            if (plain) {
                // The first source column is offset by how much clipping cut from the left: s.left
                // + (d.left - full.left).
                std::memcpy(drow + ptrdiff_t(d.left) * bpp, srow + (s.left + d.left - full.left) * bpp,
                            size_t(d.right - d.left) * bpp);
                continue;
            }
            for (LONG x = d.left; x < d.right; ++x) {
                const int64_t sx = s.left + (fw == sw ? x - full.left : (x - full.left) * sw / fw);
                uint32_t p = 0;
                std::memcpy(&p, srow + sx * bpp, size_t(bpp));
                // Keyed pixels are skipped, leaving the destination pixel as it was.
                if (keyed && (p & rgb) == src->key_)
                    continue;
                std::memcpy(drow + ptrdiff_t(x) * bpp, &p, size_t(bpp));
            }
        }
        // Only blits into the primary are shown; for a windowed primary without a known window the
        // shown area only ever grows to the furthest edge reached.
        if (device_->primary == this) {
            if (!client) {
                shownWidth_ = std::max<int>(shownWidth_, d.right);
                shownHeight_ = std::max<int>(shownHeight_, d.bottom);
            }
            Present();
        }
        return DD_OK;
    }

    // The client area, in desktop coordinates, of the window a windowed
    // primary shows; none for other surfaces, in full screen, and for a
    // window the window system does not know.
    std::optional<RECT> WindowClient() const
    {
        // Only a windowed primary with a window shows a client area.
        if (device_->primary != this || device_->fullscreen || !device_->window)
            return std::nullopt;
        RECT area {};
        POINT origin { 0, 0 };
        // A failed lookup or an empty client area gives none, and blits then go to the surface's
        // own pixels.
        if (!GetClientRect(device_->window, &area) || !ClientToScreen(device_->window, &origin) || area.right <= 0 ||
            area.bottom <= 0)
            return std::nullopt;
        return RECT { origin.x, origin.y, origin.x + area.right, origin.y + area.bottom };
    }

    // The window's client pixels, made (black) for a new client size.
    uint8_t* ClientPixels(int width, int height)
    {
        // A resized client area gets a new zeroed buffer and loses its old contents, so the window
        // is black until blitted again.
        if (width != clientWidth_ || height != clientHeight_) {
            clientPitch_ = (width * layout_.bytesPerPixel + 3) & ~3;
            clientPixels_ = ZeroedBytes(size_t(clientPitch_) * size_t(height));
            clientWidth_ = width;
            clientHeight_ = height;
        }
        return clientPixels_.data();
    }

    HRESULT FlipImpl()
    {
        if (HRESULT hr = Enter("Flip"); FAILED(hr))
            return hr;
        // Only a flipping primary qualifies, and Make creates one only in full screen with exactly
        // one back buffer.
        if (!back_ || device_->primary != this)
            return DDERR_NOTFLIPPABLE;
        if (locked_ || back_->locked_)
            return DDERR_SURFACEBUSY;
        // A flip is shown at a retrace, one per refresh: a second flip in
        // the refresh of the one before waits for the next retrace.
        if (!CurrentBackend().GetPresenter().HasVSync()) {
            if (device_->lastFlip)
                SleepToRetraceAfter(*device_->lastFlip);
            device_->lastFlip = CurrentBackend().GetClock().NowMicros();
        }
        // After the swap the old front is the back buffer, so the next frame is drawn over the
        // frame before last; both caches go stale.
        pixels_.swap(back_->pixels_);
        texelsStale_ = back_->texelsStale_ = true;
        Present();
        return DD_OK;
    }

    // A full-screen primary shows all of itself. A windowed one is the
    // desktop: it shows the window's client area whole, or, for a window the
    // window system does not know, what the blits into it have covered.
    void Present()
    {
        // A display that is gone shows nothing: the window went with it.
        if ((layout_.bytesPerPixel != 2 && layout_.bytesPerPixel != 4) || WindowSystemIsLost())
            return;
        Presenter& presenter = CurrentBackend().GetPresenter();
        // Full screen shows the whole surface at its own size.
        if (device_->fullscreen) {
            presenter.Present(pixels_.data(), pitch_, width_, height_, layout_, true);
        } else if (WindowClient()) {
            // Nothing is shown until a blit into the current client area has sized its buffer.
            if (clientWidth_ > 0 && clientHeight_ > 0)
                presenter.Present(clientPixels_.data(), clientPitch_, clientWidth_, clientHeight_, layout_, false);
        } else if (shownWidth_ > 0 && shownHeight_ > 0) {
            presenter.Present(pixels_.data(), pitch_, shownWidth_, shownHeight_, layout_, false);
        }
    }

    std::shared_ptr<Device> device_;
    int width_;
    int height_;
    PixelLayout layout_;
    DWORD caps_;
    DDPIXELFORMAT format_ {};
    int pitch_ = 0;
    ZeroedBytes pixels_;
    std::vector<uint32_t> texels_;
    // Starts stale so the first Texels call converts.
    bool texelsStale_ = true;
    bool locked_ = false;
    bool hasKey_ = false;
    DWORD key_ = 0;
    SoftSurface* back_ = nullptr; // one reference owned
    IDirectDrawClipper* clipper_ = nullptr;
    IDirectDrawPalette* palette_ = nullptr;
    // The furthest right and bottom edges any blit into a windowed primary without a known window
    // has reached.
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    // A windowed primary's window: its client area's pixels.
    ZeroedBytes clientPixels_;
    int clientPitch_ = 0;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    HDC dc_ = nullptr;
    HBITMAP dcBitmap_ = nullptr;
    uint32_t* dcBits_ = nullptr;
};

// Creates surfaces, clippers and palettes and holds the cooperative level and display mode in the
// Device it shares with its surfaces.
class SoftDirectDraw final : public IDirectDraw, public IDirectDraw7, public Counted {
public:
    SoftDirectDraw() : device_(std::make_shared<Device>()) {}

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (HRESULT hr = Enter("QueryInterface"); FAILED(hr))
            return hr;
        if (iid == IID_IDirectDraw)
            *out = static_cast<IDirectDraw*>(this);
        else if (iid == IID_IDirectDraw7)
            *out = static_cast<IDirectDraw7*>(this);
        else if (iid == IID_IDirect3D7 && GetState().controls.d3dAvailable)
            return CreateSoftDirect3D(static_cast<IDirectDraw7*>(this), reinterpret_cast<IDirect3D7**>(out));
        else
            return E_NOINTERFACE;
        AddRefImpl();
        return DD_OK;
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }

    HRESULT CreateClipper(DWORD, IDirectDrawClipper** out, IUnknown*) override
    {
        if (!out)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (HRESULT hr = Enter("CreateClipper"); FAILED(hr))
            return hr;
        *out = new SoftClipper;
        return DD_OK;
    }

    HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out, IUnknown*) override
    {
        // Only 8-bit palettes are accepted; this method does not go through Enter, so it is
        // neither logged nor open to injected failure.
        if (!out || !entries || !(flags & DDPCAPS_8BIT))
            return DDERR_INVALIDPARAMS;
        *out = new SoftPalette(entries);
        return DD_OK;
    }

    HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, IUnknown*) override
    {
        if (!desc || !out)
            return DDERR_INVALIDPARAMS;
        SoftSurface* s = nullptr;
        // On failure s is still null, so the caller receives null.
        HRESULT hr = Make(*desc, s);
        *out = s;
        return hr;
    }
    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, IUnknown*) override
    {
        if (!desc || !out)
            return DDERR_INVALIDPARAMS;
        SoftSurface* s = nullptr;
        HRESULT hr = Make(*desc, s);
        *out = s;
        return hr;
    }

    // Does nothing but count the call; it returns DD_OK unless a failure is injected.
    HRESULT FlipToGDISurface() override { return Enter("FlipToGDISurface"); }

    HRESULT GetAvailableVidMem(DDSCAPS2*, DWORD* total, DWORD* free) override
    {
        // A fixed 256 MiB reported as both total and free, whatever surfaces exist.
        constexpr DWORD kVideoMemory = 256u << 20;
        if (total)
            *total = kVideoMemory;
        if (free)
            *free = kVideoMemory;
        return DD_OK;
    }

    HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* id, DWORD) override
    {
        if (!id)
            return DDERR_INVALIDPARAMS;
        if (HRESULT hr = Enter("GetDeviceIdentifier"); FAILED(hr))
            return hr;
        *id = {};
        // The driver file is the running program: its date is the build's.
        char self[512] {};
        // readlink does not terminate its result; the zeroed buffer with one byte held back keeps
        // the path terminated, and a failed call reports the literal path instead.
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        std::snprintf(id->szDriver, sizeof id->szDriver, "%s", n > 0 ? self : "/proc/self/exe");
        std::snprintf(id->szDescription, sizeof id->szDescription, "%s", kSoftAdapterDescription);
        id->guidDeviceIdentifier = SoftAdapterGuid();
        return DD_OK;
    }

    HRESULT GetMonitorFrequency(DWORD* hz) override
    {
        if (!hz)
            return DDERR_INVALIDPARAMS;
        if (HRESULT hr = Enter("GetMonitorFrequency"); FAILED(hr))
            return hr;
        const int rate = CurrentBackend().GetWindows().RefreshRate();
        // With no known rate this reports DDERR_UNSUPPORTED rather than the 60 Hz that pacing
        // falls back to.
        if (rate <= 0)
            return DDERR_UNSUPPORTED;
        *hz = DWORD(rate);
        return DD_OK;
    }

    HRESULT GetScanLine(DWORD* line) override
    {
        if (!line)
            return DDERR_INVALIDPARAMS;
        Enter("GetScanLine");
        std::function<HRESULT(DWORD*)> source;
        {
            State& s = GetState();
            std::lock_guard lock(s.mutex);
            // The source is copied under the lock and called outside it, so a source that calls
            // back into this file can take the lock itself.
            source = s.controls.scanLine;
        }
        return source ? source(line) : DDERR_UNSUPPORTED;
    }

    HRESULT RestoreDisplayMode() override
    {
        // Runs only while a mode is set; this method does not go through Enter, so it is never
        // counted or failed.
        if (device_->modeSet)
            SetWindowDisplayMode(device_->window, 0, 0);
        device_->modeSet = false;
        return DD_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        if (HRESULT hr = Enter("SetCooperativeLevel"); FAILED(hr))
            return hr;
        const bool full = (flags & DDSCL_FULLSCREEN) != 0;
        // Full screen and exclusive must come together, and full screen may not include
        // DDSCL_NORMAL: FULLSCREEN | EXCLUSIVE passes, EXCLUSIVE alone fails.
        if (full != ((flags & DDSCL_EXCLUSIVE) != 0) || (full && (flags & DDSCL_NORMAL)))
            return DDERR_INVALIDPARAMS;
        // Going windowed drops any emulated mode first, so later surfaces take the desktop's size
        // and layout.
        if (!full)
            RestoreDisplayMode();
        device_->window = window;
        device_->fullscreen = full;
        return DD_OK;
    }

    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp) override
    {
        if (HRESULT hr = Enter("SetDisplayMode"); FAILED(hr))
            return hr;
        // Each side must be 1 to 16384, and the depth one of 8, 16, 24 or 32.
        if (width == 0 || height == 0 || width > 16384 || height > 16384 ||
            (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
            return DDERR_INVALIDMODE;
        int forced;
        {
            State& s = GetState();
            std::lock_guard lock(s.mutex);
            forced = s.controls.forcedModeDepth;
        }
        device_->modeSet = true;
        device_->modeWidth = int(width);
        device_->modeHeight = int(height);
        // A forced depth from the controls replaces the requested one: asking for 8 bits with 16
        // forced gives later surfaces a 5-6-5 layout, or the desktop's own masks on a 16-bit
        // desktop.
        device_->modeBpp = forced ? forced : int(bpp);
        // The full-screen window is the screen in this mode.
        if (device_->fullscreen)
            SetWindowDisplayMode(device_->window, int(width), int(height));
        return DD_OK;
    }

    HRESULT WaitForVerticalBlank(DWORD, HANDLE) override
    {
        if (HRESULT hr = Enter("WaitForVerticalBlank"); FAILED(hr))
            return hr;
        // Without a vsync presenter this sleeps to the next retrace boundary after now; otherwise
        // it returns at once.
        if (!CurrentBackend().GetPresenter().HasVSync())
            SleepToRetraceAfter(CurrentBackend().GetClock().NowMicros());
        return DD_OK;
    }

private:
    template <typename Desc>
    HRESULT Make(const Desc& desc, SoftSurface*& out)
    {
        if (HRESULT hr = Enter("CreateSurface"); FAILED(hr))
            return hr;
        // Without DDSD_CAPS the caps count as none, so the surface is an ordinary off-screen one.
        const DWORD caps = (desc.dwFlags & DDSD_CAPS) ? desc.ddsCaps.dwCaps : 0;
        const PixelLayout display = device_->Layout();
        if (caps & DDSCAPS_PRIMARYSURFACE) {
            // One primary per Device at a time.
            if (device_->primary)
                return DDERR_PRIMARYSURFACEALREADYEXISTS;
            const DesktopRect desktop = CurrentBackend().GetWindows().Screen();
            const bool mode = device_->modeSet;
            const int w = mode ? device_->modeWidth : desktop.width;
            const int h = mode ? device_->modeHeight : desktop.height;
            const bool flipping = (caps & DDSCAPS_FLIP) && (desc.dwFlags & DDSD_BACKBUFFERCOUNT);
            // A flipping primary needs full screen (else DDERR_NOEXCLUSIVEMODE) and exactly one
            // back buffer (else DDERR_INVALIDPARAMS); DDSCAPS_FLIP without a back-buffer count
            // makes a plain primary.
            if (flipping && (!device_->fullscreen || desc.dwBackBufferCount != 1))
                return flipping && !device_->fullscreen ? DDERR_NOEXCLUSIVEMODE : DDERR_INVALIDPARAMS;
            auto* primary = new SoftSurface(device_, w, h, display, caps | DDSCAPS_FRONTBUFFER);
            if (flipping)
                primary->AttachBack(new SoftSurface(device_, w, h, display,
                                                    (caps & ~(DDSCAPS_PRIMARYSURFACE)) | DDSCAPS_BACKBUFFER));
            // The Device records the primary but holds no reference to it.
            device_->primary = primary;
            out = primary;
            return DD_OK;
        }
        if (!(desc.dwFlags & DDSD_WIDTH) || !(desc.dwFlags & DDSD_HEIGHT) || desc.dwWidth == 0 ||
            desc.dwHeight == 0)
            return DDERR_INVALIDPARAMS;
        // Oversized requests count as out of memory rather than invalid.
        if (desc.dwWidth > 16384 || desc.dwHeight > 16384)
            return DDERR_OUTOFMEMORY;
        PixelLayout layout = display;
        const DDPIXELFORMAT* format = nullptr;
        if (desc.dwFlags & DDSD_PIXELFORMAT) {
            const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
            // Accepted formats are RGB at 16 or 32 bits, or 8-bit palette-indexed with DDPF_RGB
            // also set, and the indexed one only for textures.
            const bool indexed = (pf.dwFlags & DDPF_PALETTEINDEXED8) && pf.dwRGBBitCount == 8;
            if (!(pf.dwFlags & DDPF_RGB) || (pf.dwRGBBitCount != 16 && pf.dwRGBBitCount != 32 && !indexed))
                return DDERR_INVALIDPIXELFORMAT;
            if (indexed && !(caps & DDSCAPS_TEXTURE))
                return DDERR_INVALIDPIXELFORMAT;
            // Bytes per pixel come from the bit count: 8 gives 1, 16 gives 2, 32 gives 4.
            layout = { int(pf.dwRGBBitCount / 8), pf.dwRBitMask, pf.dwGBitMask, pf.dwBBitMask };
            format = &pf;
        }
        out = new SoftSurface(device_, int(desc.dwWidth), int(desc.dwHeight), layout, caps, format);
        return DD_OK;
    }

    std::shared_ptr<Device> device_;
};

} // namespace

void DDrawControls::FailCall(const std::string& method, HRESULT result, int nth)
{
    // Called by tests on the controls they got from DDraw(); the lock guards
    // against calls running on other threads.
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    // Faults are kept in the order queued, which decides which of several matching ones applies.
    s.faults.push_back({ method, result, nth });
}

// Returns the controls without taking the lock.
DDrawControls& DDraw() { return GetState().controls; }

void ResetDDraw()
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    // Restores default controls and clears faults and counts, so nth numbering starts again from
    // 1; the live-object count is left as it is.
    s.controls = DDrawControls();
    s.faults.clear();
    s.counts.clear();
}

// Every clipper, palette, surface and DirectDraw object not yet finally released; a flipping
// primary counts as two.
int DDrawLiveObjects() { return gLive; }

bool GetSurfaceMemory(IDirectDrawSurface7* surface, SurfaceMemory& out)
{
    if (!surface)
        return false;
    // Only holds for surfaces created in this file.
    SoftSurface::From(surface)->View(out);
    return true;
}

const uint32_t* GetSurfaceTexels(IDirectDrawSurface7* surface)
{
    // A null surface gives null.
    return surface ? SoftSurface::From(surface)->Texels() : nullptr;
}

// Lets other files route their own calls through the same counting, logging and fault injection.
HRESULT DDrawEnter(const char* method) { return Enter(method); }

GUID SoftAdapterGuid() { return { 0x4B49564F, 0x5346, 0x5452, { 0x41, 0x53, 0x54, 0x45, 0x52, 0x49, 0x5A, 0x45 } }; }

} // namespace platform

// The GUID is not read; the new object starts with the single reference handed to the caller.
HRESULT DirectDrawCreate(GUID*, IDirectDraw** out, IUnknown* outer)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer)
        return static_cast<HRESULT>(0x80040110); // no aggregation
    if (HRESULT hr = platform::Enter("DirectDrawCreate"); FAILED(hr))
        return hr;
    *out = new platform::SoftDirectDraw;
    return DD_OK;
}

HRESULT DirectDrawCreateEx(GUID*, void** out, REFIID iid, IUnknown* outer)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer)
        return static_cast<HRESULT>(0x80040110);
    // Only IDirectDraw7 can be requested, and `out` receives that interface's subobject.
    if (!(iid == IID_IDirectDraw7))
        return DDERR_INVALIDPARAMS;
    if (HRESULT hr = platform::Enter("DirectDrawCreateEx"); FAILED(hr))
        return hr;
    *out = static_cast<IDirectDraw7*>(new platform::SoftDirectDraw);
    return DD_OK;
}
