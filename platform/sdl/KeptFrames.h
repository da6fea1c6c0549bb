#pragma once
// Frames learnt from where a window manager put a window (one that tells no
// frame before it frames a window: weston 10), kept for the next run by the
// window manager's name, so that a run opening its window at a kept place
// is given the frame the window will have and places it whole. One line per
// window manager: left, top, right and bottom, then the name.
#include "platform/WindowSystem.h"

#include <optional>
#include <string>

namespace platform {

// The file beside the registry's.
std::string KeptFramesPath();
// The frame kept in `path` for `manager`; none for an empty name, a missing
// file, or a line that is damaged or holds a side wider than a frame is.
std::optional<FrameExtents> KeptFrame(const std::string& path, const std::string& manager);
// Keeps `frame` for `manager` in `path` (replaced whole), with the other
// window managers' lines.
void KeepFrame(const std::string& path, const std::string& manager, const FrameExtents& frame);

} // namespace platform
