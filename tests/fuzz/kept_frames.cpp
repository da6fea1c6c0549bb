// Reads arbitrary bytes as the frames file, then keeps a frame for the
// window manager named by the input's last line. Only the file's bytes are
// read and written: the file code around them (a whole-file read, an atomic
// replacement flushed to the disk) would make each input take milliseconds.
#include "platform/sdl/KeptFrames.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool Same(const std::optional<platform::FrameExtents>& a, const std::optional<platform::FrameExtents>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

bool Same(const std::vector<platform::KeptFrameLine>& a, const std::vector<platform::KeptFrameLine>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].manager != b[i].manager || !Same(a[i].frame, b[i].frame))
            return false;
    return true;
}

// The frame read for each window manager: its first line's.
std::map<std::string, platform::FrameExtents> Read(const std::vector<platform::KeptFrameLine>& lines)
{
    std::map<std::string, platform::FrameExtents> frames;
    for (const platform::KeptFrameLine& line : lines)
        frames.try_emplace(line.manager, line.frame);
    return frames;
}

std::optional<platform::FrameExtents> Find(const std::map<std::string, platform::FrameExtents>& frames,
                                           const std::string& manager)
{
    const auto found = frames.find(manager);
    return found == frames.end() ? std::nullopt : std::optional(found->second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string named(bytes.substr(bytes.rfind('\n') + 1));
    // Each line read holds a frame and a name that could be kept, and the
    // lines written again read back as they were.
    const std::vector<platform::KeptFrameLine> lines = platform::ReadKeptFrames(bytes);
    for (const platform::KeptFrameLine& line : lines) {
        const platform::FrameExtents& f = line.frame;
        if (!platform::FrameOf(f.left, f.top, f.right, f.bottom) || !platform::KeepableManager(line.manager))
            __builtin_trap();
    }
    if (!Same(platform::ReadKeptFrames(platform::WriteKeptFrames(lines)), lines))
        __builtin_trap();

    const platform::FrameExtents frame { 1, 22, 3, 4 };
    const std::optional<std::string> written = platform::KeepFrameIn(bytes, named, frame);
    if (!platform::KeepableManager(named)) {
        if (written)
            __builtin_trap();
        return 0;
    }
    // The name reads back as kept, every other window manager's frame (one
    // read before or after) stays, and keeping the same frame again writes
    // nothing.
    const std::string after = written ? *written : std::string(bytes);
    if (!Same(platform::KeptFrameIn(after, named), frame))
        __builtin_trap();
    std::map<std::string, platform::FrameExtents> before = Read(lines);
    std::map<std::string, platform::FrameExtents> now = Read(platform::ReadKeptFrames(after));
    before.erase(named);
    now.erase(named);
    if (now.size() != before.size())
        __builtin_trap();
    for (const auto& [manager, kept] : before)
        if (!Same(Find(now, manager), kept))
            __builtin_trap();
    if (platform::KeepFrameIn(after, named, frame))
        __builtin_trap();
    return 0;
}
