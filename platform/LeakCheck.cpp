// Linked into every executable of a sanitizer build (see CMakeLists.txt) for
// the leak check that ends each run: it names the libraries that keep memory
// of their own to the end of the process, and keeps every library loaded
// until then.
#include <dlfcn.h>

// Each entry names a library by the file it is loaded from, and passes over
// a leak with a frame inside it: what the library keeps, but also what the
// program got from it and never gave back (an SDL surface, a fontconfig
// pattern). Only libraries found keeping memory are named; a leak of what
// the program allocates itself is still reported.
extern "C" const char* __lsan_default_suppressions()
{
    return
        // SDL's connection to the session bus (its screen saver and input
        // method calls): libdbus keeps the connection's read buffer after
        // SDL closes it, as SDL leaves libdbus to the end of the process for
        // its other users.
        "leak:libdbus-1.so\n"
        // fontconfig's configuration and the patterns pango matches for
        // libdecor's title bar, kept to the end on purpose under SDL's
        // Wayland driver (see gdi::ShareFontConfiguration).
        "leak:libfontconfig.so\n"
        // SDL's Wayland driver drops each output's name and list of modes
        // when its quit removes the displays.
        "leak:libSDL2-2.0.so\n"
        // The window's decoration under SDL's Wayland driver, left whole at
        // its end: libdecor's frame, its plugin's part of it (libdecor/
        // plugins-1/) and the frame's protocol objects in libwayland-client.
        "leak:libdecor\n"
        "leak:libwayland-client.so\n"
        // libXrandr's record of a connection whose X server lacks RandR,
        // made as the program asks whether it has it, which no close of
        // the connection frees.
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
