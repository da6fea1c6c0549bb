/*
 * Builds the game's image table and the scene previews, town layout and town items file drawn from
 * the same numbers. Each table entry is an ImageDef holding an id, group, output path, cel size,
 * column count, animation mode, delay and a paint function that draws onto a Canvas with
 * signed-distance shapes. AllImages fills the table once through the Add* helpers, and PaintImage
 * allocates a sheet of cols × rows cels and runs the entry's paint function on it. PlaceOf, SizeOf
 * and TownPlace fix where each of the twenty town buildings stands and how it is cut into parts,
 * and the building pictures, Scenes and TownItemsXml all read them. The bonus sockets and bars
 * take their positions from the bonusslots table, so the art follows it.
 */
#include "tools/datagen/Art.h"

#include "game/play/BonusSlotLayout.h"
#include "tools/datagen/Fonts.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>

namespace datagen {

namespace {

// A float copy of pi for the angles below; it relies on M_PI being defined by <cmath>, which
// strict standard modes do not guarantee.
const float kPi = float(M_PI);

// The palette: a dusky fen of teal water, moss and dark wood, with warm gold
// trim; light falls from the top left everywhere.
const RGBA kWoodDark = Hex(0x2e2016), kWood = Hex(0x6a4628), kWoodLight = Hex(0xa3764a);
const RGBA kGold = Hex(0xf0c060), kGoldDark = Hex(0x8a5a1c), kGoldLight = Hex(0xfff0b0);
const RGBA kTealDeep = Hex(0x10262c), kTeal = Hex(0x1f4a52), kTealLight = Hex(0x3f7f84);
const RGBA kMoss = Hex(0x4d7a3a), kMossDark = Hex(0x24401f);
const RGBA kParchment = Hex(0xf1e4c3), kParchmentDark = Hex(0xcdb487);
// The windows' paper: dark, aged, so that the light letters drawn on it
// stand out (5.3 : 1 against its lightest grain).
const RGBA kPaper = Hex(0x5a4331), kPaperDark = Hex(0x3a2a1e);
const RGBA kStone = Hex(0x8d9896), kSlate = Hex(0x1c2a2c);
const RGBA kWhite = Hex(0xffffff);
const RGBA kGreenBtn = Hex(0x4f9a3a), kRedBtn = Hex(0xb23a2a), kBlueBtn = Hex(0x2f6fb0), kGreyBtn = Hex(0x8a8f94);

// The ten brick colours, read only through BrickColour, which wraps the index with i % 10.
const uint32_t kBrickRgb[10] = {0x1e6cff, 0xe8c48e, 0xa2b8d3, 0x22d040, 0xb8e45a,
                                0x70f0f0, 0xff8a1a, 0xf040d8, 0xf02a20, 0xffe21a};

// The bonus panel, the wooden desk at the bottom of the game screen: its
// height, and the top of its body outside the raised middle.
constexpr int kDeskHeight = 145;
// With the desk drawn at the bottom of a 600 px screen, its body's top is at 600 - 145 + 30 = 485
// on screen. The field frame's reeds stop at that height.
constexpr float kDeskBodyTop = 30;
// The bonus slots: the sockets' width and ring, the bars' height, and the
// middle of a bonus icon's even-sized cel in the click area.
constexpr int kSocketWidth = 56;
// The gate doors use this radius + 1, so at 18 px they cover the socket's 17 px ring completely.
constexpr float kSocketRadius = 17;
constexpr int kBarHeight = 38;
// Half of the bonus slots' click size. A square icon cel centred in the click area has its middle
// this far from the click corner.
constexpr int kBonusIconMiddle = bonusslots::kClickSize / 2;

// Clamps to [0, 1] for the colour mixes. A NaN fails both comparisons and passes through
// unchanged.
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The town's twenty building places: three rows on the meadow, seven at the
// back, six in the middle row standing in the gaps of the back row, seven in
// front. Building k (stage k / 4) takes place (k % 4) * 5 + k / 4 of the
// places ordered from left to right, so that every stage builds across the
// whole valley. Rows stand 70 px apart and the buildings of the two front
// rows are at most 80 px tall: a building covers the one behind it by a
// roof's edge at most.
struct Place { int row, cx; };
// The baselines of the back, middle and front rows. TownPlace stands each building with its bottom
// on its row's baseline.
const int kRowBaseline[3] = {320, 390, 460};

// Valid only for k in 0..19: (k % 4) * 5 + k / 4 maps those twenty values one to one onto indices
// 0..19, and any other k reads outside the list.
Place PlaceOf(int k)
{
    // Built once, on the first call. There are 7 + 6 + 7 = 20 places: the back and front rows at x
    // 57, 171, … 741, and the middle row at 114, 228, … 684, halfway between them.
    static const std::vector<Place> places = [] {
        std::vector<Place> p;
        for (int c = 0; c < 7; ++c)
            p.push_back({0, 57 + 114 * c});
        for (int c = 0; c < 6; ++c)
            p.push_back({1, 114 + 114 * c});
        for (int c = 0; c < 7; ++c)
            p.push_back({2, 57 + 114 * c});
        // A stable sort keeps a back-row place before the front-row place at the same x. The
        // sorted list starts 57 (back), 57 (front), 114 (middle), 171 (back), 171 (front), 228
        // (middle).
        std::stable_sort(p.begin(), p.end(), [](const Place& a, const Place& b) { return a.cx < b.cx; });
        return p;
    }();
    // For example, k = 1 (stage 0) gives index 5, the middle-row place at x 228, and k = 5 gives
    // index 6, the back-row place at x 285. Each stage k / 4 therefore takes indices 0..3 plus 5,
    // 10 and 15, spread across the valley.
    return places[size_t((k % 4) * 5 + k / 4)];
}

// Town buildings: size and the height of the roof part. The two towers
// (5 and 17) are tall and narrow and stand in the back row.
struct BuildingSize { int w, h, split; };

// Fixes each building's picture size and the row where it is cut into its roof part (P2) and its
// body part (P1). The pictures, TownPlace and TownItemsXml all call this, so they cannot disagree.
BuildingSize SizeOf(int k)
{
    // Widths run from 66 to 105. Back-row buildings are 88 to 135 tall and the two front rows 62
    // to 80. For example, k = 0 is 66 × 88.
    int w = 66 + (k * 37) % 40, h = PlaceOf(k).row == 0 ? 88 + (k * 53) % 48 : 62 + (k * 53) % 19;
    // The towers replace the formula. Both land in the back row: k = 5 takes place index 6 and k =
    // 17 takes index 9.
    if (k == 5 || k == 17) {
        w = 56;
        h = 160;
    }
    // The same fraction House uses for roof kind k % 4, so the cut row lines up with the eave. The
    // building pictures are painted at h - 0.5, so House's own roof height is a fraction of a
    // pixel smaller.
    float roofH = float(h) * ((k % 4) == 2 ? 0.5f : 0.38f);
    // The cut sits 2 px below the roof. For k = 0, roofH = 88 × 0.38 = 33.44, giving split 35 and
    // a 53 px body part. For the tower k = 5, 160 × 0.38 = 60.8 gives 62.
    return {w, h, int(roofH) + 2};
}

// --- building blocks -------------------------------------------------------

// A framed panel: soft shadow, gold rim, body with a vertical gradient.
void Panel(Canvas& c, float x, float y, float w, float h, float r, RGBA body, RGBA rim = kGold, float inset = 4)
{
    // The outer rounded rectangle is the rim: first the shadow, then the rim bevelled with a
    // vertical gradient of the rim colour from 1.2 down to 0.6 brightness.
    Sdf outer = RoundRect(x, y, w, h, r);
    c.Shadow(outer, 2, 3, 6, 0.45f);
    c.Bevel(outer, LinearY(Shade(rim, 1.2f), Shade(rim, 0.6f), y, y + h), 3, 0.7f, 0.1f);
    // The body is inset by `inset` on every side. Its corner radius shrinks by the same amount but
    // stays at least 1 px.
    Sdf inner = RoundRect(x + inset, y + inset, w - 2 * inset, h - 2 * inset, std::max(1.f, r - inset));
    // A dark, semi-transparent copy moved 1 px up and left, painted before the body's bevel, gives
    // the body a recessed top-left edge.
    c.Fill(Offset(inner, -1, -1), Solid({0, 0, 0, 0.35f}));
    c.Bevel(inner, LinearY(Shade(body, 1.15f), Shade(body, 0.75f), y, y + h), 4, -0.5f, 0.08f);
    // Gold studs in the corners of the larger panels.
    if (w >= 60 && h >= 60)
        for (float sx : {x + r * 0.6f + 2, x + w - r * 0.6f - 2})
            for (float sy : {y + r * 0.6f + 2, y + h - r * 0.6f - 2})
                c.Bevel(Circle(sx, sy, 3), Radial(kGoldLight, kGoldDark, sx - 1, sy - 1, 4), 2, 0.6f, 0.3f);
}

// Draws a rounded button filling (x, y, w, h), with a gold rim and a coloured body. `down` drops
// the shadow, darkens the body and sinks its bevel.
void Button(Canvas& c, float x, float y, float w, float h, RGBA col, bool down)
{
    // The corner radius is 0.42 of the shorter side. A 170 × 40 button gets 16.8 px, which makes
    // its ends nearly round.
    float r = std::min(h, w) * 0.42f;
    if (!down)
        c.Shadow(RoundRect(x + 1, y + 1, w - 2, h - 2, r), 1.5f, 2.5f, 4, 0.5f);
    Sdf rim = RoundRect(x + 1, y + 1, w - 2, h - 2, r);
    c.Bevel(rim, LinearY(kGoldLight, kGoldDark, y, y + h), 2.5f, 0.6f, 0);
    // Pressed buttons use the colour at 72 % brightness.
    RGBA body = down ? Shade(col, 0.72f) : col;
    Sdf in = RoundRect(x + 4, y + 4, w - 8, h - 8, std::max(1.f, r - 3));
    // A negative bevel strength with a weak highlight makes the pressed body look sunk. The up
    // state uses 0.5 and 0.35.
    c.Bevel(in, LinearY(Shade(body, 1.25f), Shade(body, 0.7f), y + 4, y + h - 4), 4, down ? -0.4f : 0.5f,
        down ? 0.08f : 0.35f);
}

// An arrow pointing toward +x that fills the box (x, y, w, h). The head starts at 55 % of the
// width and its tip touches x + w at half height.
Sdf ArrowRight(float x, float y, float w, float h)
{
    // The shaft's half-thickness, so the shaft is 44 % of the box's height.
    float shaft = h * 0.22f;
    return Polygon({{x, y + h / 2 - shaft}, {x + w * 0.55f, y + h / 2 - shaft}, {x + w * 0.55f, y},
        {x + w, y + h / 2}, {x + w * 0.55f, y + h}, {x + w * 0.55f, y + h / 2 + shaft}, {x, y + h / 2 + shaft}});
}

// Reflects a shape across the vertical middle of a picture `width` wide. ArrowRight mirrored over
// the picture's width gives the matching left arrow.
Sdf Mirror(Sdf s, float width)
{
    // Captures the shape by value, so the result outlives the Sdf it was built from.
    return [=](float x, float y) { return s(width - x, y); };
}

// The shape of brick colour i, centred, radius r.
Sdf BrickShape(int i, float cx, float cy, float r)
{
    // Each colour index has its own silhouette. Index 9 and any index not listed take the
    // six-pointed star.
    switch (i) {
    case 0: return Circle(cx, cy, r * 0.92f);
    case 1: return RoundRect(cx - r * 0.85f, cy - r * 0.85f, r * 1.7f, r * 1.7f, r * 0.35f);
    // A three-point star whose inner radius is cos 30° of the outer radius has straight edges, so
    // it draws as a hexagon.
    case 2: return Star(cx, cy, r * 0.98f, r * 0.98f * 0.866f, 3, kPi / 6); // a hexagon
    case 3: return Transformed(RoundRect(cx - r * 0.7f, cy - r * 0.7f, r * 1.4f, r * 1.4f, r * 0.2f), cx, cy, kPi / 4, 1);
    case 4: return Polygon({{cx, cy - r}, {cx + r * 0.95f, cy + r * 0.75f}, {cx - r * 0.95f, cy + r * 0.75f}});
    case 5: return Union(Circle(cx, cy + r * 0.25f, r * 0.7f),
                Polygon({{cx, cy - r}, {cx + r * 0.62f, cy + r * 0.05f}, {cx - r * 0.62f, cy + r * 0.05f}}));
    case 6: return Star(cx, cy, r * 0.98f, r * 0.98f * 0.924f, 4, kPi / 8); // an octagon
    case 7: return Star(cx, cy, r * 1.02f, r * 0.5f, 5);
    case 8: return Union(Union(Circle(cx - r * 0.42f, cy - r * 0.25f, r * 0.5f), Circle(cx + r * 0.42f, cy - r * 0.25f, r * 0.5f)),
                Polygon({{cx - r * 0.88f, cy - r * 0.08f}, {cx + r * 0.88f, cy - r * 0.08f}, {cx, cy + r * 0.92f}}));
    default: return Star(cx, cy, r * 1.0f, r * 0.62f, 6);
    }
}

// One brick cel: gem body, facet highlight moving with `phase` (0..1).
void PaintBrick(Canvas& c, int i, float ox, float oy, float size, float phase)
{
    // The shape's radius is 43 % of the cel. For the 44 px brick cels that is 18.92 px, leaving
    // room in the cel for the shadow.
    float cx = ox + size / 2, cy = oy + size / 2, r = size * 0.43f;
    RGBA col = BrickColour(i);
    Sdf s = BrickShape(i, cx, cy, r);
    c.Shadow(s, 1.2f, 1.8f, 3, 0.55f);
    // The radial light is centred up and to the left of the middle, matching the palette's light
    // from the top left.
    c.Bevel(s, Radial(Shade(col, 1.35f), Shade(col, 0.82f), cx - r * 0.35f, cy - r * 0.4f, r * 1.7f), r * 0.35f, 0.55f, 0.25f);
    // A thin outline at 35 % brightness separates neighbouring bricks of the same colour.
    c.Fill(Outline(s, 0.6f), Solid(Shade(col, 0.35f)), 0.7f);
    // An inner facet ring and a sparkle that travels round it.
    c.Fill(Outline(BrickShape(i, cx, cy, r * 0.55f), 0.5f), Solid({1, 1, 1, 0.22f}));
    // The sparkle's angle goes once round per phase cycle, starting three-eighths of a turn back
    // (up and left). Callers pass k / cels, which never reaches 1, so the looped animation has no
    // repeated cel.
    float a = phase * 2 * kPi - kPi * 0.75f;
    float sx = cx + std::cos(a) * r * 0.45f, sy = cy + std::sin(a) * r * 0.45f;
    // The twinkle goes twice round per cycle and scales the sparkle between 0.2 and 1.0 of its
    // size.
    float tw = 0.6f + 0.4f * std::sin(phase * 2 * kPi * 2);
    // Clipped to the brick's shape so the sparkle never spills outside the gem.
    c.FillAdd(Intersect(Star(sx, sy, r * 0.32f * tw, r * 0.07f, 4, phase), s), Solid({1, 1, 1, 0.9f}));
    c.FillAdd(Ellipse(cx - r * 0.3f, cy - r * 0.38f, r * 0.28f, r * 0.14f), Solid({1, 1, 1, 0.55f}));
}

// Calls f once per cel of a sheet cut into cw × ch cels, row by row, with the cel's top-left
// corner, its index k and the cel count n. A sheet smaller than one cel gives n = 0 and no calls.
template <typename F> void ForCels(Canvas& sheet, int cw, int ch, F f)
{
    // Integer division drops any partial cel at the right or bottom edge.
    int cols = sheet.W() / cw, rows = sheet.H() / ch, n = cols * rows;
    for (int k = 0; k < n; ++k)
        f(float((k % cols) * cw), float((k / cols) * ch), k, n);
}

// A scene backdrop: sky gradient with clouds, distant hills, water.
void Landscape(Canvas& c, uint32_t seed, float warmth, float built)
{
    // Paints the whole canvas as an opaque backdrop. `warmth` (0..1) blends the sky from cool to
    // warm, and `built` (0..1) sets how many far-shore houses appear.
    int w = c.W(), h = c.H();
    RGBA skyTop = Mix(Hex(0x24405a), Hex(0x3a5a7a), warmth), skyLow = Mix(Hex(0xa8b890), Hex(0xf0c890), warmth);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // t reaches 1 at 1/1.6 of the height, so the sky gradient ends at 62.5 % of the height
            // and is flat below.
            float t = float(y) / float(h) * 1.6f;
            RGBA s = Mix(skyTop, skyLow, Clamp01(t));
            float cl = Fbm(seed, float(x) / 140.f, float(y) / 60.f, 4);
            // Only noise above 0.55 turns into cloud. The (1 - t) factor removes clouds from 62.5
            // % of the height downward.
            cl = Clamp01((cl - 0.55f) * 3) * Clamp01(1 - t);
            s = Mix(s, Mix(kWhite, skyLow, 0.3f), cl * 0.6f);
            c.At(x, y) = s;
        }
    // Hills in three depths, farther ones paler.
    for (int layer = 0; layer < 3; ++layer) {
        // The three hill bases are at 45 %, 55 % and 65 % of the height. The nearer layers are
        // painted later, so they cover the farther ones.
        float base = float(h) * (0.45f + 0.1f * float(layer));
        RGBA col = Mix(Mix(kMoss, skyLow, 0.55f - 0.22f * float(layer)), kMossDark, 0.25f * float(layer));
        // Each layer shifts the seed, so the three ridges have different outlines.
        uint32_t s2 = seed + 7 * uint32_t(layer);
        Sdf hill = [=](float x, float y) {
            return base - float(h) * 0.12f * Fbm(s2, x / 260.f, 0.5f, 3) - y;
        };
        c.Fill(hill, LinearY(Shade(col, 1.1f), Shade(col, 0.8f), base - 60, base + 120));
    }
    // Houses on the far shore in later stages.
    float wy = float(h) * 0.72f;
    // int(built × 8) houses. The game backgrounds pass 0, 0.25, 0.5, 0.75 and 1, which gives 0, 2,
    // 4, 6 and 8 houses, and the town backdrop passes 0.
    for (int i = 0; i < int(built * 8); ++i) {
        // Houses are spaced evenly over the width less 60 px at each side, each with a small
        // seed-picked shift.
        float x = 60 + float(i) * float(w - 120) / 8 + Hash(seed, i, 5) * 30, bw = 34, bh = 26;
        float y = wy - 2;
        RGBA wall = Mix(kParchmentDark, skyLow, 0.35f);
        c.Fill(RoundRect(x, y - bh, bw, bh, 2), Solid(wall));
        c.Fill(Polygon({{x - 4, y - bh}, {x + bw / 2, y - bh - 18}, {x + bw + 4, y - bh}}), Solid(Mix(Hex(0x8a3a2a), skyLow, 0.35f)));
        c.Fill(RoundRect(x + 12, y - 12, 9, 12, 1), Solid(Shade(wall, 0.5f)));
    }
    // Water with streaks of reflected sky, mirroring the shore with a ripple.
    Canvas above = c;
    // wy - y is negative below the waterline, so the fill covers everything under it. The colour
    // darkens toward the bottom, with a noise streak of up to ±0.15.
    c.Fill([=](float, float y) { return wy - y; }, [=](float x, float y) {
        float k = Fbm(seed + 99, x / 90.f, y / 6.f, 3);
        return Mix(Mix(kTeal, skyLow, 0.25f), kTealDeep, Clamp01((y - wy) / (float(h) - wy)) * 0.8f + (k - 0.5f) * 0.3f);
    });
    // Each water row y reads the row mirrored about the waterline, 2·wy - y. For a 600 px canvas
    // wy is 432, so row 440 reads row 424.
    for (int y = int(wy) + 1; y < h; ++y) {
        int sy = 2 * int(wy) - y;
        // The reflection's weight falls from 0.45 at the shore to 0 at the canvas's bottom.
        float fade = 0.45f * (1 - Clamp01(float(y - int(wy)) / (float(h) - wy)));
        // The sy >= 0 test ends a row whose mirrored row would lie above the canvas. That only
        // happens when the water is deeper than the land above it.
        for (int x = 0; sy >= 0 && x < w; ++x) {
            // A sine of the row and column shifts the sampled column by up to 2.5 px, giving the
            // ripple. The result is clamped to the canvas.
            int sx = std::clamp(x + int(2.5f * std::sin(float(y) * 0.7f + float(x) * 0.02f)), 0, w - 1);
            RGBA r = above.At(sx, sy);
            c.At(x, y) = Mix(c.At(x, y), Mix(r, kTealDeep, 0.3f), fade);
        }
    }
    // Reeds along the water's edge.
    for (int i = 0; i < 60; ++i) {
        // Reeds are 20 to 60 px tall, rooted 6 px below the waterline, and their tops lean by up
        // to ±5 px.
        float x = Hash(seed, i, 1) * float(w), hh = 20 + Hash(seed, i, 2) * 40;
        c.Fill(Segment(x, wy + 6, x + (Hash(seed, i, 3) - 0.5f) * 10, wy - hh, 1.2f), Solid(Shade(kMossDark, 0.8f)));
    }
    // Noise grain is added last, over the whole scene.
    c.Grain(seed, 0.025f);
    c.Opaque();
}

// A house drawn from seed-picked parts; returns the roof height.
float House(Canvas& c, int k, float x, float y, float w, float h)
{
    // The wall and roof palettes. Walls use k % 6 and roofs (k·7 + 3) % 6, so neighbouring k
    // seldom share both colours.
    static const uint32_t walls[] = {0xe8d8b0, 0xc89f74, 0xd6c7a7, 0xb7a48a, 0xe2c79a, 0x9fa9a6};
    static const uint32_t roofs[] = {0x9b3b28, 0x4f5e7a, 0x6b4a2a, 0x3f6b44, 0x7a2f4d, 0x3b3f45};
    RGBA wall = Hex(walls[k % 6]), roof = Hex(roofs[(k * 7 + 3) % 6]);
    // kind = k % 4 picks the outline: 0 and 3 get a gable, 1 a timbered wall under a hipped roof,
    // 2 a dome with a spire, and 3 also a chimney.
    int kind = k % 4;
    // The roof takes half the height for domes and 38 % otherwise, the same fractions SizeOf uses
    // for its cut row.
    float roofH = h * (kind == 2 ? 0.5f : 0.38f);
    float wy = y + roofH;
    // The wall is 84 % of the width, centred, so the roof's eaves overhang it.
    Sdf body = RoundRect(x + w * 0.08f, wy, w * 0.84f, h - roofH, 2);
    c.Shadow(body, 3, 3, 5, 0.35f);
    c.Bevel(body, [=](float px, float py) {
        // Timber beams and stone courses.
        float bx = std::fmod(px - x, 18.f), by = std::fmod(py - wy, 11.f);
        RGBA base = Mix(Shade(wall, 1.05f), Shade(wall, 0.8f), Clamp01((py - wy) / (h - roofH)));
        // Kind 1 darkens an 18 px column grid and an 11 px course grid, measured from the house's
        // left edge and the eave.
        if (kind == 1 && (bx < 2.2f || by < 1.5f))
            base = Shade(base, 0.85f);
        // The other kinds get dark wood bands along the wall's outer 12 % and 14 %.
        if (kind != 1 && (px - x < w * 0.12f || px - x > w * 0.86f))
            base = Mix(base, kWood, 0.6f);
        return base;
    }, 3, 0.5f, 0);
    // Windows: lit panes with frames.
    int nw = std::max(1, int(w / 34));
    // One window column per 34 px of width, at least one. The columns are spread over the middle
    // 64 % of the width.
    for (int i = 0; i < nw; ++i) {
        float wx = x + w * 0.18f + (w * 0.64f) * (float(i) + 0.5f) / float(nw) - 6;
        // One window row per full 40 px of wall, 30 px apart, the first 8 px under the eave. A
        // wall under 40 px tall gets no windows.
        for (int row = 0; row < int((h - roofH) / 40); ++row) {
            float wyy = wy + 8 + float(row) * 30;
            c.Fill(RoundRect(wx - 1.5f, wyy - 1.5f, 15, 17, 2), Solid(kWoodDark));
            c.Fill(RoundRect(wx, wyy, 12, 14, 1.5f), LinearY(Hex(0xffe9a0), Hex(0xe8a040), wyy, wyy + 14));
            c.Fill(Segment(wx + 6, wyy, wx + 6, wyy + 14, 0.6f), Solid(kWoodDark));
        }
    }
    // The door is centred, 14 px wide, and at most 22 px or 45 % of the wall tall.
    float dx = x + w / 2 - 7, dh = std::min(22.f, (h - roofH) * 0.45f);
    c.Bevel(RoundRect(dx, y + h - dh, 14, dh, 5), Solid(kWood), 2, 0.5f, 0);
    // Roof.
    Sdf r;
    // The gable starts 3 px beyond each side and 2 px below the eave, so it covers the wall's top
    // edge.
    if (kind == 0 || kind == 3)
        r = Polygon({{x - 3, wy + 2}, {x + w / 2, y}, {x + w + 3, wy + 2}});
    else if (kind == 1)
        r = Union(RoundRect(x + w * 0.04f, wy - roofH * 0.45f, w * 0.92f, roofH * 0.47f, 2),
            Polygon({{x + w * 0.2f, wy - roofH * 0.4f}, {x + w / 2, y}, {x + w * 0.8f, wy - roofH * 0.4f}}));
    else
        r = Union(Intersect(Ellipse(x + w / 2, wy, w * 0.46f, roofH * 0.9f), [=](float, float py) { return py - wy - 1; }),
            Segment(x + w / 2, wy - roofH * 0.9f, x + w / 2, y, 1.2f));
    // Drawn after the walls, windows and door, so the roof's shadow falls over them.
    c.Shadow(r, 2, 3, 4, 0.3f);
    c.Bevel(r, [=](float px, float py) {
        // Darker tile lines every 7 px, counted down from the house's top. The colour itself gets
        // darker toward the eave.
        float tile = std::fmod(py - y, 7.f) < 1.2f ? 0.8f : 1.f;
        (void)px;
        return Shade(Mix(Shade(roof, 1.2f), Shade(roof, 0.7f), Clamp01((py - y) / roofH)), tile);
    }, 3, 0.6f, 0.15f);
    // The chimney stands at 68 % of the width. TownItemsXml places its smoke from the same
    // fraction.
    if (kind == 3) {
        // A chimney.
        Sdf ch = RoundRect(x + w * 0.68f, y + roofH * 0.15f, 9, roofH * 0.5f, 1);
        c.Bevel(ch, Solid(Hex(0x8a5a48)), 2, 0.5f, 0);
    }
    // Returns the roof height. The callers in this file ignore it.
    return roofH;
}

// --- the image table --------------------------------------------------------

struct Builder {
    // The image entries, in the order they are added. AllImages returns this vector.
    std::vector<ImageDef> defs;
    // w and h are one cel's size. The sheet is cols cels wide and always one row high, because Add
    // passes 1 for the row count.
    void Add(const std::string& id, const std::string& group, const std::string& path, int w, int h,
        std::function<void(Canvas&)> paint, int cols = 1, const std::string& anim = "", int delay = 0)
    {
        defs.push_back({id, group, path, w, h, cols, 1, anim, delay, std::move(paint)});
    }
};

// Turns the ids into file names. Each char goes through unsigned char so that bytes above 127 are
// not passed to tolower as negative values.
std::string Lower(std::string s)
{
    for (char& ch : s)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Adds the interface pictures: board, field, bonus desk, menus, windows, buttons, icons and
// effects. Paint functions run later, when PaintImage is called, so every paint lambda captures
// its parameters by value. Only the helper lambdas used inside this call capture by reference.
void AddUi(Builder& b)
{
    // Puts each picture at images/ui/<lower-case id>.png, in group Common unless a group is given.
    auto ui = [&](const std::string& id, int w, int h, std::function<void(Canvas&)> p, const std::string& group = "Common") {
        b.Add(id, group, "images/ui/" + Lower(id) + ".png", w, h, std::move(p));
    };
    // Adds two pictures, id and id_DOWN. The optional icon is drawn over the button and receives
    // the pressed flag.
    auto button = [&](const std::string& id, int w, int h, RGBA col, std::function<void(Canvas&, bool)> icon = {}) {
        for (bool down : {false, true})
            ui(id + (down ? "_DOWN" : ""), w, h, [=](Canvas& c) {
                Button(c, 0, 0, float(w), float(h), col, down);
                if (icon)
                    icon(c, down);
            });
    };

    // A 128 × 600 strip of teal noise with a slow sine band and six dim stars 100 px apart, in the
    // General group.
    ui("IMAGE_WIDESCREEN_PANEL", 128, 600, [](Canvas& c) {
        for (int y = 0; y < c.H(); ++y)
            for (int x = 0; x < c.W(); ++x) {
                float n = Fbm(11, float(x) / 50.f, float(y) / 9.f, 4);
                c.At(x, y) = Mix(kTealDeep, kTeal, n * 0.7f + 0.15f * std::sin(float(y) / 31.f));
            }
        for (int i = 0; i < 6; ++i)
            c.Fill(Star(64, 50 + float(i) * 100, 10, 4, 4), Solid(Shade(kGold, 0.7f)), 0.6f);
        c.Opaque();
    }, "General");
    // The arrow's tip is at (1.5, 1.5), in the picture's top-left corner. It gets a dark outline
    // under a gold bevel.
    ui("CURSOR_POINTER", 32, 32, [](Canvas& c) {
        Sdf a = Polygon({{1.5f, 1.5f}, {1.5f, 24}, {7.5f, 18.5f}, {12, 28}, {16, 26}, {11.5f, 17}, {19.5f, 17}});
        c.Shadow(a, 2, 2, 3, 0.5f);
        c.Fill(Outline(a, 1.2f), Solid(kWoodDark));
        c.Bevel(a, LinearY(kGoldLight, kGold, 0, 28), 3, 0.6f, 0.2f);
    });
    // Board and field.
    ui("IMAGE_BOARD_CELLS", 450, 450, [](Canvas& c) {
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 10; ++i) {
                float x = float(i) * 45, y = float(j) * 45;
                Sdf t = RoundRect(x + 2, y + 2, 41, 41, 5);
                c.Bevel(t, [=](float px, float py) {
                    // Each tile seeds its noise from its own (i, j), so no two tiles have the same
                    // grain.
                    float n = Fbm(uint32_t(i * 10 + j), px / 9.f, py / 9.f, 3);
                    return Mix(Hex(0xf4ecd8), Hex(0xc9bca0), n);
                }, 5, 0.6f, 0.1f);
                // Cracks so the player sees the tile can break.
                float s = Hash(5, i, j) * 6;
                c.Fill(Segment(x + 12 + s, y + 8, x + 22, y + 24, 0.6f), Solid(Hex(0x8a7c64)), 0.8f);
                c.Fill(Segment(x + 22, y + 24, x + 34 - s, y + 30, 0.6f), Solid(Hex(0x8a7c64)), 0.8f);
            }
    });
    // A 5 px rim around 10 × 10 squares of 45 px: 5 + 450 + 5 = 460. Centred at (400, 265) in the
    // game scene, its squares start at (175, 40), where the tiles and bricks are placed.
    ui("IMAGE_BOARD_BACKGROUND", 460, 460, [](Canvas& c) {
        Panel(c, 0, 0, 460, 460, 14, kSlate, kGoldDark, 5);
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 10; ++i)
                c.Fill(RoundRect(5 + float(i) * 45 + 1.5f, 5 + float(j) * 45 + 1.5f, 42, 42, 4),
                    Solid((i + j) % 2 ? Hex(0x29444a, 0.85f) : Hex(0x223a40, 0.85f)));
    });
    ui("IMAGE_FIELD_BLACKBOARD", 450, 450, [](Canvas& c) {
        for (int y = 0; y < 450; ++y)
            for (int x = 0; x < 450; ++x) {
                float n = Fbm(21, float(x) / 40.f, float(y) / 40.f, 4);
                c.At(x, y) = Mix(Hex(0x1a2a26), Hex(0x2a3e38), n);
            }
        c.Fill(Outline(RoundRect(6, 6, 438, 438, 6), 3), Solid(kWood));
        for (int i = 0; i < 14; ++i)
            c.Fill(Segment(30 + Hash(3, i, 0) * 380, 30 + Hash(3, i, 1) * 380, 60 + Hash(3, i, 2) * 360, 40 + Hash(3, i, 3) * 380, 0.7f),
                Solid({1, 1, 1, 0.05f}));
        c.Opaque();
    });
    // Hard-edged on purpose (alpha only 0 or 255): it is tinted into a veil.
    ui("IMAGE_BOARD_CELL_RECT", 45, 45, [](Canvas& c) {
        // Leaves a 1 px transparent border and fills the 43 × 43 inside with opaque white.
        for (int y = 1; y < 44; ++y)
            for (int x = 1; x < 44; ++x)
                c.At(x, y) = kWhite;
    });
    ui("IMAGE_BOARD_CELL_HILIGHT", 45, 45, [](Canvas& c) {
        c.Fill(RoundRect(0, 0, 45, 45, 6), Radial(Hex(0xfff0a0, 0.9f), Hex(0x804000, 0.3f), 22.5f, 22.5f, 30));
        c.Opaque();
    });
    ui("IMAGE_BOARD_CELL_HILIGHTWAY", 45, 45, [](Canvas& c) {
        c.Glow(RoundRect(10, 10, 25, 25, 8), Hex(0x80e0ff), 10, 0.9f);
        c.Opaque();
    });
    ui("IMAGE_BOARD_WAY_BORDER", 6, 45, [](Canvas& c) {
        c.Bevel(RoundRect(0.5f, 0, 5, 45, 2.5f), Solid(kGold), 2, 0.6f, 0);
    });
    // Eight long rays, an eighth of a turn apart round the centre, added over each other, with a
    // round glow in the middle.
    ui("IMAGE_GFX_KEYHOLE_GLOW", 128, 128, [](Canvas& c) {
        for (int k = 0; k < 8; ++k) {
            float a = float(k) * kPi / 4;
            c.FillAdd(Transformed(Ellipse(64, 34, 5, 30), 64, 64, a, 1), Solid(Hex(0xffd060, 0.35f)));
        }
        c.Glow(Circle(64, 64, 8), Hex(0xffe090), 50, 0.8f);
        c.Opaque();
    });
    // A 20 px frame round a 450 px window: the outer rectangle is at (97, 20) and the window at
    // (117, 40). At the game scene's position (58, 0), the window opens at (175, 40), over the
    // board's squares.
    ui("IMAGE_FIELD_FRAME", 684, 530, [](Canvas& c) {
        Sdf outer = RoundRect(97, 20, 490, 490, 22), window = RoundRect(117, 40, 450, 450, 6);
        Sdf frame = Subtract(outer, window);
        c.Shadow(outer, 3, 5, 10, 0.5f);
        c.Bevel(frame, [](float x, float y) {
            float n = Fbm(31, x / 80.f, y / 6.f, 3);
            return Mix(kWoodLight, kWood, n);
        }, 8, 0.7f, 0);
        c.Fill(Outline(window, 2), Solid(kGoldDark));
        c.Fill(Outline(RoundRect(101, 24, 482, 482, 19), 1.2f), Solid(kGold), 0.9f);
        for (float x : {107.f, 577.f})
            for (float y : {30.f, 500.f})
                c.Bevel(Circle(x, y, 6), Solid(kGold), 3, 0.7f, 0.3f);
        // Reed tufts on either side, growing from behind the desk: the frame
        // stands at the screen's top and is drawn over the desk, so they end
        // at the desk's top edge.
        const float foot = 600 - kDeskHeight + kDeskBodyTop;
        // Eight reeds gather round x 60 and eight round x 624, each shifted by up to ±25 px. Their
        // tops are at y 370 to 430.
        for (int i = 0; i < 16; ++i) {
            float side = i < 8 ? 60 : 624, x = side + (Hash(9, i, 0) - 0.5f) * 50;
            Sdf reed = Segment(x, foot + 4, x + (Hash(9, i, 1) - 0.5f) * 30, 370 + Hash(9, i, 2) * 60, 2);
            // The half-plane y - foot is negative only above the foot, so each reed is cut off at
            // the desk's top edge, 485.
            c.Fill(Intersect(reed, [=](float, float y) { return y - foot; }), Solid(Shade(kMoss, 0.8f + Hash(9, i, 3) * 0.4f)));
        }
    });
    // Five gold studs spaced 40 px apart, from x 60 to 220, along the middle of the panel.
    ui("IMAGE_FIELD_NO_TIME_PANEL", 280, 36, [](Canvas& c) {
        Panel(c, 0, 0, 280, 36, 14, kTeal);
        for (int i = 0; i < 5; ++i)
            c.Bevel(Circle(60 + float(i) * 40, 18, 4), Solid(kGold), 2, 0.6f, 0.2f);
    });
    ui("IMAGE_FIELD_TIMER_PROGRESS", 250, 14, [](Canvas& c) {
        c.Bevel(RoundRect(0, 0, 250, 14, 7), LinearY(Hex(0xb0f070), Hex(0x3a8a2a), 0, 14), 4, 0.6f, 0.45f);
    });
    ui("IMAGE_FIELD_SCORE_PANEL", 120, 130, [](Canvas& c) { Panel(c, 2, 6, 116, 122, 16, kTeal); });
    // Writes IMAGE_FIELD_ARROW_<dir>, its _DOWN state, and the same pair for ARROW2. The pressed
    // state has a darker gradient top and a sunk bevel.
    for (const char* dir : {"LEFT", "RIGHT"}) {
        bool right = std::string(dir) == "RIGHT";
        for (bool down : {false, true}) {
            std::string suffix = std::string(dir) + (down ? "_DOWN" : "");
            ui("IMAGE_FIELD_ARROW_" + suffix, 64, 38, [=](Canvas& c) {
                // A curved turn arrow.
                Sdf arc = Subtract(Intersect(Circle(32, 40, 26), [](float, float y) { return y - 30; }), Circle(32, 40, 16));
                Sdf head = right ? Polygon({{50, 20}, {63, 33}, {44, 36}}) : Polygon({{14, 20}, {1, 33}, {20, 36}});
                Sdf s = Union(arc, head);
                c.Shadow(s, 1, 2, 3, 0.5f);
                c.Bevel(s, LinearY(down ? kGold : kGoldLight, kGoldDark, 0, 38), 3, down ? -0.3f : 0.6f, 0.3f);
            });
            ui("IMAGE_FIELD_ARROW2_" + suffix, 40, 36, [=](Canvas& c) {
                Sdf a = ArrowRight(3, 5, 34, 26);
                // The straight arrow points right by itself. The left version is its mirror in the
                // 40 px picture.
                Sdf s = right ? a : Mirror(a, 40);
                c.Shadow(s, 1, 2, 3, 0.5f);
                c.Bevel(s, LinearY(down ? kGold : kGoldLight, kGoldDark, 0, 36), 3, down ? -0.3f : 0.6f, 0.3f);
            });
        }
    }
    struct Mode { const char* name; int w; int motif; };
    // Each of the three modes gets three pictures: v 0 is the plain button, v 1 the _DOWN pressed
    // state, and v 2 the _B highlight.
    for (Mode m : {Mode {"GROUP", 66, 0}, Mode {"CHAIN", 96, 1}, Mode {"SWAP", 90, 2}}) {
        for (int v = 0; v < 3; ++v) {
            std::string id = std::string("IMAGE_FIELD_BUTTON_") + m.name + (v == 1 ? "_DOWN" : v == 2 ? "_B" : "");
            int w = m.w;
            int motif = m.motif;
            ui(id, w, 38, [=](Canvas& c) {
                // The highlight is drawn over the button: a lighter plate with
                // a glowing rim, carrying the same icon.
                Button(c, 0, 0, float(w), 38, v == 2 ? kTealLight : kTeal, v == 1);
                // The highlight plate is lighter teal with a gold glowing outline 5 px inside its
                // edge.
                if (v == 2)
                    c.Glow(Outline(RoundRect(5, 5, float(w) - 10, 28, 11), 1), Hex(0xffe070), 4, 0.9f);
                float cx = float(w) / 2;
                // Motif 0 is three bricks in a cluster, motif 1 four bricks strung on a line, and
                // motif 2 two bricks under a swap arc.
                if (motif == 0) {
                    for (int i = 0; i < 3; ++i)
                        c.Bevel(Circle(cx - 10 + float(i % 2) * 20 - (i == 2 ? 10 : 0), i == 2 ? 24 : 15, 6), Solid(BrickColour(0)), 2, 0.6f, 0.3f);
                } else if (motif == 1) {
                    c.Fill(Segment(cx - 28, 19, cx + 28, 19, 2), Solid(kGoldLight));
                    for (int i = 0; i < 4; ++i)
                        c.Bevel(Circle(cx - 27 + float(i) * 18, 19, 6), Solid(BrickColour(8)), 2, 0.6f, 0.3f);
                } else {
                    c.Bevel(Circle(cx - 14, 19, 7), Solid(BrickColour(9)), 2, 0.6f, 0.3f);
                    c.Bevel(Circle(cx + 14, 19, 7), Solid(BrickColour(3)), 2, 0.6f, 0.3f);
                    c.Fill(Outline(Intersect(Circle(cx, 24, 11), [](float, float y) { return y - 16; }), 1.2f), Solid(kGoldLight));
                }
            });
        }
    }
    // Bonus panel.
    ui("IMAGE_BONUS_BACKGROUND", 800, kDeskHeight, [](Canvas& c) {
        // The desk's body runs from y 30 and is 140 tall, so it reaches below the 145 px picture
        // and only its top corners are rounded. The raised middle spans x 150 to 650 and starts at
        // the top.
        Sdf body = Union(RoundRect(0, kDeskBodyTop, 800, 140, 24), RoundRect(150, 0, 500, 100, 40));
        // The wood darkens toward the bottom, up to 0.8 of the way to the dark wood, with grain
        // noise of ±0.2.
        c.Bevel(body, [](float x, float y) { return Mix(kWoodLight, kWoodDark, Clamp01(y / 145) * 0.8f + (Fbm(41, x / 90, y / 5, 3) - 0.5f) * 0.4f); }, 8, 0.6f, 0.05f);
        // One gold line following the whole outline, a little inside it.
        c.Fill([=](float x, float y) { return std::abs(body(x, y) + 4) - 0.75f; }, Solid(kGold), 0.8f);
    });
    // The sockets: each picture reaches from its corner in the slot table
    // down to the panel's bottom edge, and its ring stands where the slot
    // draws its icon: in the middle of the click area (which the picture's
    // size places), shifted by the icon offset. The bars and the closed gate
    // end inside the panel too.
    for (int i = 0; i < bonusslots::kSlotCount; ++i) {
        const bonusslots::SlotRow& row = bonusslots::kRows[i];
        // Each socket picture is 56 px wide and reaches from the slot's y to the desk's bottom. A
        // slot at y 40 gets a 105 px tall picture.
        const int w = kSocketWidth, h = kDeskHeight - row.y;
        // Subtracting row.x turns the click area's screen corner into the picture's own x. The
        // icon's middle and offset are added on top, which puts the ring where the slot draws its
        // icon.
        const float cx = float(bonusslots::ClickCorner(row.x, row.widgetOffsetX, w) - row.x + kBonusIconMiddle + row.iconOffsetX);
        const float cy = float(bonusslots::ClickCorner(row.y, row.widgetOffsetY, h) - row.y + kBonusIconMiddle + row.iconOffsetY);
        ui(row.slotImage, w, h, [=](Canvas& c) {
            c.Shadow(Circle(cx, cy, kSocketRadius), 0.5f, 1, 1.5f, 0.5f);
            c.Bevel(Circle(cx, cy, kSocketRadius), LinearY(kGold, kGoldDark, cy - kSocketRadius, cy + kSocketRadius), 3, 0.7f, 0);
            c.Bevel(Circle(cx, cy, kSocketRadius - 3.5f), Radial(kTealDeep, kTeal, cx - 3, cy - 3, kSocketRadius), 4, -0.6f, 0);
        });
        // The slot index picks a brick colour from a five-entry table, so this assumes at most
        // five slots.
        RGBA col = BrickColour(std::array<int, 5> {0, 3, 8, 6, 7}[size_t(i)]);
        ui(row.barImage, 10, kBarHeight, [=](Canvas& c) {
            c.Bevel(RoundRect(0, 0, 10, kBarHeight, 4), LinearY(Shade(col, 1.3f), Shade(col, 0.7f), 0, kBarHeight), 3, 0.6f, 0.3f);
        });
        ui(row.barBackImage, 10, kBarHeight, [](Canvas& c) {
            c.Bevel(RoundRect(0, 0, 10, kBarHeight, 4), Solid(kTealDeep), 3, -0.6f, 0);
        });
    }
    // A 50 px soft gold glow round a 13 px disc.
    ui("IMAGE_BONUS_SLOT_GLOW", 50, 50, [](Canvas& c) { c.Glow(Circle(25, 25, 13), Hex(0xffd870), 12, 1); c.Opaque(); });
    // Two wooden half discs that close over the socket: the gate's cel is
    // centred in the click area 1 to 3 px below the icon, so the doors' disc
    // stands 2 px above the cel's middle and ends 8 px above its bottom,
    // inside the panel; each door slides out sideways, cut at the cel's edge.
    b.Add("IMAGE_BONUS_GATE_ANIM", "Common", "images/ui/image_bonus_gate_anim.png", 50, 50, [](Canvas& c) {
        // Six 50 px cels in one row, so y is always 0 and ignored.
        ForCels(c, 50, 50, [&](float x, float, int k, int n) {
            // Cel 0 is closed (open = 0) and cel 5 fully open (open = 1). This assumes at least
            // two cels.
            const float open = float(k) / float(n - 1); // cel 0 closed
            // The doors' disc is 1 px wider than the socket ring so it hides the ring's rim.
            const float r = kSocketRadius + 1, mid = x + 25, top = 23;
            for (int side = 0; side < 2; ++side) {
                // Each door's straight edge starts at the middle and moves out by up to 1.1 r,
                // about 19.8 px when fully open. The left door moves left (dir -1) and the right
                // door right.
                const float dir = side ? 1.f : -1.f, edge = mid + dir * open * r * 1.1f;
                // For dir -1 the half-plane keeps x ≤ edge, and for dir +1 it keeps x ≥ edge. Each
                // door is therefore the outer half of a disc centred on its own edge, and both
                // halves meet at the middle when closed.
                Sdf door = Intersect(Circle(edge, top, r), [=](float px, float) { return dir * (edge - px); });
                // Cuts each door at its side of the cel, so a sliding door never draws into the
                // neighbouring cel of the sheet.
                door = Intersect(door, [=](float px, float) { return side ? px - (x + 50) : x - px; });
                // Darker plank lines every 6 px of x, measured in sheet coordinates.
                c.Bevel(door, [](float px, float) { return std::fmod(px, 6.f) < 1.f ? Shade(kWood, 0.7f) : kWood; }, 2, 0.6f, 0);
                // A gold knob 0.45 r inside each door's straight edge moves with the door.
                c.Bevel(Circle(edge + dir * r * 0.45f, top, 2.5f), Solid(kGold), 1.5f, 0.6f, 0);
            }
        });
    }, 6);
    button("IMAGE_BONUS_BUTTON_MENU", 90, 70, kTeal, [](Canvas& c, bool) {
        for (int i = 0; i < 3; ++i)
            c.Bevel(RoundRect(28, 22 + float(i) * 10, 34, 5, 2.5f), Solid(kGoldLight), 2, 0.6f, 0);
    });
    button("IMAGE_BONUS_BUTTON_TOWN", 100, 75, kMoss, [](Canvas& c, bool) {
        House(c, 3, 30, 14, 40, 48);
    });
    // The offer panel stands with its right edge at 795: 150 wide, it keeps
    // clear of the board's frame, which ends at x 645.
    ui("IMAGE_UI_EXTRA_PANEL", 150, 125, [](Canvas& c) { Panel(c, 0, 0, 150, 125, 16, kTeal); });
    ui("IMAGE_UI_EXTRA_PANEL_PROGRESS", 96, 10, [](Canvas& c) {
        c.Bevel(RoundRect(0, 0, 96, 10, 5), Solid(kTealDeep), 3, -0.6f, 0);
        c.Fill(Outline(RoundRect(0.5f, 0.5f, 95, 9, 4.5f), 0.6f), Solid(kGoldDark));
    });
    ui("IMAGE_UI_EXTRA_PANEL_PROGRESS_FILL", 96, 10, [](Canvas& c) {
        c.Bevel(RoundRect(1, 1, 94, 8, 4), LinearY(Hex(0xfff09a), Hex(0xd08a20), 1, 9), 3, 0.6f, 0.4f);
    });
    // Effects.
    ui("IMAGE_GFX_SMALL_SHART_DOT", 8, 8, [](Canvas& c) { c.Glow(Circle(4, 4, 1.5f), kWhite, 3, 1); });
    // Two 128 × 24 stream textures. Stream 1 mixes blue into light blue with noise, and stream 2
    // is a lighter band without noise in its colour.
    for (int k = 1; k <= 2; ++k)
        ui("IMAGE_GFX_FLUID" + std::to_string(k), 128, 24, [=](Canvas& c) {
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 128; ++x) {
                    // t is about 0.96 on the middle rows (11 and 12) and falls to about 0.04 at
                    // rows 0 and 23, giving a soft-edged band.
                    float t = 1 - std::abs(float(y) - 11.5f) / 12;
                    float n = ValueNoise(uint32_t(50 + k), float(x) / 12, float(y) / 5) * 0.5f + 0.5f;
                    RGBA col = k == 1 ? Mix(Hex(0x2060ff), Hex(0xa0e0ff), t * n) : Mix(Hex(0x60c0ff), kWhite, t);
                    // Alpha follows t², times the noise. Stream 1 is boosted by 1.2 and clamped,
                    // so its core is fully opaque.
                    col.a = Clamp01(t * t * (k == 1 ? 1.2f : 1) * n);
                    c.At(x, y) = col;
                }
        });
    // The stream and the lightning are drawn additively, but through textured
    // triangles and transforms that blend normally: they glow over transparency.
    ui("IMAGE_GFX_FLUID_DOT", 24, 24, [](Canvas& c) { c.Glow(Circle(12, 12, 3), Hex(0xb0e8ff), 9, 1); });
    ui("IMAGE_GFX_LIGHTNING_LINE", 64, 32, [](Canvas& c) { c.Glow(Segment(4, 16, 60, 16, 1), Hex(0xa0c8ff), 14, 1); });
    // The end pieces are stretched to 4.5 times their length: a short bright core.
    ui("IMAGE_GFX_LIGHTNING_LINE_CENTER", 64, 32, [](Canvas& c) { c.Glow(Segment(23, 16, 41, 16, 2), Hex(0xe0f0ff), 8, 1); });
    // Eight 16 × 32 cels, each a four-segment bolt from the cel's top middle down to its bottom
    // middle.
    b.Add("IMAGE_GFX_LIGHTNING_ANIMATION", "Common", "images/fx/image_gfx_lightning_animation.png", 16, 32, [](Canvas& c) {
        ForCels(c, 16, 32, [&](float x, float, int k, int) {
            float px = x + 8, py = 0;
            // The joints are 8 px apart in height and each is shifted sideways by up to ±4.5 px,
            // picked by the cel and joint index.
            for (int s = 1; s <= 4; ++s) {
                float nx = x + 8 + (Hash(60, k, s) - 0.5f) * 9, ny = float(s) * 8;
                // The last joint goes back to the middle column, so every cel ends where the next
                // starts.
                if (s == 4)
                    nx = x + 8;
                c.Glow(Segment(px, py, nx, ny, 0.6f), Hex(0xc0e0ff), 3, 1);
                px = nx;
                py = ny;
            }
        });
    }, 8);
    ui("IMAGE_GFX_SCORE_LINE", 200, 8, [](Canvas& c) {
        c.Bevel(RoundRect(0, 1, 200, 6, 3), [](float x, float) { return Mix(kGoldLight, kGold, x / 200); }, 2, 0.6f, 0.3f);
    });
    // Menus and panels.
    ui("UI_MAIN_BACKGROUND", 800, 140, [](Canvas& c) {
        // The name plate is centred on the greeting the panel writes with
        // its baseline at y 110.
        Sdf body = Union(RoundRect(0, 40, 800, 120, 20), RoundRect(250, 24, 300, 120, 36));
        // The shadow is moved 2 px upward, so it falls over the scene above the panel.
        c.Shadow(body, 0, -2, 8, 0.5f);
        c.Bevel(body, [](float x, float y) { return Mix(kWoodLight, kWoodDark, Clamp01(y / 140) * 0.7f + (Fbm(43, x / 90, y / 5, 3) - 0.5f) * 0.4f); }, 8, 0.6f, 0.05f);
        // The name plate's gold outline is centred at x 400, y 102, with a sunk teal plate inside
        // it.
        c.Fill(Outline(RoundRect(258, 72, 284, 60, 26), 1.5f), Solid(kGold));
        c.Bevel(RoundRect(266, 80, 268, 44, 20), LinearY(kTeal, kTealDeep, 80, 124), 4, -0.5f, 0);
    });
    button("UI_MAIN_BUTTON_GREEN", 96, 90, kGreenBtn, [](Canvas& c, bool) {
        c.Bevel(Polygon({{38, 26}, {38, 64}, {68, 45}}), Solid(kGoldLight), 3, 0.6f, 0.2f);
    });
    button("UI_MAIN_BUTTON_RED", 116, 90, kRedBtn, [](Canvas& c, bool) {
        c.Bevel(Union(Segment(44, 31, 72, 59, 4), Segment(72, 31, 44, 59, 4)), Solid(kGoldLight), 3, 0.6f, 0.2f);
    });
    button("UI_MAIN_BUTTON_LEFT", 160, 40, kTeal);
    button("UI_MAIN_BUTTON_RIGHT", 160, 40, kTeal);
    ui("IMAGE_UI_UPGRADE_PANEL_BACKGROUND", 800, 115, [](Canvas& c) {
        // A 130 px tall body in a 115 px picture is clipped at the bottom, so only the top corners
        // are rounded.
        c.Bevel(RoundRect(0, 0, 800, 130, 16), [](float x, float y) { return Mix(kWoodLight, kWoodDark, Clamp01(y / 115) * 0.7f + (Fbm(45, x / 90, y / 5, 3) - 0.5f) * 0.4f); }, 6, 0.6f, 0.05f);
        // Four sunk 100 × 75 wells, the same size as the slot highlight picture below.
        for (float x : {1.f, 178.f, 355.f, 534.f})
            c.Bevel(RoundRect(x, 2, 100, 75, 6), LinearY(kTeal, kTealDeep, 2, 77), 4, -0.6f, 0);
    });
    button("IMAGE_UI_UPGRADE_PANEL_BUTTON_BLUE", 76, 34, kBlueBtn);
    // The red and grey upgrade buttons have only an up state, with no _DOWN picture.
    ui("IMAGE_UI_UPGRADE_PANEL_BUTTON_RED", 76, 34, [](Canvas& c) { Button(c, 0, 0, 76, 34, kRedBtn, false); });
    ui("IMAGE_UI_UPGRADE_PANEL_BUTTON_GREY", 76, 34, [](Canvas& c) { Button(c, 0, 0, 76, 34, kGreyBtn, false); });
    button("IMAGE_UI_UPGRADE_PANEL_BUTTON_NEXT", 80, 40, kGreenBtn, [](Canvas& c, bool) {
        c.Bevel(ArrowRight(24, 10, 34, 20), Solid(kGoldLight), 2, 0.6f, 0.2f);
    });
    ui("IMAGE_UI_UPGRADE_PANEL_SCORE_PANEL", 100, 45, [](Canvas& c) { Panel(c, 0, 0, 100, 45, 12, kTeal); });
    ui("IMAGE_UI_UPGRADE_PANEL_SLOT_HILIGHT", 100, 75, [](Canvas& c) {
        c.Glow(Outline(RoundRect(6, 6, 88, 63, 6), 1), Hex(0xffe080), 6, 1);
        c.Opaque();
    });
    // `rule`: the height of a gold rule under the caption, or 0; it keeps
    // below the caption's letters and their shadow. `top`: where
    // the paper starts; a window whose caption stands near its top edge
    // gets a wooden header band to carry it.
    auto window = [&](const std::string& id, int w, int h, int rule, int top = 16) {
        ui(id, w, h, [=](Canvas& c) {
            float fw = float(w), fh = float(h), ft = float(top);
            Sdf outer = RoundRect(4, 4, fw - 8, fh - 8, 22);
            c.Shadow(outer, 3, 5, 8, 0.55f);
            c.Bevel(outer, [](float x, float y) { return Mix(kWoodLight, kWoodDark, Fbm(47, x / 70, y / 6, 3) * 0.8f); }, 6, 0.7f, 0);
            // The paper keeps 16 px of wood on the left, right and bottom. At the top it starts at
            // `top`, so the SMALL window's top 46 px stay wood and form the header band.
            Sdf paper = RoundRect(16, ft, fw - 32, fh - 16 - ft, 12);
            c.Fill(Offset(paper, -1, -1), Solid({0, 0, 0, 0.4f}));
            c.Bevel(paper, [=](float x, float y) {
                float n = Fbm(48, x / 60, y / 60, 4);
                // The paper's distance is negative inside. edge is 1 at the paper's border and 0
                // from 24 px in, so the darkening fades out over the outer 24 px.
                float edge = Clamp01(1 + paper(x, y) / 24);
                return Mix(Mix(kPaper, kPaperDark, n * 0.6f), Shade(kPaperDark, 0.8f), edge * 0.5f);
            }, 4, -0.3f, 0);
            c.Fill(Outline(RoundRect(10, 10, fw - 20, fh - 20, 16), 1), Solid(kGold), 0.9f);
            if (rule > 0) {
                // The rule reaches 30 % of the width to each side of the centre. At 500 px wide
                // that runs from x 100 to 400, with the studs at both ends.
                float ry = float(rule), cx = fw / 2;
                c.Fill(Segment(cx - fw * 0.3f, ry, cx + fw * 0.3f, ry, 0.7f), LinearY(kGoldDark, kGoldDark, 0, 1), 0.8f);
                c.Bevel(Polygon({{cx, ry - 5}, {cx + 8, ry}, {cx, ry + 5}, {cx - 8, ry}}), Solid(kGold), 2, 0.6f, 0.3f);
                for (float side : {-1.f, 1.f})
                    c.Bevel(Circle(cx + side * fw * 0.3f, ry, 2.5f), Solid(kGold), 1.5f, 0.6f, 0.2f);
            }
        });
    };
    // Captions: FONT_CAPTION's cell from y 45, letters down to y 81 with
    // their shadow; the windows' first controls start at y 121.
    window("IMAGE_UI_WINDOW", 500, 520, 92);
    // Confirm and message captions stand on y 10 + ascent; the building
    // panel's title on y 40.
    window("IMAGE_UI_WINDOW_SMALL", 420, 240, 0, 46);
    // The hint and help windows have no rule and the default 16 px paper top.
    window("IMAGE_UI_WINDOW_HINT", 300, 225, 0);
    window("IMAGE_UI_WINDOW_HELP", 750, 560, 0);
    // The hint's arrow: its tip (toward +x) stands 10 px off the target and
    // the bubble's centre about 1.4 arrow lengths away, so a 190 px arrow
    // keeps the bubble's edge 70 to 130 px from the target, and the bubble,
    // drawn after the arrow, covers the far end of the long shaft.
    ui("IMAGE_UI_WINDOW_HINT_ARROW", 190, 32, [](Canvas& c) {
        // The shaft is 10 px thick (y 11 to 21) and the head runs from x 150 to its tip at x 188,
        // 2 px short of the picture's right edge.
        Sdf a = Polygon({{2, 11}, {150, 11}, {150, 3}, {188, 16}, {150, 29}, {150, 21}, {2, 21}});
        c.Shadow(a, 1, 2, 3, 0.5f);
        c.Bevel(a, LinearY(kGoldLight, kGoldDark, 3, 29), 3, 0.6f, 0.3f);
    });
    button("IMAGE_UI_BUTTON", 170, 40, kTeal);
    // A lit-centre mask the size of IMAGE_UI_BUTTON: white in the middle, dark grey at the edges.
    ui("IMAGE_UI_BUTTON_MASK", 170, 40, [](Canvas& c) { c.Fill(RoundRect(4, 4, 162, 32, 14), Radial(kWhite, Hex(0x404040), 85, 20, 90)); c.Opaque(); });
    button("IMAGE_UI_BUTTON_SMALL", 120, 36, kTeal);
    button("IMAGE_UI_BUTTON_PANEL", 210, 44, kMoss);
    button("IMAGE_UI_BUTTON_HELP_LEFT", 72, 40, kTeal, [](Canvas& c, bool) { c.Bevel(Mirror(ArrowRight(22, 12, 28, 16), 72), Solid(kGoldLight), 2, 0.6f, 0); });
    button("IMAGE_UI_BUTTON_HELP_RIGHT", 72, 40, kTeal, [](Canvas& c, bool) { c.Bevel(ArrowRight(22, 12, 28, 16), Solid(kGoldLight), 2, 0.6f, 0); });
    button("IMAGE_UI_BUTTON_HELP_CLOSE", 72, 40, kRedBtn, [](Canvas& c, bool) {
        c.Bevel(Union(Segment(28, 13, 44, 27, 2.5f), Segment(44, 13, 28, 27, 2.5f)), Solid(kGoldLight), 2, 0.6f, 0);
    });
    button("IMAGE_UI_BUTTON_GREEN", 90, 56, kGreenBtn, [](Canvas& c, bool) {
        c.Bevel(Union(Segment(45, 17, 45, 39, 3), Segment(34, 28, 56, 28, 3)), Solid(kGoldLight), 2, 0.6f, 0);
    });
    button("IMAGE_UI_BUTTON_RED", 90, 56, kRedBtn, [](Canvas& c, bool) {
        c.Bevel(Union(Segment(36, 19, 54, 37, 3), Segment(54, 19, 36, 37, 3)), Solid(kGoldLight), 2, 0.6f, 0);
    });
    ui("IMAGE_UI_PROFILE_SLOT", 280, 56, [](Canvas& c) { Panel(c, 1, 1, 278, 54, 12, kTeal, kGoldDark, 3); });
    ui("IMAGE_UI_PROFILE_ARROW", 40, 30, [](Canvas& c) {
        Sdf a = ArrowRight(2, 2, 36, 26);
        c.Shadow(a, 1, 2, 3, 0.5f);
        c.Bevel(a, LinearY(kGoldLight, kGoldDark, 0, 30), 3, 0.6f, 0.3f);
    });
    // The box stands in the lower part of its picture, level with its
    // label, whose baseline is the picture's top + 28: a column of boxes
    // starts 10 px above the bottom of the slider over it.
    for (bool checked : {false, true})
        ui(checked ? "IMAGE_UI_CHECKBOX_CHECKED" : "IMAGE_UI_CHECKBOX", 32, 32, [=](Canvas& c) {
            // The box fills x 5 to 23 and y 13 to 31 of the 32 px picture, so it sits low and to
            // the left, level with the label as described above.
            c.Shadow(RoundRect(5, 13, 18, 18, 5), 1, 1, 1.5f, 0.4f);
            c.Bevel(RoundRect(5, 13, 18, 18, 5), LinearY(kGoldLight, kGoldDark, 13, 31), 2.5f, 0.6f, 0);
            c.Bevel(RoundRect(8, 16, 12, 12, 3), Solid(kTealDeep), 2, -0.6f, 0);
            if (checked) {
                Sdf tick = Union(Segment(9, 21, 13, 26, 2), Segment(13, 26, 22, 15, 2));
                c.Shadow(tick, 1, 1, 1.5f, 0.5f);
                c.Bevel(tick, Solid(Hex(0x9ae060)), 2, 0.6f, 0.3f);
            }
        });
    ui("IMAGE_UI_SLIDER_TRACK", 260, 20, [](Canvas& c) {
        c.Bevel(RoundRect(0, 4, 260, 12, 6), LinearY(kGoldLight, kGoldDark, 4, 16), 2, 0.6f, 0);
        c.Bevel(RoundRect(3, 7, 254, 6, 3), Solid(kTealDeep), 2, -0.6f, 0);
    });
    ui("IMAGE_UI_SLIDER_THUMB", 20, 28, [](Canvas& c) {
        c.Shadow(RoundRect(2, 1, 16, 26, 6), 1, 2, 3, 0.5f);
        c.Bevel(RoundRect(2, 1, 16, 26, 6), LinearY(kGoldLight, kGoldDark, 1, 27), 4, 0.6f, 0.3f);
    });
    // Square icon pictures. The paint function receives the side as a float, for the shapes that
    // scale with it.
    auto icon = [&](const std::string& id, int s, std::function<void(Canvas&, float)> p) {
        ui(id, s, s, [=](Canvas& c) { p(c, float(s)); });
    };
    // Three 24 px brick cels overlap in a 40 px icon, each with its sparkle at a different phase.
    icon("IMAGE_UI_ICON_BRICKS", 40, [](Canvas& c, float) {
        PaintBrick(c, 0, 2, 10, 24, 0.1f);
        PaintBrick(c, 8, 14, 10, 24, 0.4f);
        PaintBrick(c, 9, 8, 0, 24, 0.7f);
    });
    icon("IMAGE_UI_ICON_BONUS", 40, [](Canvas& c, float) {
        Sdf s = Star(20, 21, 18, 8, 5);
        c.Shadow(s, 1, 2, 3, 0.5f);
        c.Bevel(s, LinearY(kGoldLight, kGold, 2, 38), 4, 0.6f, 0.3f);
    });
    icon("IMAGE_UI_ICON_COMBO", 40, [](Canvas& c, float) {
        Sdf s = Polygon({{22, 2}, {8, 22}, {18, 22}, {14, 38}, {32, 14}, {21, 14}, {27, 2}});
        c.Shadow(s, 1, 2, 3, 0.5f);
        c.Bevel(s, LinearY(Hex(0xfff6a0), Hex(0xf08a20), 2, 38), 3, 0.6f, 0.3f);
    });
    icon("IMAGE_UI_ICON_TOTAL", 40, [](Canvas& c, float) {
        for (int i = 0; i < 3; ++i) {
            Sdf coin = Ellipse(20, 30 - float(i) * 8, 15, 6);
            c.Shadow(coin, 1, 1.5f, 2, 0.4f);
            c.Bevel(coin, LinearY(kGoldLight, kGoldDark, 20 - float(i) * 8, 38 - float(i) * 8), 2.5f, 0.6f, 0.2f);
        }
    });
    // A key drawn on a 48 px grid and scaled by s / 48: a ring bow, a shaft and two teeth. The
    // teeth's 1 px corner radius is not scaled.
    auto keyShape = [](float ox, float oy, float s) {
        float k = s / 48;
        return Union(Subtract(Circle(ox + 14 * k, oy + 24 * k, 10 * k), Circle(ox + 14 * k, oy + 24 * k, 4.5f * k)),
            Union(RoundRect(ox + 22 * k, oy + 21 * k, 24 * k, 6 * k, 2 * k),
                Union(RoundRect(ox + 36 * k, oy + 26 * k, 4 * k, 9 * k, 1), RoundRect(ox + 42 * k, oy + 26 * k, 4 * k, 7 * k, 1))));
    };
    // At s = 48 the scale is 1, so the key uses its grid coordinates directly.
    icon("IMAGE_UI_ICON_KEY", 48, [=](Canvas& c, float s) {
        Sdf key = keyShape(0, 0, s);
        c.Shadow(key, 1.5f, 2, 3, 0.5f);
        c.Bevel(key, LinearY(kGoldLight, kGoldDark, 10, 36), 3, 0.6f, 0.3f);
    });
    icon("IMAGE_UI_ICON_TOWN", 48, [](Canvas& c, float) {
        c.Fill(Ellipse(24, 43, 22, 4), Solid(Hex(0x5a8a3a, 0.9f)));
        House(c, 3, 7, 4, 34, 40);
    });
    icon("IMAGE_UI_ICON_TIMED", 40, [](Canvas& c, float) {
        c.Shadow(Circle(20, 21, 17), 1, 2, 3, 0.5f);
        c.Bevel(Circle(20, 21, 17), LinearY(kGoldLight, kGoldDark, 4, 38), 3, 0.6f, 0.2f);
        c.Fill(Circle(20, 21, 13), Solid(kParchment));
        c.Fill(Union(Segment(20, 21, 20, 11, 1.5f), Segment(20, 21, 27, 24, 1.5f)), Solid(kWoodDark));
    });
    icon("IMAGE_UI_ICON_RELAXED", 40, [](Canvas& c, float) {
        Sdf leaf = Intersect(Circle(12, 28, 22), Circle(28, 12, 22));
        c.Shadow(leaf, 1, 2, 3, 0.5f);
        c.Bevel(leaf, LinearY(Hex(0xa8e070), kMoss, 4, 36), 3, 0.6f, 0.3f);
        c.Fill(Segment(9, 31, 30, 10, 0.8f), Solid(kMossDark));
    });
    ui("IMAGE_UI_OLVANE_LOGO", 600, 150, [](Canvas& c) {
        Canvas text = RenderText("Olvane Studio", DejaVuPath("DejaVuSerif-Bold.ttf"), 54, 2);
        // The text is centred on x 360 unless that would put its left edge before 136. The
        // emblem's centre is 60 px left of the text and its star reaches 58 px, so at tx = 136 the
        // emblem starts at 136 - 60 - 58 = 18.
        float tx = float(std::max(136, 360 - text.W() / 2)), ty = float(75 - text.H() / 2);
        Sdf emblem = Union(Circle(float(tx) - 60, 75, 46), Star(float(tx) - 60, 75, 58, 40, 8));
        c.Shadow(emblem, 2, 3, 5, 0.5f);
        c.Bevel(emblem, LinearY(kGoldLight, kGoldDark, 20, 130), 6, 0.6f, 0.3f);
        c.Bevel(Circle(tx - 60, 75, 34), LinearY(kTealLight, kTealDeep, 40, 110), 5, -0.5f, 0);
        c.FillAdd(Ellipse(tx - 60, 75, 12, 24), Solid(Hex(0xa0f0e0, 0.8f)));
        // The rendered text's alpha is drawn twice: a half-strength black shadow 2 px right and 3
        // px down, then a gold face whose colour goes from light to gold down the text's height.
        for (int y = 0; y < text.H(); ++y)
            for (int x = 0; x < text.W(); ++x) {
                RGBA t = text.At(x, y);
                if (t.a <= 0)
                    continue;
                c.Over(int(tx) + x + 2, int(ty) + y + 3, {0, 0, 0, t.a * 0.5f});
                RGBA g = Mix(kGoldLight, kGold, float(y) / float(text.H()));
                g.a = t.a;
                c.Over(int(tx) + x, int(ty) + y, g);
            }
    });
    ui("IMAGE_PARTICLE_SPARK", 16, 16, [](Canvas& c) {
        c.Glow(Star(8, 8, 7, 1.5f, 4), kWhite, 3, 1);
    });
    // Three buttons 50, 70 and 52 px wide, as in the field's mode bar, each with a brick disc in
    // colours 0, 4 and 8, 64 px apart.
    ui("IMAGE_HINT_MODES", 180, 50, [](Canvas& c) {
        Button(c, 0, 6, 50, 38, kTeal, false);
        Button(c, 54, 6, 70, 38, kTeal, false);
        Button(c, 128, 6, 52, 38, kTeal, false);
        for (int i = 0; i < 3; ++i)
            c.Bevel(Circle(25 + float(i) * 64, 25, 7), Solid(BrickColour(i * 4)), 2, 0.6f, 0.3f);
    });
}

// Adds the loading-screen pictures, group Loading, under images/title/.
void AddTitle(Builder& b)
{
    auto load = [&](const std::string& id, int w, int h, std::function<void(Canvas&)> p) {
        b.Add(id, "Loading", "images/title/" + Lower(id) + ".png", w, h, std::move(p));
    };
    load("IMAGE_LOAD_OLVANE", 400, 220, [](Canvas& c) {
        Canvas text = RenderText("Olvane Studio", DejaVuPath("DejaVuSerif-Bold.ttf"), 42, 2);
        Sdf emblem = Union(Circle(200, 80, 50), Star(200, 80, 64, 44, 8));
        c.Bevel(emblem, LinearY(kGoldLight, kGoldDark, 20, 140), 6, 0.6f, 0.3f);
        c.Bevel(Circle(200, 80, 37), LinearY(kTealLight, kTealDeep, 45, 115), 5, -0.5f, 0);
        c.FillAdd(Ellipse(200, 80, 13, 26), Solid(Hex(0xa0f0e0, 0.8f)));
        // The text is centred under the emblem, starting at y 150.
        int tx = 200 - text.W() / 2, ty = 150;
        for (int y = 0; y < text.H(); ++y)
            for (int x = 0; x < text.W(); ++x) {
                RGBA g = Mix(kGoldLight, kGold, float(y) / float(text.H()));
                g.a = text.At(x, y).a;
                c.Over(tx + x, ty + y, g);
            }
    });
    load("IMAGE_LOAD_VILLAGE_SKY", 800, 660, [](Canvas& c) {
        for (int y = 0; y < c.H(); ++y)
            for (int x = 0; x < c.W(); ++x) {
                float t = float(y) / float(c.H());
                // The gradient runs on t², so the warm colour shows only in the lower part. The
                // mix factor goes up to 1.3 at the bottom.
                RGBA s = Mix(Hex(0x1a2f4f), Hex(0xf2b27a), t * t * 1.3f);
                float cl = Clamp01((Fbm(71, float(x) / 160.f, float(y) / 50.f, 5) - 0.5f) * 3);
                s = Mix(s, Mix(Hex(0xffe0c0), s, t), cl * 0.5f);
                c.At(x, y) = s;
            }
        // The glow round the sun is 120 px wide, painted before the sun's solid disc.
        c.Glow(Circle(560, 470, 40), Hex(0xfff0c0), 120, 0.6f);
        c.Fill(Circle(560, 470, 38), Solid(Hex(0xfff4d8)));
        c.Opaque();
    });
    // Fills everything below a noisy ridge line that rises up to `amp` above `base`. The gradient
    // runs from the highest possible ridge point down to the picture's bottom.
    auto ridge = [](Canvas& c, uint32_t seed, float base, float amp, RGBA col, RGBA low) {
        float h = float(c.H());
        c.Fill([=](float x, float y) { return (base - amp * Fbm(seed, x / 200.f, 0.3f, 4)) - y; },
            LinearY(col, low, base - amp, h));
    };
    // The farthest layer has the largest relief: its ridge rises up to 170 px above y 180.
    load("IMAGE_LOAD_VILLAGE_LAYER1", 800, 360, [=](Canvas& c) {
        ridge(c, 81, 180, 170, Hex(0x5a6a7a), Hex(0x34404c));
    });
    load("IMAGE_LOAD_VILLAGE_LAYER2", 800, 360, [=](Canvas& c) {
        ridge(c, 82, 220, 90, Hex(0x405a48), Hex(0x203028));
        // Nine houses about 85 px apart, each with a random offset and size, standing on the
        // nearer ridge.
        for (int i = 0; i < 9; ++i)
            House(c, i, 40 + float(i) * 85 + Hash(83, i, 0) * 20, 120 + Hash(83, i, 1) * 40, 50 + Hash(83, i, 2) * 20, 70 + Hash(83, i, 3) * 30);
        // Ground from y 205 down covers the houses' bases.
        c.Fill([](float, float y) { return 205 - y; }, LinearY(Hex(0x2f4a34), Hex(0x16241a), 205, 360));
    });
    // 360 high: rising, it starts at y 250 and must reach the screen's
    // bottom; only the first 260 rows show once it has sunk to y 350.
    load("IMAGE_LOAD_VILLAGE_LAYER3", 800, 360, [=](Canvas& c) {
        // A marsh bank behind the water hides the village hill's foot.
        c.Fill([](float x, float y) { return 62 + 6 * std::sin(x / 45.f) - y; }, LinearY(Hex(0x243a26), Hex(0x18261a), 60, 130));
        // Water below a line that waves 14 px round y 110. A little warm noise is mixed in as
        // reflected light.
        c.Fill([](float x, float y) { return 110 + 14 * std::sin(x / 70.f) - y; }, [](float x, float y) {
            return Mix(Mix(kTealLight, kTeal, Clamp01((y - 100) / 160)), Hex(0xf0c090), 0.25f * ValueNoise(84, x / 40, y / 3));
        });
        // Ninety reed stems rooted at y 140, with tops at y 20 to 100.
        for (int i = 0; i < 90; ++i) {
            float x = Hash(85, i, 0) * 800, top = 20 + Hash(85, i, 1) * 80;
            c.Fill(Segment(x, 140, x + (Hash(85, i, 2) - 0.5f) * 20, top, 1.6f), Solid(Shade(kMossDark, 0.7f + Hash(85, i, 3) * 0.5f)));
        }
    });
    load("IMAGE_LOAD_VILLAGE_LAYER4", 800, 285, [=](Canvas& c) {
        // The nearest bank waves 30 px round y 160, with 120 dark stems and six bulrush heads on
        // short stalks.
        c.Fill([](float x, float y) { return 160 + 30 * std::sin(x / 90.f + 1) - y; }, LinearY(Hex(0x1f3020), Hex(0x0e160f), 120, 285));
        for (int i = 0; i < 120; ++i) {
            float x = Hash(86, i, 0) * 800, top = 40 + Hash(86, i, 1) * 120;
            c.Fill(Segment(x, 200, x + (Hash(86, i, 2) - 0.5f) * 30, top, 2.2f), Solid(Shade(Hex(0x1a2a18), 0.8f + Hash(86, i, 3) * 0.5f)));
        }
        for (int i = 0; i < 6; ++i) {
            float x = 40 + float(i) * 140, y = 150 + Hash(87, i, 0) * 40;
            c.Fill(Ellipse(x, y, 10, 5), Solid(Hex(0x8a5a30)));
            c.Fill(Segment(x, y, x, y + 40, 1), Solid(Hex(0x1a2a18)));
        }
    });
    load("IMAGE_LOAD_TITLE", 640, 150, [](Canvas& c) {
        Canvas text = RenderText("Marrowfen", DejaVuPath("DejaVuSerif-Bold.ttf"), 104, 6);
        // The text is centred on (320, 75).
        int tx = 320 - text.W() / 2, ty = 75 - text.H() / 2;
        // An outline, a drop shadow and a gold face.
        for (int y = 0; y < text.H(); ++y)
            for (int x = 0; x < text.W(); ++x) {
                float a = text.At(x, y).a;
                if (a <= 0)
                    continue;
                // The outline stamps the letters at every offset within 3 px (ox² + oy² ≤ 9), half
                // transparent and dark. This pass finishes before the face is drawn on top.
                for (int oy = -3; oy <= 3; ++oy)
                    for (int ox = -3; ox <= 3; ++ox)
                        if (ox * ox + oy * oy <= 9)
                            c.Over(tx + x + ox, ty + y + oy, {0.12f, 0.07f, 0.03f, a * 0.5f});
            }
        for (int y = 0; y < text.H(); ++y)
            for (int x = 0; x < text.W(); ++x) {
                float a = text.At(x, y).a;
                float t = float(y) / float(text.H());
                // A three-stop gradient: light gold to gold over the top 55 % of the text's
                // height, then gold to dark gold.
                RGBA g = t < 0.55f ? Mix(kGoldLight, kGold, t / 0.55f) : Mix(kGold, kGoldDark, (t - 0.55f) / 0.45f);
                g.a = a;
                c.Over(tx + x, ty + y, g);
            }
    });
    load("IMAGE_LOAD_LINE_BACK", 300, 40, [](Canvas& c) {
        Panel(c, 0, 4, 300, 34, 14, kTealDeep, kGold, 4);
        // Nineteen dark holes, radius 4, for the loading dots, at x = 38 + floor(13.4 i). They run
        // from 38 to 279, centred on y 24.
        for (int i = 0; i < 19; ++i)
            c.Fill(Circle(32 + std::floor(13.4f * float(i)) + 6, 24, 4), Solid({0, 0, 0, 0.35f}));
    });
    load("IMAGE_LOAD_LINE_FORE", 12, 12, [](Canvas& c) {
        c.Bevel(Circle(6, 6, 5.5f), Radial(kGoldLight, kGoldDark, 4, 4, 7), 3, 0.6f, 0.4f);
    });
}

void AddBricks(Builder& b)
{
    // Every brick sheet uses 44 px cels.
    const int s = 44;
    for (int i = 0; i < 10; ++i) {
        std::string n = std::to_string(i);
        // Ten 44 px cels in a loop with delay 5. Phase k / 10 moves the sparkle evenly once round.
        b.Add("BRICK_" + n, "Bricks", "images/bricks/brick_" + n + ".png", s, s, [=](Canvas& c) {
            ForCels(c, s, s, [&](float x, float y, int k, int cels) { PaintBrick(c, i, x, y, float(s), float(k) / float(cels)); });
        }, 10, "loop", 5);
        // Eight cels played once with delay 3.
        b.Add("BRICK_SHINE_" + n, "Bricks", "images/bricks/brick_shine_" + n + ".png", s, s, [=](Canvas& c) {
            // The game draws a shining brick from this sheet alone: each cel
            // is the brick's first frame with the light band over it.
            ForCels(c, s, s, [&](float x, float y, int k, int cels) {
                PaintBrick(c, i, x, y, float(s), 0);
                Sdf shape = BrickShape(i, x + s / 2.f, y + s / 2.f, s * 0.43f);
                // The band's offset moves from -20 at cel 0 to 64 at cel 7. Along the diagonal, x
                // + 0.6 y spans 0 to 70.4 in the cel, so the band starts off the brick and sweeps
                // across it.
                float p = -20 + 84 * float(k) / float(cels - 1);
                // The band is 10 px wide (±5 around the offset) and slanted by the 0.6 weight on
                // y.
                Sdf band = [=](float px, float py) { return std::abs((px - x) + (py - y) * 0.6f - p) - 5; };
                c.Fill(Intersect(shape, band), Solid({1, 1, 1, 0.75f}));
            });
        }, 8, "once", 3);
        b.Add("BRICK_GLOW_" + n, "Bricks", "images/bricks/brick_glow_" + n + ".png", s, s, [=](Canvas& c) {
            ForCels(c, s, s, [&](float x, float y, int k, int) {
                // Four cels whose glowing shape grows from 0.30 to 0.39 of the cel and whose glow
                // widens from 6 to 9 px. The sheet has no animation mode.
                c.Glow(BrickShape(i, x + s / 2.f, y + s / 2.f, s * (0.3f + 0.03f * float(k))), Shade(BrickColour(i), 1.2f), 6 + float(k), 0.9f);
            });
            c.Opaque();
        }, 4);
        b.Add("BRICK_MASK_" + n, "Bricks", "images/bricks/brick_mask_" + n + ".png", s, s, [=](Canvas& c) {
            // The mask is opaque black with white only inside the shape.
            c.Clear({0, 0, 0, 1});
            // Hard-edged: the outline rays stop at the first dark pixel.
            Sdf shape = BrickShape(i, s / 2.f, s / 2.f, s * 0.43f);
            // A pixel is white when its centre lies inside the shape (the distance is negative
            // there), so no edge pixel is partly covered.
            for (int y = 0; y < s; ++y)
                for (int x = 0; x < s; ++x)
                    if (shape(float(x) + 0.5f, float(y) + 0.5f) < 0)
                        c.At(x, y) = kWhite;
        });
    }
    b.Add("BRICK_KEY", "Bricks", "images/bricks/brick_key.png", s, s, [](Canvas& c) {
        ForCels(c, s, s, [&](float x, float y, int k, int cels) {
            // Eight looping cels with delay 6. The glow pulses and the key rocks by up to ±0.25
            // rad round the cel's middle.
            float ph = float(k) / float(cels);
            c.Glow(Circle(x + 22, y + 22, 12), Hex(0xffd060), 10, 0.5f + 0.3f * std::sin(ph * 2 * kPi));
            Sdf key = Transformed(Union(Subtract(Circle(x + 13, y + 22, 9), Circle(x + 13, y + 22, 4)),
                Union(RoundRect(x + 20, y + 19.5f, 20, 5, 2), RoundRect(x + 32, y + 24, 4, 8, 1))), x + 22, y + 22,
                0.25f * std::sin(ph * 2 * kPi), 1);
            c.Shadow(key, 1, 2, 2, 0.5f);
            c.Bevel(key, LinearY(kGoldLight, kGoldDark, y + 10, y + 34), 3, 0.6f, 0.3f);
        });
    }, 8, "loop", 6);
    b.Add("BRICK_MOD_FRAME", "Bricks", "images/bricks/brick_mod_frame.png", 45, 45, [](Canvas& c) {
        c.Bevel(Subtract(RoundRect(1, 1, 43, 43, 8), RoundRect(5, 5, 35, 35, 6)), LinearY(Hex(0xb8c0c4), Hex(0x5a6268), 0, 45), 2, 0.6f, 0);
    });
    for (int k = 1; k <= 2; ++k)
        b.Add("BRICK_MOD_CHAIN" + std::to_string(k), "Bricks", "images/bricks/brick_mod_chain" + std::to_string(k) + ".png", 45, 45, [=](Canvas& c) {
            // Five links spaced evenly along a diagonal: chain 1 from top-left to bottom-right,
            // chain 2 from top-right to bottom-left.
            for (int link = 0; link < 5; ++link) {
                float t = float(link) / 4;
                float x = k == 1 ? 4 + 37 * t : 41 - 37 * t, y = 4 + 37 * t;
                // Every other link is turned a further quarter turn, so the links look
                // interlocked.
                float ang = (k == 1 ? kPi / 4 : -kPi / 4) + (link % 2 ? kPi / 2 : 0);
                Sdf ring = Transformed(Outline(Ellipse(x, y, 7, 4), 1.6f), x, y, ang, 1);
                c.Shadow(ring, 1, 1.5f, 2, 0.5f);
                c.Bevel(ring, LinearY(Hex(0xe0e4e8), Hex(0x606870), y - 6, y + 6), 1.5f, 0.7f, 0.3f);
            }
        });
    b.Add("BRICK_MOD_BOX", "Bricks", "images/bricks/brick_mod_box.png", 48, 50, [](Canvas& c) {
        // A 6 px frame round the box. The crossed slats are bevelled first, so the frame covers
        // their ends.
        Sdf frame = Subtract(RoundRect(1, 1, 46, 48, 4), RoundRect(7, 7, 34, 36, 2));
        Sdf slats = Union(Segment(7, 7, 41, 43, 3), Segment(41, 7, 7, 43, 3));
        c.Shadow(frame, 1, 2, 3, 0.5f);
        c.Bevel(slats, [](float x, float y) { return Mix(kWoodLight, kWood, Fbm(91, x / 10, y / 3, 2)); }, 2, 0.6f, 0);
        c.Bevel(frame, [](float x, float y) { return Mix(kWoodLight, kWood, Fbm(92, x / 3, y / 12, 2)); }, 3, 0.6f, 0);
        for (float x : {4.f, 44.f})
            for (float y : {4.f, 46.f})
                c.Bevel(Circle(x, y, 2), Solid(kStone), 1, 0.6f, 0);
    });
    // Ten 64 px cels played once with delay 3: twelve shards fly out from the middle while a
    // central flash fades. Wood bursts use splinter rectangles and the others use triangles.
    auto burst = [&](const std::string& id, uint32_t seed, RGBA col, bool wood) {
        b.Add(id, "Bricks", "images/bricks/" + Lower(id) + ".png", 64, 64, [=](Canvas& c) {
            ForCels(c, 64, 64, [&](float x, float y, int k, int cels) {
                // t runs from 0.1 at cel 0 to 1.0 at the last cel. At t = 1 the flash has zero
                // radius and zero strength.
                float t = float(k + 1) / float(cels);
                for (int p = 0; p < 12; ++p) {
                    // Each shard flies 6 + t·(18 to 28) px along its own angle.
                    float a = Hash(seed, p, 0) * 2 * kPi, d = 6 + t * (18 + Hash(seed, p, 1) * 10);
                    // Adds a drop of t²·6 px, so shards fall more toward the end.
                    float px = x + 32 + std::cos(a) * d, py = y + 32 + std::sin(a) * d + t * t * 6;
                    // Shards are 4 to 8 px and shrink to half that size by the last cel.
                    float sz = (4 + Hash(seed, p, 2) * 4) * (1 - t * 0.5f);
                    Sdf shard = Transformed(wood ? RoundRect(px - sz, py - sz * 0.4f, sz * 2, sz * 0.8f, 1)
                                                 : Polygon({{px, py - sz}, {px + sz, py + sz * 0.6f}, {px - sz * 0.8f, py + sz * 0.4f}}),
                        px, py, a + t * 3, 1);
                    c.Bevel(shard, Solid(col), 1.5f, 0.5f, 0);
                }
                c.Glow(Circle(x + 32, y + 32, 6 * (1 - t)), Mix(col, kWhite, 0.5f), 10 * (1 - t) + 1, 0.6f * (1 - t));
            });
        }, 10, "once", 3);
    };
    burst("BRICK_MOD_CELL_EXPLODE", 93, Hex(0xf2ead6), false);
    burst("BRICK_MOD_BOX_EXPLODE", 94, kWoodLight, true);
    // Square pictures under images/bricks/, in the Bricks group.
    auto bonus = [&](const std::string& id, int size, std::function<void(Canvas&)> p) {
        b.Add(id, "Bricks", "images/bricks/" + Lower(id) + ".png", size, size, std::move(p));
    };
    // The five slot icons keep within about 17 px of their cel's middle:
    // in the slots they grow to full size under the mouse and must stay
    // inside the panel, and at rest they fill the socket's ring.
    bonus("BRICK_BONUS_BOMB", 48, [](Canvas& c) {
        // The body's middle is the bomb cursor's aim point (18, 26).
        c.Shadow(Circle(19, 27, 12), 1, 1.5f, 2, 0.5f);
        // The light in the radial gradient is at (14, 22), up and to the left of the body's
        // centre.
        c.Bevel(Circle(19, 27, 12), Radial(Hex(0x6a7078), Hex(0x15181c), 14, 22, 16), 4, 0.6f, 0.3f);
        c.Bevel(RoundRect(22, 12, 8, 6, 2), Solid(kStone), 2, 0.6f, 0);
        c.Fill(Segment(28, 13, 35, 9, 1.2f), Solid(kWood));
        c.Glow(Star(36, 9, 4, 1.6f, 5), Hex(0xffc040), 3, 1);
    });
    bonus("BRICK_BONUS_PALKA", 48, [](Canvas& c) {
        // A lightning bolt inside a soft blue glow, its gradient running from white at the top to
        // blue at the bottom.
        Sdf bolt = Polygon({{27, 8}, {14, 25}, {22, 25}, {18, 40}, {33, 20}, {25, 20}, {31, 8}});
        c.Glow(bolt, Hex(0x80c0ff), 3, 0.6f);
        c.Bevel(bolt, LinearY(Hex(0xffffff), Hex(0x70b0ff), 8, 40), 2.5f, 0.6f, 0.3f);
    });
    bonus("BRICK_BONUS_ROW", 50, [](Canvas& c) {
        // Its middle (25, 25) is the row cursor's aim point.
        Sdf a = Union(ArrowRight(25, 16, 16, 18), Mirror(ArrowRight(25, 16, 16, 18), 50));
        // Two arrows pointing away from x 25, one mirrored in the 50 px picture, with a gold hub
        // at the middle.
        c.Shadow(a, 1, 1.5f, 2, 0.5f);
        c.Bevel(a, LinearY(Hex(0xff9a80), Hex(0xb02010), 16, 34), 2.5f, 0.6f, 0.3f);
        c.Bevel(Circle(25, 25, 5), Solid(kGoldLight), 2, 0.6f, 0.3f);
    });
    bonus("BRICK_BONUS_MAGNIT", 48, [](Canvas& c) {
        // A horseshoe whose poles, at the bottom left, end about the magnet
        // cursor's aim point (17, 28).
        Sdf u = Subtract(Union(Circle(24, 20, 12), RoundRect(12, 20, 24, 15, 1)),
                         Union(Circle(24, 20, 5.5f), RoundRect(18.5f, 20, 11, 17, 1)));
        // The U is built upright, then turned 0.35 rad round the picture's middle.
        u = Transformed(u, 24, 24, 0.35f, 1);
        c.Shadow(u, 1, 1.5f, 2, 0.5f);
        c.Bevel(u, LinearY(Hex(0xff6a5a), Hex(0x901810), 8, 38), 2.5f, 0.6f, 0.3f);
        // The same turn is applied to the half-plane y > 29, so the light pole tips cover exactly
        // the ends of the turned U's legs.
        c.Fill(Intersect(u, Transformed([](float, float y) { return 29 - y; }, 24, 24, 0.35f, 1)), Solid(Hex(0xd8dde0)));
    });
    bonus("BRICK_BONUS_MIXER", 48, [](Canvas& c) {
        // Two half rings. k = 0 keeps x ≥ 25.5 and k = 1 keeps x ≤ 22.5, leaving a 3 px gap at the
        // top and bottom between them.
        for (int k = 0; k < 2; ++k) {
            float a0 = float(k) * kPi;
            Sdf arc = Subtract(Intersect(Circle(24, 24, 14), [=](float x, float y) {
                return -((x - 24) * std::cos(a0) + (y - 24) * std::sin(a0)) + 1.5f;
            }), Circle(24, 24, 8.5f));
            c.Shadow(arc, 1, 1.5f, 2, 0.4f);
            c.Bevel(arc, Solid(k ? BrickColour(7) : BrickColour(5)), 2.5f, 0.6f, 0.3f);
        }
        c.Bevel(Polygon({{8, 20}, {16, 28}, {7, 29}}), Solid(BrickColour(7)), 1.5f, 0.6f, 0);
        c.Bevel(Polygon({{40, 28}, {32, 20}, {41, 19}}), Solid(BrickColour(5)), 1.5f, 0.6f, 0);
    });
    // Two 45 px arrow pieces. The left one is the right one mirrored.
    for (bool right : {false, true})
        bonus(right ? "BRICK_BONUS_ROW_PART_RIGHT" : "BRICK_BONUS_ROW_PART_LEFT", 45, [=](Canvas& c) {
            Sdf a = ArrowRight(6, 10, 34, 25);
            Sdf s = right ? a : Mirror(a, 45);
            c.Glow(s, Hex(0xff6040), 5, 0.8f);
            c.Bevel(s, LinearY(Hex(0xffd0a0), Hex(0xe04020), 10, 35), 3, 0.6f, 0.3f);
        });
}

void AddBoardAnimations(Builder& b)
{
    // Six looping cels with delay 5. The arrow moves back and forth by up to 1 px along a sine.
    b.Add("IMAGE_BOARD_PATH_ARROW", "Common", "images/ui/image_board_path_arrow.png", 24, 16, [](Canvas& c) {
        ForCels(c, 24, 16, [&](float x, float y, int k, int cels) {
            float t = std::sin(float(k) / float(cels) * 2 * kPi);
            Sdf a = ArrowRight(x + 2 + t, y + 2, 20, 12);
            c.Glow(a, Hex(0xfff0a0), 2, 0.5f);
            c.Bevel(a, Solid(Hex(0xfff4c0)), 2, 0.5f, 0);
        });
    }, 6, "loop", 5);
    b.Add("IMAGE_BOARD_TARGET_CELL", "Common", "images/ui/image_board_target_cell.png", 45, 45, [](Canvas& c) {
        // Eight looping cels with delay 6: a dark well, four gold dots circling at 12 px and a
        // gold rim.
        ForCels(c, 45, 45, [&](float x, float y, int k, int cels) {
            float ph = float(k) / float(cels);
            c.Bevel(Circle(x + 22.5f, y + 22.5f, 17), Radial(kTealDeep, Hex(0x000000), x + 22.5f, y + 22.5f, 17), 4, -0.7f, 0);
            for (int r = 0; r < 4; ++r) {
                // The dots are a quarter turn apart and the phase moves an eighth turn per cel, so
                // cels k and k + 2 look the same.
                float a = ph * 2 * kPi + float(r) * kPi / 2;
                c.FillAdd(Circle(x + 22.5f + std::cos(a) * 12, y + 22.5f + std::sin(a) * 12, 2.2f), Solid(Hex(0xffd060, 0.9f)));
            }
            c.Fill(Outline(Circle(x + 22.5f, y + 22.5f, 18), 1.5f), Solid(kGold));
        });
    }, 8, "loop", 6);
}

void AddBackgrounds(Builder& b)
{
    // Five 800 × 600 backdrops with seeds 101 to 105. Warmth and houses both step 0, 0.25, 0.5,
    // 0.75, 1 from background 01 to 05.
    for (int i = 1; i <= 5; ++i)
        b.Add("IMAGE_GAME_BACKGROUND_0" + std::to_string(i), "Common", "images/backgrounds/background_0" + std::to_string(i) + ".png",
            800, 600, [=](Canvas& c) { Landscape(c, uint32_t(100 + i), float(i - 1) / 4, float(i - 1) / 4); });
}

// The town: layout shared by the images here and the items file.
void AddTown(Builder& b)
{
    // The town backdrop uses built = 0, so its far shore has no houses before the buildings are
    // placed on it.
    b.Add("IMAGE_TOWN_BG", "Town", "images/town/town_bg.png", 800, 600, [](Canvas& c) {
        Landscape(c, 300, 0.5f, 0);
        // A meadow rising in front of the water for the houses to stand on.
        c.Fill([](float x, float y) { return 300 + 20 * std::sin(x / 130.f) - y; }, [](float x, float y) {
            // The meadow's top waves 20 px round y 300, and its green darkens with depth below y
            // 280.
            return Mix(Mix(Hex(0x7aa050), Hex(0x3e6a30), Clamp01((y - 280) / 320)), Hex(0x5a7a3a), Fbm(301, x / 40, y / 40, 3) * 0.5f);
        });
        c.Opaque();
    });
    // Twenty buildings, B00 to B19. Each gets a whole picture, a body part P1, a roof part P2 and
    // a 100 × 75 preview.
    for (int k = 0; k < 20; ++k) {
        char id[8];
        std::snprintf(id, sizeof id, "B%02d", k);
        // The ids use upper-case BNN and the file names lower-case bNN.
        std::string base = std::string("IMAGE_TOWN_") + id, file = "images/town/" + Lower(id);
        BuildingSize size = SizeOf(k);
        int w = size.w, h = size.h, split = size.split;
        auto full = [=](Canvas& c) {
            // The mill, chapel, town hall and lantern tower get what marks them.
            float fw = float(w), fh = float(h), roofH = float(split - 2);
            // Painted 0.5 px short of the picture so its bottom row is not cut by the edge.
            House(c, k, 0, 0, fw, fh - 0.5f);
            if (k == 2)
                for (int blade = 0; blade < 4; ++blade) {
                    // The mill's four sails are a quarter turn apart, turned 0.4 rad, with the hub
                    // at 90 % of the roof height on the centre line.
                    float a = 0.4f + float(blade) * kPi / 2, cx = fw / 2, cy = roofH * 0.9f;
                    Sdf sail = Transformed(RoundRect(cx - 4, cy - fw * 0.48f, 8, fw * 0.44f, 1), cx, cy, a, 1);
                    c.Bevel(sail, Solid(Hex(0xe8dcc0)), 1.5f, 0.4f, 0);
                    c.Fill(Transformed(Segment(cx, cy, cx, cy - fw * 0.48f, 0.8f), cx, cy, a, 1), Solid(kWoodDark));
                }
            if (k == 2)
                c.Bevel(Circle(fw / 2, roofH * 0.9f, 3), Solid(kWood), 1.5f, 0.5f, 0);
            // Buildings 8 and 16 get a pole on the roof's ridge: k = 8 with a short gold crossbar,
            // k = 16 with a red pennant.
            if (k == 8 || k == 16) {
                Sdf flag = Union(Segment(fw / 2, 0.5f, fw / 2, roofH * 0.3f, 0.8f), k == 8
                    ? Union(Segment(fw / 2 - 3, 3, fw / 2 + 3, 3, 0.8f), Circle(-10, -10, 1))
                    : Polygon({{fw / 2, 1}, {fw / 2 + 10, 4}, {fw / 2, 7}}));
                c.Bevel(flag, Solid(k == 8 ? kGold : Hex(0xc03030)), 1, 0.5f, 0);
            }
            // The tower's lantern glows at roofH + 10 = split + 8, where TownItemsXml puts its
            // sparkle emitter.
            if (k == 17)
                c.Glow(Circle(fw / 2, roofH + 10, 4), Hex(0xffd070), 10, 0.9f);
        };
        b.Add(base, "Town", file + ".png", w, h, full);
        // The body part: rows split to h of the whole picture. In the items file it is drawn at y
        // = split.
        b.Add(base + "_P1", "Town", file + "_p1.png", w, h - split, [=](Canvas& c) {
            Canvas whole(w, h);
            full(whole);
            c.Draw(whole.Crop(0, split, w, h - split), 0, 0);
        });
        // The roof part: rows 0 to split. Drawn at y 0 with P1 under it, it rebuilds the whole
        // picture.
        b.Add(base + "_P2", "Town", file + "_p2.png", w, split, [=](Canvas& c) {
            Canvas whole(w, h);
            full(whole);
            c.Draw(whole.Crop(0, 0, w, split), 0, 0);
        });
        b.Add(base + "_PREVIEW", "Town", file + "_preview.png", 100, 75, [=](Canvas& c) {
            c.Fill(RoundRect(0, 0, 100, 75, 6), LinearY(Hex(0x9ab8c8), Hex(0x7aa050), 0, 75));
            Canvas whole(w, h);
            full(whole);
            // The building is scaled to fit 90 × 66. For the 56 × 160 tower, scale = min(1.61,
            // 0.41) = 0.4125, giving about 23 × 66.
            float scale = std::min(90.f / float(w), 66.f / float(h));
            // Centred on x 50 and standing with its bottom at y 71, so the tower above starts at y
            // 5.
            c.DrawScaled(whole, 50 - float(w) * scale / 2, 71 - float(h) * scale, scale);
        });
    }
    // Five 800 × 80 strips, one per stage. Each draws a path, three trees and a fence in its own
    // 160 px column at x 160·s.
    for (int s = 0; s < 5; ++s)
        b.Add("IMAGE_TOWN_S" + std::to_string(s) + "_DECO", "Town", "images/town/s" + std::to_string(s) + "_deco.png", 800, 80, [=](Canvas& c) {
            // Paths, fences and trees that arrive with each finished stage.
            float x0 = 160.f * float(s);
            c.Fill(RoundRect(x0 + 10, 56, 140, 14, 7), LinearY(Hex(0xd8c49a), Hex(0xa89068), 56, 70));
            for (int i = 0; i < 3; ++i) {
                float tx = x0 + 20 + float(i) * 55 + Hash(310, s, i) * 20;
                c.Fill(RoundRect(tx - 2, 40, 4, 22, 1), Solid(kWood));
                c.Shadow(Circle(tx, 28, 14), 2, 3, 4, 0.3f);
                c.Bevel(Union(Circle(tx, 28, 14), Circle(tx - 8, 34, 9)), LinearY(Hex(0x8ac060), Hex(0x3a6a2a), 14, 44), 5, 0.5f, 0.1f);
            }
            for (int i = 0; i < 8; ++i)
                c.Bevel(RoundRect(x0 + 8 + float(i) * 18, 60, 3, 16, 1), Solid(kWoodLight), 1, 0.5f, 0);
        });
    // Eight looping cels with delay 8. Four puffs a quarter cycle apart each rise 40 px from y 44,
    // growing from radius 3 to 10 and fading.
    b.Add("IMAGE_TOWN_SMOKE", "Town", "images/town/town_smoke.png", 32, 48, [](Canvas& c) {
        ForCels(c, 32, 48, [&](float x, float y, int k, int cels) {
            for (int p = 0; p < 4; ++p) {
                // fmod wraps each puff's age to [0, 1), so a puff that reaches the top starts
                // again at the bottom.
                float t = std::fmod(float(k) / float(cels) + float(p) / 4, 1.f);
                float py = y + 44 - t * 40, px = x + 16 + std::sin(t * 5 + float(p)) * 4;
                c.Fill(Circle(px, py, 3 + t * 7), Solid(Hex(0xd8d8d8, 0.5f * (1 - t))));
            }
        });
    }, 8, "loop", 8);
}

} // namespace

// The building's top-left corner on the 800 × 600 town screen. It is centred on its place with a
// small shift of -4 to +4 px, and its bottom is on the row's baseline.
std::pair<int, int> TownPlace(int k)
{
    BuildingSize s = SizeOf(k);
    Place p = PlaceOf(k);
    // For k = 0: place x 57, width 66 and shift (0 % 9) - 4 = -4 give x 20. The back-row baseline
    // 320 minus height 88 gives y 232.
    return {p.cx - s.w / 2 + (k * 5) % 9 - 4, kRowBaseline[p.row] - s.h};
}

// Composes an opaque 800 × 600 preview by drawing each placement in order, so later placements
// cover earlier ones.
Canvas Scene(const std::vector<Placement>& placements)
{
    Canvas scene(800, 600);
    scene.Clear({0, 0, 0, 1});
    // Each placement scans the whole table and repaints the matching sheet. An id that matches
    // nothing draws nothing.
    for (const Placement& p : placements)
        for (const ImageDef& d : AllImages())
            if (d.id == p.id) {
                Canvas c = PaintImage(d);
                // The cel index wraps by the sheet's cel count, so any non-negative cel is valid.
                int cel = p.cel % (d.cols * d.rows);
                // A placement with a source width crops that rectangle. Otherwise it crops its
                // cel, counted row by row.
                Canvas one = p.srcW > 0 ? c.Crop(p.srcX, p.srcY, p.srcW, p.srcH)
                                        : c.Crop((cel % d.cols) * d.celW, (cel / d.cols) * d.celH, d.celW, d.celH);
                // Centred placements give the cel's centre. For a 44 px brick at (197, 62), the
                // cel is drawn at (175, 40).
                int x = p.centred ? p.x - d.celW / 2 : p.x, y = p.centred ? p.y - d.celH / 2 : p.y;
                scene.Draw(one, x, y);
            }
    return scene;
}

// The named preview scenes: the town at each stage, the full town with the upgrade panel, the
// title screen, a game in progress and the main menu.
std::vector<std::pair<std::string, std::vector<Placement>>> Scenes()
{
    std::vector<std::pair<std::string, std::vector<Placement>>> out;
    // The town with its first `stages` stages built, back to front:
    // background, stage decorations, rows from the back.
    auto townAt = [](int stages) {
        // Stage decorations go in before the buildings and the rows back to front, so the near
        // buildings cover the far ones.
        std::vector<Placement> town = {{"IMAGE_TOWN_BG", 0, 0}};
        for (int s = 0; s < stages; ++s)
            town.push_back({"IMAGE_TOWN_S" + std::to_string(s) + "_DECO", 0, 226});
        // Stage s builds k = 4s to 4s + 3, so `stages` stages give buildings 0 to 4·stages - 1.
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < stages * 4; ++k)
                if (PlaceOf(k).row == row) {
                    char id[24];
                    std::snprintf(id, sizeof id, "IMAGE_TOWN_B%02d", k);
                    auto [x, y] = TownPlace(k);
                    town.push_back({id, x, y});
                }
        return town;
    };
    // town_0 to town_5. town_0 is only the backdrop.
    for (int stages = 0; stages <= 5; ++stages)
        out.push_back({"town_" + std::to_string(stages), townAt(stages)});
    std::vector<Placement> town = townAt(5);
    // The upgrade panel is 115 px tall, so it sits at 600 - 115 = 485, on the screen's bottom.
    town.push_back({"IMAGE_UI_UPGRADE_PANEL_BACKGROUND", 0, 485});
    out.push_back({"town", town});
    // The title screen with its layers at rest.
    out.push_back({"title", {{"IMAGE_LOAD_VILLAGE_SKY", 0, -50}, {"IMAGE_LOAD_VILLAGE_LAYER1", 0, 247},
        {"IMAGE_LOAD_VILLAGE_LAYER2", 0, 65}, {"IMAGE_LOAD_VILLAGE_LAYER3", 0, 350}, {"IMAGE_LOAD_VILLAGE_LAYER4", 0, 326},
        {"IMAGE_LOAD_TITLE", 80, 20}, {"IMAGE_LOAD_LINE_BACK", 250, 555}}});
    // A game in progress: background, board, bricks, frame and panels.
    std::vector<Placement> game = {{"IMAGE_GAME_BACKGROUND_03", 0, 0}, {"IMAGE_BONUS_BACKGROUND", 0, 455},
        {"IMAGE_BOARD_BACKGROUND", 400, 265, 0, true}};
    // The desk is at 455 = 600 - 145. Each socket goes at its slot's corner, and its bar back at
    // the click area's corner plus the bar offset.
    for (const bonusslots::SlotRow& row : bonusslots::kRows) {
        game.push_back({row.slotImage, row.x, 455 + row.y});
        game.push_back({row.barBackImage, bonusslots::ClickCorner(row.x, row.widgetOffsetX, kSocketWidth) + bonusslots::kBarX,
            455 + bonusslots::ClickCorner(row.y, row.widgetOffsetY, kDeskHeight - row.y) + bonusslots::kBarY});
    }
    game.push_back({"IMAGE_BONUS_BUTTON_MENU", 696, 455 + 61});
    game.push_back({"IMAGE_BONUS_BUTTON_TOWN", 30, 455 + 55});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Tiles are shown only under the bottom four rows, columns 2 to 7. They are cropped
            // from the 450 px tile sheet at the same cell.
            if (y >= 6 && x >= 2 && x <= 7)
                game.push_back({"IMAGE_BOARD_CELLS", 175 + x * 45, 40 + y * 45, 0, false, x * 45, y * 45, 45, 45});
            // Each cell picks one of the six colours in `set` with a hash of its position, so the
            // board is the same every run.
            int colour = int(Hash(7, x, y) * 6);
            const int set[6] = {0, 1, 3, 6, 7, 8};
            game.push_back({"BRICK_" + std::to_string(set[colour]), 175 + x * 45 + 22, 40 + y * 45 + 22, 0, true});
        }
    game.push_back({"BRICK_MOD_CHAIN1", 175 + 3 * 45 + 22, 40 + 2 * 45 + 22, 0, true});
    // The box picture is 48 × 50, so it is centred with its cel's middle at (24, 25).
    game.push_back({"BRICK_MOD_BOX", 175 + 6 * 45 + 20, 40 + 4 * 45 + 19, 0, true});
    game.push_back({"BRICK_KEY", 175 + 8 * 45 + 22, 40 + 0 * 45 + 22, 0, true});
    // The frame comes after the bricks so that its rim covers the board's edge.
    game.push_back({"IMAGE_FIELD_FRAME", 58, 0});
    game.push_back({"IMAGE_FIELD_SCORE_PANEL", 0, -5});
    game.push_back({"IMAGE_FIELD_TIMER_PROGRESS", 275, 17});
    game.push_back({"IMAGE_FIELD_ARROW_LEFT", 142, 1});
    game.push_back({"IMAGE_FIELD_ARROW_RIGHT", 547, 1});
    game.push_back({"IMAGE_FIELD_ARROW2_LEFT", 138, 475});
    game.push_back({"IMAGE_FIELD_ARROW2_RIGHT", 621, 475});
    game.push_back({"IMAGE_FIELD_BUTTON_GROUP", 292, 502});
    game.push_back({"IMAGE_FIELD_BUTTON_CHAIN", 359, 504});
    game.push_back({"IMAGE_FIELD_BUTTON_SWAP", 457, 501});
    // The highlight plate goes over the plain SWAP button at the same place.
    game.push_back({"IMAGE_FIELD_BUTTON_SWAP_B", 457, 501});
    // 150 px wide at x 645, it ends at 795, just past the frame's right edge at 645.
    game.push_back({"IMAGE_UI_EXTRA_PANEL", 645, 5});
    out.push_back({"game", game});
    // The main menu over the town, with a window open.
    std::vector<Placement> menu = town;
    // Removes the last entry, the upgrade panel, from the copy of the full town.
    menu.pop_back();
    // The menu panel is 140 tall, so it sits at 600 - 140 = 460.
    menu.push_back({"UI_MAIN_BACKGROUND", 0, 460});
    menu.push_back({"UI_MAIN_BUTTON_GREEN", 702, 460 + 36});
    menu.push_back({"UI_MAIN_BUTTON_RED", 0, 460 + 35});
    menu.push_back({"UI_MAIN_BUTTON_LEFT", 120, 460 + 73});
    menu.push_back({"UI_MAIN_BUTTON_RIGHT", 539, 460 + 73});
    // The 420 px window at x 190 is centred on x 400. Its two 120 px buttons, at 270 and 410,
    // straddle the centre.
    menu.push_back({"IMAGE_UI_WINDOW_SMALL", 190, 150});
    menu.push_back({"IMAGE_UI_BUTTON_SMALL", 270, 150 + 155});
    menu.push_back({"IMAGE_UI_BUTTON_SMALL_DOWN", 410, 150 + 155});
    menu.push_back({"CURSOR_POINTER", 460, 330});
    out.push_back({"menu", menu});
    return out;
}

// Writes the town's objects file from TownPlace, SizeOf and PlaceOf, so the layers line up with
// the pictures. Objects listed earlier are drawn on top, so the front row is written first and the
// backdrop last.
std::string TownItemsXml()
{
    // Three rows on the meadow, the front row (drawn on top) first.
    std::string items;
    // One string per row, collected first and appended from front to back after the loop.
    std::vector<std::string> rows(3);
    for (int k = 0; k < 20; ++k) {
        BuildingSize s = SizeOf(k);
        int row = PlaceOf(k).row;
        auto [x, y] = TownPlace(k);
        char id[8];
        std::snprintf(id, sizeof id, "b%02d", k);
        // The object id stays lower-case bNN and the image ids use BNN.
        std::string up = id;
        up[0] = 'B';
        std::string o = std::string("  <Object id=\"") + id + "\">\n";
        o += std::string("    <Name id=\"town_") + id + "_name\"/><Description id=\"town_" + id + "_desc\"/><Type id=\"building\"/>\n";
        o += "    <Layer x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\">\n";
        // Buildings with k % 4 == 3 are roof kind 3 and have a chimney.
        if (k % 4 == 3) {
            // Chimney smoke once the end animation is on: an animated image,
            // or (every other one) the particle emitter.
            int cx = int(float(s.w) * 0.68f) - 12, cy = int(float(s.h - s.split) * 0.0f) - 40;
            // k = 7 and 15 use the particle emitter, started at the smoke cel's point (16, 44). k
            // = 3, 11 and 19 use the animated picture.
            std::string smoke = k % 8 == 7 ? "<Particles id=\"town_smoke\" x=\"16\" y=\"44\"/>" : "<Image id=\"IMAGE_TOWN_SMOKE\"/>";
            o += "      <Layer name=\"animation\" x=\"" + std::to_string(cx) + "\" y=\"" + std::to_string(cy) + "\">" + smoke +
                "</Layer>\n";
        }
        // The emitter stands at split + 8, the same point as the lantern's painted glow.
        if (k == 17) {
            // The lantern of the tower sparkles.
            o += "      <Particles id=\"town_sparkles\" name=\"lantern\" x=\"" + std::to_string(s.w / 2) + "\" y=\"" +
                std::to_string(s.split + 8) + "\"/>\n";
        }
        o += "      <Layer name=\"town\"><Image id=\"IMAGE_TOWN_" + up + "\"/></Layer>\n";
        // The gfx layer rebuilds the building from its two parts: P2 at y 0 and P1 at y = split.
        o += "      <Layer name=\"gfx\"><Image id=\"IMAGE_TOWN_" + up + "_P2\"/><Image id=\"IMAGE_TOWN_" + up +
            "_P1\" y=\"" + std::to_string(s.split) + "\"/></Layer>\n";
        o += "      <Layer name=\"preview\"><Image id=\"IMAGE_TOWN_" + up + "_PREVIEW\"/></Layer>\n";
        o += "    </Layer>\n  </Object>\n";
        // Collected by row so the output can be ordered by depth, not by k.
        rows[size_t(row)] += o;
    }
    // Front row (2) first, so the nearest buildings are drawn over the farther ones.
    for (int r = 2; r >= 0; --r)
        items += rows[size_t(r)];
    // The stage decorations come after all buildings, at y 226, the height Scenes uses for them.
    for (int s = 0; s < 5; ++s)
        items += "  <Object id=\"s" + std::to_string(s) + "_deco\"><Type id=\"stage\"/><Layer x=\"0\" y=\"226\"><Image id=\"IMAGE_TOWN_S" +
            std::to_string(s) + "_DECO\"/></Layer></Object>\n";
    // The backdrop object is written last, so it is drawn under everything.
    items += "  <Object id=\"town_bg\"><Type id=\"background\"/><Layer><Image id=\"IMAGE_TOWN_BG\"/></Layer></Object>\n";
    return "<?xml version=\"1.0\"?>\n<!-- Written by datagen from the town art's layout. Earlier objects are drawn on top. -->\n<Objects>\n" + items + "</Objects>\n";
}

// Wraps the index by 10 for any non-negative i. A negative i would give a negative index into
// kBrickRgb.
RGBA BrickColour(int i)
{
    return Hex(kBrickRgb[i % 10]);
}

const std::vector<ImageDef>& AllImages()
{
    // Built once on the first call. The order of the Add* calls is the order of the table.
    static const std::vector<ImageDef> all = [] {
        Builder b;
        AddTitle(b);
        AddUi(b);
        AddBoardAnimations(b);
        AddBackgrounds(b);
        AddBricks(b);
        AddTown(b);
        return b.defs;
    }();
    return all;
}

// Allocates a sheet of cols × rows cels and lets the paint function fill it. ForCels reads the
// sheet's size to lay out the cels.
Canvas PaintImage(const ImageDef& def)
{
    Canvas c(def.celW * def.cols, def.celH * def.rows);
    def.paint(c);
    return c;
}

} // namespace datagen
