#include "platform/sdl/KeptFrames.h"

#include "platform/ReplaceFile.h"
#include "platform/win32/Registry.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// A side wider than this is no frame.
constexpr long kMostSide = 64;
// The lines of many window managers take a few kilobytes; a larger file is
// not one this program wrote.
constexpr size_t kMostBytes = 64 * 1024;

// The bytes of the file at `path`; none when it is missing, larger than
// kMostBytes, or no regular file: it is opened without waiting for a writer
// (a FIFO) and never read otherwise (a device such as /dev/zero has no end).
std::string ReadBytes(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    struct stat st {};
    bool whole = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[4096];
    while (whole && text.size() <= kMostBytes) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0)
            whole = errno == EINTR;
        else
            text.append(buffer, size_t(got));
    }
    close(fd);
    if (!whole || text.size() > kMostBytes)
        return {};
    return text;
}

// Four sides in decimal digits, each followed by one blank, then the name:
// the rest of the line, whatever bytes it holds but a CR.
std::optional<KeptFrameLine> Parse(std::string_view text)
{
    long sides[4] = {};
    size_t at = 0;
    for (long& side : sides) {
        const size_t start = at;
        // Past the bound a side only needs to stay past it.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            side = std::min(side * 10 + (text[at++] - '0'), kMostSide + 1);
        if (at == start || at == text.size() || text[at++] != ' ')
            return {};
    }
    const std::optional<FrameExtents> frame = FrameOf(sides[0], sides[1], sides[2], sides[3]);
    const std::string_view manager = text.substr(at);
    if (!frame || !KeepableManager(manager))
        return {};
    return KeptFrameLine { *frame, std::string(manager) };
}

std::string Format(const KeptFrameLine& line)
{
    const FrameExtents& f = line.frame;
    return std::to_string(f.left) + " " + std::to_string(f.top) + " " + std::to_string(f.right) + " " +
           std::to_string(f.bottom) + " " + line.manager + "\n";
}

bool Same(const FrameExtents& a, const FrameExtents& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::optional<FrameExtents> Find(const std::vector<KeptFrameLine>& lines, const std::string& manager)
{
    for (const KeptFrameLine& line : lines)
        if (line.manager == manager)
            return line.frame;
    return {};
}

} // namespace

std::optional<FrameExtents> FrameOf(long left, long top, long right, long bottom)
{
    for (const long side : { left, top, right, bottom })
        if (side < 0 || side > kMostSide)
            return {};
    return FrameExtents { int(left), int(top), int(right), int(bottom) };
}

std::string KeptFramesPath()
{
    return (std::filesystem::path(RegistryFilePath()).parent_path() / "frames").string();
}

std::optional<FrameExtents> KeptFrame(const std::string& path, const std::string& manager)
{
    if (manager.empty())
        return {};
    return KeptFrameIn(ReadBytes(path), manager);
}

void KeepFrame(const std::string& path, const std::string& manager, const FrameExtents& frame)
{
    const std::optional<std::string> bytes = KeepFrameIn(ReadBytes(path), manager, frame);
    if (!bytes)
        return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    ReplaceFile(path, bytes->data(), bytes->size());
}

bool KeepableManager(std::string_view manager)
{
    // A line ends at a line feed, and an editor elsewhere may add CRs before
    // it or drop them: a CR in a name would leave the line read as another
    // name's (a window manager's name holds none).
    return !manager.empty() && manager.find_first_of("\r\n") == std::string_view::npos;
}

// The lines end at a line feed, the CRs that close a line dropped (a file
// edited elsewhere); a line with a CR left inside it is damaged.
std::vector<KeptFrameLine> ReadKeptFrames(std::string_view bytes)
{
    std::vector<KeptFrameLine> lines;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view text = bytes.substr(at, end - at);
        while (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        if (std::optional<KeptFrameLine> line = Parse(text))
            lines.push_back(std::move(*line));
        at = end + 1;
    }
    return lines;
}

std::string WriteKeptFrames(const std::vector<KeptFrameLine>& lines)
{
    std::string bytes;
    for (const KeptFrameLine& line : lines)
        bytes += Format(line);
    return bytes;
}

std::optional<FrameExtents> KeptFrameIn(std::string_view bytes, const std::string& manager)
{
    return Find(ReadKeptFrames(bytes), manager);
}

std::optional<std::string> KeepFrameIn(std::string_view bytes, const std::string& manager,
                                       const FrameExtents& frame)
{
    if (!KeepableManager(manager) || !FrameOf(frame.left, frame.top, frame.right, frame.bottom))
        return {};
    std::vector<KeptFrameLine> lines = ReadKeptFrames(bytes);
    // The first of the manager's lines is the one read.
    if (const std::optional<FrameExtents> kept = Find(lines, manager); kept && Same(*kept, frame))
        return {};
    std::erase_if(lines, [&](const KeptFrameLine& line) { return line.manager == manager; });
    lines.push_back({ frame, manager });
    return WriteKeptFrames(lines);
}

} // namespace platform
