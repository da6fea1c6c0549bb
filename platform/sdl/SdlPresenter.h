#pragma once
#include "platform/Backend.h"
#include "platform/WindowSystem.h"

#include <memory>

struct SDL_Renderer;
struct SDL_Window;

namespace platform {
// The renderer a window's frames go through: SDL's software renderer where
// the only OpenGL would render on the CPU anyway, else SDL's first choice.
SDL_Renderer* CreatePresentRenderer(SDL_Window* window);

// Frames go to the open SDL window through a streaming texture kept on the
// window (window data kTextureKey), shown at FitFrame's place: as it is in a
// window of its size; scaled, black bars beside it, in a full-screen window
// (an emulated display mode) or one the desktop resized.
std::unique_ptr<Presenter> MakeSdlPresenter(WindowSystem& windows);
inline constexpr const char* kTextureKey = "kivo.present.texture";

// Shows the last frame presented again (after the window was uncovered,
// resized or switched between windowed and full screen), also in a window
// made after the one it was shown in; nothing before the first frame.
void ShowLastFrame(SDL_Window* window);

// The renderer that presents into an SDL window (an SDL_Window*), made on
// first use. Made before the window is first shown: making it later can
// re-create the window under some drivers (a window that blinks and comes
// back with a new id). Null, with the reason on stderr, when none can be made.
void* SdlWindowRenderer(void* window);
}
