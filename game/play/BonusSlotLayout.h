#pragma once
// Where the bonus panel's five slots stand and how their pictures are
// shifted: the panel builds its slots from this table, and the data tools
// paint and check the socket pictures against it, so that each socket is
// drawn where its icon appears.
namespace bonusslots {

struct SlotRow {
    const char* slotImage;
    const char* barImage;
    const char* barBackImage;
    const char* iconImage; // the bonus the slot holds
    int x, y;              // the socket picture's top-left corner in the panel
    int widgetOffsetX, widgetOffsetY;
    int iconOffsetX, iconOffsetY;
    int gateOffsetX, gateOffsetY;
};

inline constexpr int kSlotCount = 5;
// The click area, in which the icon and the gate are centred.
inline constexpr int kClickSize = 50;
// The bar's corner inside the click area.
inline constexpr int kBarX = -21, kBarY = 8;

inline constexpr SlotRow kRows[kSlotCount] = {
    {"IMAGE_BONUS_SLOT1", "IMAGE_BONUS_PROGRESS1", "IMAGE_BONUS_PROGRESS1_BACK", "BRICK_BONUS_BOMB", 178, 86, 9, 8, 0, 2, 0, 4},
    {"IMAGE_BONUS_SLOT2", "IMAGE_BONUS_PROGRESS2", "IMAGE_BONUS_PROGRESS2_BACK", "BRICK_BONUS_PALKA", 260, 91, 11, 6, 0, 2, 0, 4},
    {"IMAGE_BONUS_SLOT3", "IMAGE_BONUS_PROGRESS3", "IMAGE_BONUS_PROGRESS3_BACK", "BRICK_BONUS_ROW", 341, 92, 9, 5, -2, 4, -1, 5},
    {"IMAGE_BONUS_SLOT4", "IMAGE_BONUS_PROGRESS4", "IMAGE_BONUS_PROGRESS4_BACK", "BRICK_BONUS_MAGNIT", 420, 89, 11, 7, 0, 3, 0, 4},
    {"IMAGE_BONUS_SLOT5", "IMAGE_BONUS_PROGRESS5", "IMAGE_BONUS_PROGRESS5_BACK", "BRICK_BONUS_MIXER", 506, 84, 5, 9, 0, 2, -2, 5},
};

// One coordinate of the click area's top-left corner, for a socket picture
// whose corner goes to `at`: shifted by the widget offset and centred over
// the picture (halves truncated).
constexpr int ClickCorner(int at, int widgetOffset, int slotSize) { return at + widgetOffset - (kClickSize - slotSize) / 2; }

} // namespace bonusslots
