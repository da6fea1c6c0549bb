// A program of the platform layer that allocates on a thread SDL starts and
// in SDL's audio callback, for the test of the sanitizer build's leak check:
// code of the program's own that SDL calls must have its leaks reported like
// any other. Arguments: the bytes to leak on the thread, then the bytes to
// leak in the callback; 0 allocates a block there and frees it. SDL_AUDIODRIVER
// chooses the audio driver (dummy in the test). Exits 0 once both have run,
// 1 if either could not.
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// What a leak drops is stored here first, then overwritten, so that the
// allocation is really made and nothing the leak check scans still holds it.
void* volatile gHeld = nullptr;

void Allocate(size_t leak, size_t freed)
{
    gHeld = std::malloc(leak ? leak : freed);
    std::memset(gHeld, 1, leak ? leak : freed);
    if (!leak)
        std::free(gHeld);
    gHeld = nullptr;
}

size_t Bytes(const char* text) { return size_t(std::strtoul(text, nullptr, 10)); }

size_t gThreadLeak = 0;
size_t gCallbackLeak = 0;
std::atomic<bool> gCalledBack { false };

int OnThread(void*)
{
    Allocate(gThreadLeak, 4000);
    return 0;
}

void OnAudio(void*, Uint8* stream, int len)
{
    std::memset(stream, 0, size_t(len));
    if (!gCalledBack.exchange(true))
        Allocate(gCallbackLeak, 5000);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    gThreadLeak = Bytes(argv[1]);
    gCallbackLeak = Bytes(argv[2]);

    SDL_Thread* thread = SDL_CreateThread(OnThread, "leak probe", nullptr);
    if (!thread) {
        std::fprintf(stderr, "SDL_CreateThread: %s\n", SDL_GetError());
        return 1;
    }
    SDL_WaitThread(thread, nullptr);

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "SDL_InitSubSystem: %s\n", SDL_GetError());
        return 1;
    }
    SDL_AudioSpec want {};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = OnAudio;
    SDL_AudioSpec have {};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        std::fprintf(stderr, "SDL_OpenAudioDevice: %s\n", SDL_GetError());
        return 1;
    }
    SDL_PauseAudioDevice(device, 0);
    for (int i = 0; i < 500 && !gCalledBack; ++i)
        SDL_Delay(10);
    SDL_CloseAudioDevice(device);
    SDL_Quit();
    if (!gCalledBack) {
        std::fputs("the audio callback never ran\n", stderr);
        return 1;
    }
    return 0;
}
