// Linked into every executable of a sanitizer build (see CMakeLists.txt) for
// the leak check that ends each run: it names what the libraries keep of
// their own to the end of the process, and keeps every library loaded until
// then.
#include <cstddef>
#include <cstdlib>
#include <dlfcn.h>

// SDL's allocator, given to SDL before main. The leak check takes an
// allocation's stack by frame pointers, and SDL is built without them: the
// stack of an allocation SDL makes ends at its first frame inside SDL,
// which has no name (the names SDL exports are stubs that jump into
// functions without one). An entry could name SDL by its file only, and
// would then also pass over what the program's code leaks where SDL runs
// it: on a thread SDL starts, and in SDL's audio callback, where the mixer
// renders. Through these functions each allocation SDL makes itself has a
// named frame at its top, which no allocation of the program's code has.
// (Whole stacks through the unwind tables, fast_unwind_on_malloc=0, would
// name no more of SDL, and hang: Mesa's llvmpipe allocates as it registers
// the code it compiles, under the lock the unwinder takes.) The barrier
// keeps each call from becoming a jump, which would leave no frame.
extern "C" {
static void* SdlAllocatorMalloc(size_t size)
{
    void* p = std::malloc(size);
    asm volatile("" ::: "memory");
    return p;
}

static void* SdlAllocatorCalloc(size_t count, size_t size)
{
    void* p = std::calloc(count, size);
    asm volatile("" ::: "memory");
    return p;
}

static void* SdlAllocatorRealloc(void* block, size_t size)
{
    void* p = std::realloc(block, size);
    asm volatile("" ::: "memory");
    return p;
}
}

namespace {

// Looked up, not linked: executables of the platform layer without SDL (the
// tools) have nothing to set.
const bool kSdlAllocatorSet = [] {
    using Set = int (*)(void* (*)(size_t), void* (*)(size_t, size_t), void* (*)(void*, size_t), void (*)(void*));
    const auto set = reinterpret_cast<Set>(dlsym(RTLD_DEFAULT, "SDL_SetMemoryFunctions"));
    return set && set(SdlAllocatorMalloc, SdlAllocatorCalloc, SdlAllocatorRealloc, std::free) == 0;
}();

} // namespace

// A leak is passed over when a frame of its stack is named by an entry: by
// function, or by the file of a library. The stacks of the other libraries'
// leaks end inside them too, at frames without names, so their entries name
// them whole. None of them runs the program's code: the program gives them
// no callback, and no thread they start runs it. What the program allocates
// itself is reported wherever it runs; what it got from one of them and
// never gave back (a fontconfig pattern, a RandR reply) is passed over.
extern "C" const char* __lsan_default_suppressions()
{
    return
        // What SDL allocates itself (also what it makes for the program: a
        // surface, a texture), through the allocator above: its Wayland
        // driver drops each output's name and list of modes when its quit
        // removes the displays.
        "leak:^SdlAllocator\n"
        // SDL's connection to the session bus (its screen saver and input
        // method calls): libdbus keeps the connection's read buffer after
        // SDL closes it, as SDL leaves libdbus to the end of the process for
        // its other users.
        "leak:libdbus-1.so\n"
        // fontconfig's configuration and the patterns pango matches for
        // libdecor's title bar, kept to the end on purpose under SDL's
        // Wayland driver (see gdi::ShareFontConfiguration).
        "leak:libfontconfig.so\n"
        // The window's decoration under SDL's Wayland driver, left whole at
        // its end: libdecor's frame, its plugin's part of it (libdecor/
        // plugins-1/) and the frame's protocol objects in libwayland-client.
        "leak:libdecor\n"
        "leak:libwayland-client.so\n"
        // libXrandr's record of a connection whose X server lacks RandR,
        // made as SDL's X11 driver asks for RandR's version, which no close
        // of the connection frees.
        "leak:libXrandr.so\n";
}

// A run whose leaks were all passed over ends as quietly as one without any:
// the list of the entries used is not printed (LSAN_OPTIONS can still ask
// for it).
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

// Unloads nothing. SDL ends the GL driver with its video subsystem, which
// unloads it (glvnd's libEGL, Mesa's libEGL_mesa, libglapi, swrast_dri):
// what they kept in their own variables (libglapi's copies of the names of
// the GL calls asked of it, a few blocks of libEGL_mesa's and swrast_dri's)
// is then reached from nowhere, and their code is gone: the leak check
// reports it with frames it can name by no library, or by the program's.
// Loaded to the end, a library's memory is reached from its variables, and
// a leak inside it is named by it.
extern "C" int dlclose(void*) noexcept
{
    return 0;
}
