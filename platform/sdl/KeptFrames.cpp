#include "platform/sdl/KeptFrames.h"

#include "platform/ReplaceFile.h"
#include "platform/win32/Registry.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

// A side wider than this is no frame.
constexpr int kMostSide = 64;

struct Line {
    FrameExtents frame;
    std::string manager;
};

std::optional<Line> Parse(const std::string& text)
{
    std::istringstream fields(text);
    Line line;
    FrameExtents& f = line.frame;
    if (!(fields >> f.left >> f.top >> f.right >> f.bottom) || !std::getline(fields >> std::ws, line.manager) ||
        line.manager.empty())
        return {};
    if (std::min({ f.left, f.top, f.right, f.bottom }) < 0 || std::max({ f.left, f.top, f.right, f.bottom }) > kMostSide)
        return {};
    return line;
}

} // namespace

std::string KeptFramesPath()
{
    return (std::filesystem::path(RegistryFilePath()).parent_path() / "frames").string();
}

std::optional<FrameExtents> KeptFrame(const std::string& path, const std::string& manager)
{
    if (manager.empty())
        return {};
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);)
        if (const std::optional<Line> line = Parse(text); line && line->manager == manager)
            return line->frame;
    return {};
}

void KeepFrame(const std::string& path, const std::string& manager, const FrameExtents& frame)
{
    if (manager.empty() || manager.find('\n') != std::string::npos)
        return;
    if (const std::optional<FrameExtents> kept = KeptFrame(path, manager);
        kept && kept->left == frame.left && kept->top == frame.top && kept->right == frame.right &&
        kept->bottom == frame.bottom)
        return;
    std::string lines;
    {
        std::ifstream in(path);
        for (std::string text; std::getline(in, text);)
            if (const std::optional<Line> line = Parse(text); line && line->manager != manager)
                lines += text + "\n";
    }
    lines += std::to_string(frame.left) + " " + std::to_string(frame.top) + " " + std::to_string(frame.right) + " " +
             std::to_string(frame.bottom) + " " + manager + "\n";
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    ReplaceFile(path, lines.data(), lines.size());
}

} // namespace platform
