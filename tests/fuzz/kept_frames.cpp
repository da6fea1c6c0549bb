// Reads arbitrary bytes as the frames file, then keeps a frame for the
// window manager named by the input's last line (which rewrites the file).
#include "FuzzFolder.h"
#include "platform/sdl/KeptFrames.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

const FuzzFolder gFolder("kivo-frames-fuzz");

bool Same(const std::optional<platform::FrameExtents>& a, const std::optional<platform::FrameExtents>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (gFolder.path.empty())
        return 0;
    const std::string path = gFolder.path + "/frames";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    const std::string named = bytes.substr(bytes.rfind('\n') + 1);
    const std::string others[] = { "Weston WM", "Openbox", " Weston WM", "a" };
    std::optional<platform::FrameExtents> before[std::size(others)];
    for (size_t i = 0; i < std::size(others); ++i) {
        before[i] = platform::KeptFrame(path, others[i]);
        if (before[i] && !platform::FrameOf(before[i]->left, before[i]->top, before[i]->right, before[i]->bottom))
            __builtin_trap();
    }
    const platform::FrameExtents frame { 1, 22, 3, 4 };
    platform::KeepFrame(path, named, frame);
    const bool keepable = !named.empty() && named.find('\n') == std::string::npos && named.back() != '\r';
    if (!keepable)
        return 0;
    // The name reads back as kept, the other window managers' frames stay,
    // and keeping the same frame again changes nothing.
    if (!Same(platform::KeptFrame(path, named), frame))
        __builtin_trap();
    for (size_t i = 0; i < std::size(others); ++i)
        if (others[i] != named && before[i] && !Same(platform::KeptFrame(path, others[i]), before[i]))
            __builtin_trap();
    const std::string file = Read(path);
    platform::KeepFrame(path, named, frame);
    if (Read(path) != file)
        __builtin_trap();
    return 0;
}
