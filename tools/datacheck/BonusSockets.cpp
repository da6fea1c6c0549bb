// The bonus panel's slots: where the program puts each socket picture, its
// icon, its bar and its gate (the slot table and the click area's centring)
// against what the pictures hold.
#include "framework/graphics/ImageLib.h"
#include "game/play/BonusSlotLayout.h"
#include "tools/datacheck/Rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace datacheck {

namespace {

// A picture and the size of one of its cels.
struct Picture {
    std::unique_ptr<ImageLib::Image> image;
    int celWidth = 0, celHeight = 0;
};

bool LoadCels(DataSet& data, const std::string& id, Picture& out, Report& report)
{
    const Resource* r = data.Find(id);
    out.image = r ? LoadPicture(data, r->path) : nullptr;
    if (!out.image) {
        report.push_back(id + " cannot be read");
        return false;
    }
    auto count = [&](const char* name) {
        auto a = r->attributes.find(name);
        return a == r->attributes.end() ? 1 : std::max(1, std::atoi(a->second.c_str()));
    };
    out.celWidth = out.image->mWidth / count("cols");
    out.celHeight = out.image->mHeight / count("rows");
    return true;
}

// The rows and columns of cel 0 that show (alpha at least `alpha`): false
// when none does.
struct Ink {
    int left, top, right, bottom; // inclusive
};

bool InkOf(const Picture& p, uint32_t alpha, Ink& ink)
{
    ink = {p.celWidth, p.celHeight, -1, -1};
    for (int y = 0; y < p.celHeight; ++y)
        for (int x = 0; x < p.celWidth; ++x)
            if ((p.image->mBits[size_t(y) * size_t(p.image->mWidth) + size_t(x)] >> 24) >= alpha) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink.right >= 0;
}

} // namespace

// The icon's cel is centred in the click area and shifted by the icon
// offset (an even cel drawn half a pixel back, so that its middle is that
// point); the socket's ring is the opaque part of its picture. The ring
// must stand within 1.5 px of the icon's middle, and the socket, the icon
// at the full size it grows to under the mouse, the bar and the closed
// gate must all end above the panel's bottom edge, which is the screen's.
void BonusSockets(DataSet& data, Report& report)
{
    Picture panel;
    if (!LoadCels(data, "IMAGE_BONUS_BACKGROUND", panel, report))
        return;
    const int bottom = panel.celHeight;
    Picture gate;
    const bool haveGate = LoadCels(data, "IMAGE_BONUS_GATE_ANIM", gate, report);
    const int size = bonusslots::kClickSize;
    char line[200];
    for (const bonusslots::SlotRow& row : bonusslots::kRows) {
        Picture socket, icon, bar;
        if (!LoadCels(data, row.slotImage, socket, report) || !LoadCels(data, row.iconImage, icon, report) ||
            !LoadCels(data, row.barBackImage, bar, report))
            continue;
        const int left = bonusslots::ClickCorner(row.x, row.widgetOffsetX, socket.celWidth);
        const int top = bonusslots::ClickCorner(row.y, row.widgetOffsetY, socket.celHeight);
        const auto middle = [](int start, int cel) { return start + cel / 2 + (cel % 2 ? 0.5 : 0.0); };
        const double iconX = middle(left + (size - icon.celWidth) / 2 + row.iconOffsetX, icon.celWidth);
        const double iconY = middle(top + (size - icon.celHeight) / 2 + row.iconOffsetY, icon.celHeight);

        Ink ring;
        if (!InkOf(socket, 0x80, ring)) {
            report.push_back(std::string(row.slotImage) + " shows nothing");
            continue;
        }
        const double ringX = row.x + (ring.left + ring.right + 1) / 2.0;
        const double ringY = row.y + (ring.top + ring.bottom + 1) / 2.0;
        if (std::fabs(ringX - iconX) > 1.5 || std::fabs(ringY - iconY) > 1.5) {
            std::snprintf(line, sizeof line, "%s: the socket's middle (%.1f, %.1f) stands %+.1f, %+.1f px off its icon's (%.1f, %.1f)",
                          row.slotImage, ringX, ringY, ringX - iconX, ringY - iconY, iconX, iconY);
            report.push_back(line);
        }

        const auto below = [&](const std::string& what, double end) {
            if (end > bottom + 0.01) {
                std::snprintf(line, sizeof line, "%s reaches y %.1f, below the panel's bottom at %d", what.c_str(), end, bottom);
                report.push_back(line);
            }
        };
        below(row.slotImage, row.y + ring.bottom + 1);
        Ink shown;
        if (InkOf(icon, 0x40, shown))
            below(std::string(row.iconImage) + " in " + row.slotImage, iconY - icon.celHeight / 2.0 + shown.bottom + 1);
        below(row.barBackImage, top + bonusslots::kBarY + bar.celHeight);
        if (haveGate && InkOf(gate, 0x40, shown))
            below(std::string("IMAGE_BONUS_GATE_ANIM over ") + row.slotImage,
                  top + (size - gate.celHeight) / 2 + row.gateOffsetY + shown.bottom + 1);
    }
}

} // namespace datacheck
