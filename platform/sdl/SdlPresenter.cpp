#include "platform/sdl/SdlPresenter.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Mesa reaches graphics hardware through a DRM render node; with none that
// can be opened (a virtual X server, a container) or with software asked for,
// its OpenGL renders on the CPU, and SDL's own software renderer is both
// faster to start and far smaller.
bool OnlySoftwareOpenGL()
{
    const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (forced && *forced && std::strcmp(forced, "0") != 0)
        return true;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 && access(entry.path().c_str(), R_OK | W_OK) == 0)
            return false;
    }
    return true;
}

// The last frame presented, kept whole: a window made after the one it was
// shown in (on X, leaving full screen makes the window anew) shows it at
// once, where the game may not draw again soon (it waits for the focus).
struct Frame {
    std::vector<uint8_t> pixels;
    int pitch = 0;
    int width = 0;
    int height = 0;
    Uint32 format = 0;
};

Frame& LastFrame()
{
    static Frame frame;
    return frame;
}

// Draws the texture into the renderer's whole output and presents.
void ShowTexture(SDL_Renderer* renderer, SDL_Texture* texture)
{
    int width = 0, height = 0, outWidth = 0, outHeight = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &width, &height) != 0 ||
        SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight) != 0)
        return;
    // The window's pixels stay the renderer's (no logical size), so SDL
    // reports the mouse in window pixels: the window layer maps them into
    // the frame with the same FitFrame. A window of the frame's size shows
    // it as it is; a full-screen one, or one the desktop resized, scaled
    // with its aspect kept, black bars beside it.
    const DesktopRect r = FitFrame(width, height, outWidth, outHeight);
    const SDL_Rect fit { r.x, r.y, r.width, r.height };
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &fit);
    SDL_RenderPresent(renderer);
}

// Shows the last frame in `window` through the texture kept on it (window
// data kTextureKey): one of the frame's size and format, made when the
// window has none (a new window) and then filled. `fresh`: the frame is
// new, and fills the texture in any case.
void ShowFrame(SDL_Window* window, bool fresh)
{
    const Frame& frame = LastFrame();
    auto* renderer = static_cast<SDL_Renderer*>(SdlWindowRenderer(window));
    if (!renderer || frame.pixels.empty())
        return;
    // The texture hangs on the window, so it goes with the window's
    // renderer (see SdlWindows' Destroy) and is never used after it.
    auto* texture = static_cast<SDL_Texture*>(SDL_GetWindowData(window, kTextureKey));
    if (texture) {
        Uint32 textureFormat = 0;
        int w = 0, h = 0;
        if (SDL_QueryTexture(texture, &textureFormat, nullptr, &w, &h) != 0 || w != frame.width ||
            h != frame.height || textureFormat != frame.format) {
            SDL_DestroyTexture(texture);
            texture = nullptr;
        }
    }
    if (!texture) {
        texture = SDL_CreateTexture(renderer, frame.format, SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
        SDL_SetWindowData(window, kTextureKey, texture);
        if (!texture)
            return;
        fresh = true;
    }
    if (fresh)
        SDL_UpdateTexture(texture, nullptr, frame.pixels.data(), frame.pitch);
    ShowTexture(renderer, texture);
}

class SdlPresenter final : public Presenter {
public:
    explicit SdlPresenter(WindowSystem& windows) : windows_(windows) {}

    PixelLayout DesktopLayout() override
    {
        PixelLayout layout;
        if (!windows_.Available())
            return layout;
        SDL_DisplayMode mode {};
        int bpp = 0;
        Uint32 r = 0, g = 0, b = 0, a = 0;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || !SDL_PixelFormatEnumToMasks(mode.format, &bpp, &r, &g, &b, &a))
            return layout;
        // Depth is bytes per pixel x 8: XRGB8888 counts as 32 bits, not 24.
        layout.bytesPerPixel = SDL_BYTESPERPIXEL(mode.format);
        layout.redMask = r;
        layout.greenMask = g;
        layout.blueMask = b;
        return layout;
    }

    void Present(const uint8_t* pixels, int pitch, int width, int height, const PixelLayout& layout,
                 bool) override
    {
        auto* window = static_cast<SDL_Window*>(windows_.NativeWindow());
        if (!window)
            return;
        Frame& frame = LastFrame();
        frame.pixels.assign(pixels, pixels + size_t(pitch) * size_t(height));
        frame.pitch = pitch, frame.width = width, frame.height = height;
        frame.format =
            SDL_MasksToPixelFormatEnum(layout.bytesPerPixel * 8, layout.redMask, layout.greenMask, layout.blueMask, 0);
        ShowFrame(window, true);
    }

private:
    WindowSystem& windows_;
};

} // namespace

void ShowLastFrame(SDL_Window* window)
{
    if (window && SDL_GetRenderer(window))
        ShowFrame(window, false);
}

SDL_Renderer* CreatePresentRenderer(SDL_Window* window)
{
    // A renderer the user names through SDL's hint is left to SDL.
    const bool software = !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && OnlySoftwareOpenGL();
    // The software renderer draws into the window's surface, which SDL would
    // otherwise back with an OpenGL texture: the plain window framebuffer.
    if (software)
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : 0);
    return renderer ? renderer : SDL_CreateRenderer(window, -1, 0);
}

void* SdlWindowRenderer(void* native)
{
    auto* window = static_cast<SDL_Window*>(native);
    if (!window)
        return nullptr;
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    if (!renderer) {
        renderer = CreatePresentRenderer(window);
        if (!renderer)
            std::fprintf(stderr, "sdl: no renderer: %s\n", SDL_GetError());
    }
    return renderer;
}

std::unique_ptr<Presenter> MakeSdlPresenter(WindowSystem& windows)
{
    return std::make_unique<SdlPresenter>(windows);
}

} // namespace platform
