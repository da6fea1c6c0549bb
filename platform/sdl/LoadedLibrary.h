#pragma once
#include <dlfcn.h>

namespace platform {

// A library SDL loaded itself (libX11, libwayland-client), for the few calls
// made beside SDL: asked, not loaded, so the program does not link it.
// Looked up at each use, as SDL unloads its libraries with its video
// subsystem and loads them again.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const char* name) : library_(dlopen(name, RTLD_LAZY | RTLD_NOLOAD)) {}
    ~LoadedLibrary()
    {
        if (library_)
            dlclose(library_);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    // Null when the library or the call is missing.
    template <typename Call>
    Call* Find(const char* name) const
    {
        return library_ ? reinterpret_cast<Call*>(dlsym(library_, name)) : nullptr;
    }

private:
    void* library_;
};

} // namespace platform
