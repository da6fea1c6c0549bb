#pragma once
// Frames learnt from where a window manager put a window (one that tells no
// frame before it frames a window: weston 10), kept for the next run by the
// window manager's name, so that a run opening its window at a kept place
// is given the frame the window will have and places it whole. One line per
// window manager: left, top, right and bottom, each followed by one blank,
// then the name to the end of the line, byte for byte. A name holds no CR:
// the CRs that close a line are dropped (a file edited elsewhere), and a
// line with one inside it is damaged.
#include "platform/WindowSystem.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One line of the frames file.
struct KeptFrameLine {
    FrameExtents frame;
    std::string manager;
};

// A frame of these sides; none where a side is below zero or wider than a
// frame is (the word of a window manager, or of the file, that is no frame).
std::optional<FrameExtents> FrameOf(long left, long top, long right, long bottom);

// The file beside the registry's.
std::string KeptFramesPath();
// The frame kept in `path` for `manager`; none for an empty name, a missing
// file or one that is no regular file or is larger than the frames of many
// window managers take, or a line that is damaged or holds no frame.
std::optional<FrameExtents> KeptFrame(const std::string& path, const std::string& manager);
// Keeps `frame` for `manager` in `path` (replaced whole), with the other
// window managers' lines. Nothing is kept for a name that could not be read
// back as it is (empty, or holding a line feed or a CR) or for no frame.
void KeepFrame(const std::string& path, const std::string& manager, const FrameExtents& frame);

// The file's bytes, without the file: what the two above read and write.
//
// Whether a name reads back as it was kept.
bool KeepableManager(std::string_view manager);
// The lines of `bytes` that hold a frame, in order; a damaged one is left out.
std::vector<KeptFrameLine> ReadKeptFrames(std::string_view bytes);
// The bytes of a file of `lines`, in order.
std::string WriteKeptFrames(const std::vector<KeptFrameLine>& lines);
// The frame that `bytes` holds for `manager`: its first line's.
std::optional<FrameExtents> KeptFrameIn(std::string_view bytes, const std::string& manager);
// The bytes of a file that holds `frame` for `manager` in place of its lines
// in `bytes`, the others' lines as they were; none when there is nothing to
// write: a name or frame that is not kept, or one that `bytes` reads already.
std::optional<std::string> KeepFrameIn(std::string_view bytes, const std::string& manager,
                                       const FrameExtents& frame);

} // namespace platform
