/*
 * Draws and measures text with bitmap fonts whose glyphs come from a reference-counted FontData
 * description that copies share. The font's point size, scale and tags choose which of the
 * description's layers are active. Any change to them only marks the font stale, and
 * EnsurePrepared rebuilds the layer list before the next measure or draw. Each active layer holds
 * either the description's own glyph strip or a rescaled copy of it, plus a source rectangle for
 * each of the 256 glyph slots. Drawing queues one command per glyph and layer into a pool shared
 * by all fonts, under that pool's lock, sorted into buckets by draw order, then replays the
 * buckets from order 0 to 255.
 */
#include "framework/graphics/ImageFont.h"

#include "framework/core/Strings.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace Kivo {

namespace {

// Truncation toward zero of sizes computed from point sizes and scales that
// a caller may set to anything; held to the int range first.
int Trunc(double v) { return static_cast<int>(std::trunc(std::clamp(v, -2147483648.0, 2147483647.0))); }

// Exact string match; tags are upper-cased before they are stored or looked up, so callers pass
// upper-cased text.
bool Contains(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// One queued glyph blit; mNext chains the commands of one draw order in the order they were
// queued.
struct GlyphDrawCommand {
    Image* mImage;
    int mX;
    int mY;
    Rect mSrcRect;
    int mDrawMode; // -1 keeps the context's
    Color mColor;
    GlyphDrawCommand* mNext;
};

// Most commands one draw may queue: one per character per active layer. Characters past this limit
// are neither drawn nor counted in the returned width.
constexpr int kPoolSize = 4096;

// Shared by every image font; used only under the lock, for a whole draw.
struct GlyphPool {
    // Recursive: a thread that already holds the lock may take it again without blocking.
    std::recursive_mutex lock;
    GlyphDrawCommand commands[kPoolSize];
    // Head and tail of each order bucket's chain, indexed by the glyph's order shifted into
    // 0..255. Every draw resets both arrays before it queues anything.
    GlyphDrawCommand* first[256];
    GlyphDrawCommand* last[256];
};

GlyphPool& Pool()
{
    // A function-local static, built on first use; C++ makes that first construction thread-safe.
    static GlyphPool pool;
    return pool;
}

} // namespace

// This font takes the first reference to the new data, and the last destructor deletes it. If
// loading leaves the data uninitialized, PrepareLayers builds no layers.
ImageFont::ImageFont(FontHost* app, const std::string& path) : mFontData(new FontData)
{
    ++mFontData->mRefCount;
    mFontData->Load(app, path);
    mPointSize = mFontData->mDefaultPointSize;
    PrepareLayers();
    mActivated = true;
}

// Same as above, but the glyphs come from a given strip image and a separate widths file.
ImageFont::ImageFont(Image* image, const std::string& widthsPath) : mFontData(new FontData)
{
    ++mFontData->mRefCount;
    mFontData->LoadLegacy(image, widthsPath);
    mPointSize = mFontData->mDefaultPointSize;
    PrepareLayers();
    mActivated = true;
}

// Shares the description by raising its count. Active layers are copied only when the source is
// prepared; otherwise the list stays empty and the first use rebuilds it.
ImageFont::ImageFont(const ImageFont& other)
    : Font(other), mFontData(other.mFontData), mPointSize(other.mPointSize), mTagVector(other.mTagVector),
      mActivated(other.mActivated), mScale(other.mScale), mForceScaledImagesWhite(other.mForceScaledImagesWhite)
{
    ++mFontData->mRefCount;
    if (mActivated)
        for (const ActiveFontLayer& layer : other.mActiveLayerList)
            mActiveLayerList.push_back(layer);
}

// The layers point into the description's layer list, so they are cleared before that data can be
// deleted.
ImageFont::~ImageFont()
{
    mActiveLayerList.clear();
    if (--mFontData->mRefCount == 0)
        delete mFontData;
}

Font* ImageFont::Duplicate() { return new ImageFont(*this); }

// Only marks the font stale; the layers and metrics are rebuilt on the next measure or draw.
void ImageFont::SetPointSize(int pointSize)
{
    mPointSize = pointSize;
    mActivated = false;
}

int ImageFont::GetPointSize() { return mPointSize; }

void ImageFont::SetScale(double scale)
{
    mScale = scale;
    mActivated = false;
}

int ImageFont::GetDefaultPointSize() { return mFontData->mDefaultPointSize; }

// Tags are stored upper-cased, so matching ignores case. A tag that is already set is refused and
// leaves the font prepared.
bool ImageFont::AddTag(const std::string& tag)
{
    if (HasTag(tag))
        return false;
    mTagVector.push_back(StringToUpper(tag));
    mActivated = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag)
{
    auto it = std::find(mTagVector.begin(), mTagVector.end(), StringToUpper(tag));
    if (it == mTagVector.end())
        return false;
    mTagVector.erase(it);
    mActivated = false;
    return true;
}

bool ImageFont::HasTag(const std::string& tag) { return Contains(mTagVector, StringToUpper(tag)); }

// Empty when the description defines no such name.
std::string ImageFont::GetDefine(const std::string& name)
{
    DataElement* value = mFontData->GetDefine(name);
    return value ? mFontData->ElementToText(value) : std::string();
}

void ImageFont::EnsurePrepared()
{
    if (mActivated)
        return;
    PrepareLayers();
    mActivated = true;
}

// With uninitialized data, the old layers and metrics stay as they were. Otherwise the layers are
// taken in description order. A layer qualifies when the point size lies in [min, max] (max -1
// sets no upper bound), every required tag is set, and no set tag is excluded. For example, a
// layer with min 10 that excludes BOLD is skipped at size 12 when BOLD is set.
void ImageFont::PrepareLayers()
{
    if (!mFontData->mInitialized)
        return;
    mActiveLayerList.clear();
    mAscent = mHeight = mAscentPadding = mLineSpacingOffset = 0;
    // The first chosen layer seeds padding and line spacing instead of being combined with the
    // zero reset.
    bool first = true;
    for (FontLayerDef& layer : mFontData->mFontLayerList) {
        if (mPointSize < layer.mMinPointSize || (layer.mMaxPointSize != -1 && mPointSize > layer.mMaxPointSize))
            continue;
        const bool tagsMatch =
            std::all_of(layer.mRequiredTags.begin(), layer.mRequiredTags.end(),
                        [&](const std::string& t) { return Contains(mTagVector, t); }) &&
            std::none_of(mTagVector.begin(), mTagVector.end(),
                         [&](const std::string& t) { return Contains(layer.mExcludedTags, t); });
        if (!tagsMatch)
            continue;
        PrepareLayer(layer, first);
        first = false;
    }
}

// The scale ratio is n/d. Without scaling, the description's own image and rects are used.
// Otherwise n/d is pointSize*scale over the layer's size, or just scale for a layer of size 0.
// Example: font size 16, scale 1, layer size 12 gives 16/12, so a 9-pixel glyph becomes 12.
void ImageFont::PrepareLayer(FontLayerDef& layer, bool first)
{
    ActiveFontLayer& active = mActiveLayerList.emplace_back();
    active.mBaseFontLayer = &layer;
    double n = 1, d = 1;
    if (mScale == 1.0 && (layer.mPointSize == 0 || layer.mPointSize == mPointSize)) {
        active.mScaledImage = layer.mImage.ToImage();
        for (int k = 0; k < 256; ++k)
            active.mScaledCharImageRects[k] = layer.mCharData[k].mImageRect;
    } else {
        if (layer.mPointSize != 0) {
            n = mPointSize * mScale;
            d = layer.mPointSize;
        } else {
            n = mScale;
        }
        // Glyph sizes stay within what an image may hold.
        auto size = [&](int v) { return std::clamp(Trunc(v * n / d), 0, kMaxImageSide); };
        // Scaled glyphs sit side by side in one row, in slot order. The running x is 64-bit so the
        // sum cannot overflow before it is held to int.
        int64_t x = 0;
        int tallest = 0;
        for (int k = 0; k < 256; ++k) {
            const Rect& r = layer.mCharData[k].mImageRect;
            const int w = size(r.mWidth), h = size(r.mHeight);
            active.mScaledCharImageRects[k] = Rect(static_cast<int>(std::min<int64_t>(x, INT32_MAX)), 0, w, h);
            x += w;
            tallest = std::max(tallest, h);
        }
        // A scaled layer draws from its own strip, which is marked as owned by the layer.
        auto* image = new MemoryImage();
        image->Create(static_cast<int>(std::min<int64_t>(x, INT32_MAX)), tallest);
        active.mScaledImage = image;
        active.mOwnsImage = true;
        // Without a source image the strip stays blank, but the rects still carry the scaled
        // sizes.
        if (Image* source = layer.mImage.ToImage()) {
            Graphics g(image);
            for (int k = 0; k < 256; ++k)
                g.DrawImageStretch(source, active.mScaledCharImageRects[k], layer.mCharData[k].mImageRect);
        }
        // Sets each pixel's colour channels to white and keeps its alpha, so the drawn colour
        // comes from the draw colour alone.
        if (mForceScaledImagesWhite) {
            if (uint32_t* bits = image->GetBits()) {
                for (size_t i = 0, count = size_t(image->mWidth) * image->mHeight; i < count; ++i)
                    bits[i] |= 0xFFFFFF;
                image->BitsChanged();
            }
        }
        image->Palletize();
    }
    // A description may give any metric, and text layout adds metrics to
    // positions and to each other: held to the largest side an image may
    // have, they leave those sums well inside an int.
    auto metric = [](double v) { return std::clamp(Trunc(v), -kMaxImageSide, kMaxImageSide); };
    // A zero height falls back to the layer's default height.
    const int height = layer.mHeight != 0 ? layer.mHeight : layer.mDefaultHeight;
    // Ascent and height are maxima over the chosen layers, padding the minimum and line spacing
    // the maximum. Unscaled layers keep n/d at 1.
    mAscent = std::max(mAscent, metric(layer.mAscent * n / d));
    mHeight = std::max(mHeight, metric(height * n / d));
    const int padding = metric(layer.mAscentPadding * n / d);
    const int lineSpacing = metric(n * layer.mLineSpacingOffset / d);
    mAscentPadding = first ? padding : std::min(mAscentPadding, padding);
    mLineSpacingOffset = first ? lineSpacing : std::max(mLineSpacingOffset, lineSpacing);
}

int ImageFont::CharWidth(char c) { return CharWidthKern(c, 0); }

// Returns the widest, over the active layers, of the glyph's advance plus its kerning against the
// previous character. The kerning is the pair offset plus the layer's spacing, and it applies only
// when prev is given and maps to a nonzero slot.
int ImageFont::CharWidthKern(char c, char prev)
{
    EnsurePrepared();
    // Characters go through mCharMap to a glyph slot before any lookup.
    const uint8_t mc = mFontData->mCharMap[static_cast<uint8_t>(c)];
    const uint8_t mp = prev ? mFontData->mCharMap[static_cast<uint8_t>(prev)] : 0;
    int widest = 0;
    for (const ActiveFontLayer& active : mActiveLayerList) {
        const FontLayerDef& layer = *active.mBaseFontLayer;
        const double kern = mp ? layer.mCharData[mp].mKerningOffsets[mc] + double(layer.mSpacing) : 0.0;
        const double width = layer.mCharData[mc].mWidth;
        int w, k;
        if (layer.mPointSize != 0) {
            const double s = mPointSize * mScale;
            w = Trunc(width * s / layer.mPointSize);
            k = mp ? Trunc(s * kern / layer.mPointSize) : 0;
        } else {
            w = Trunc(width * mScale);
            k = mp ? Trunc(kern * mScale) : 0;
        }
        // Advance and kerning are added in 64 bits, then held to int.
        widest = std::max(widest, static_cast<int>(std::clamp<int64_t>(int64_t(w) + k, INT32_MIN, INT32_MAX)));
    }
    return widest;
}

// Each character is kerned against the one before it; the first has none. The total is summed in
// 64 bits and clamped.
int ImageFont::StringWidth(const std::string& text)
{
    int64_t width = 0;
    char prev = 0;
    for (char c : text) {
        width += CharWidthKern(c, prev);
        prev = c;
    }
    return static_cast<int>(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
}

void ImageFont::DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect& clip)
{
    DrawStringEx(g, x, y, text, color, clip, nullptr, nullptr, false);
}

void ImageFont::DrawStringF(Graphics* g, float x, float y, const std::string& text, const Color& color,
                            const Rect& clip)
{
    // Positions are truncated toward zero, but the glyphs are drawn through the float calls.
    DrawStringEx(g, Trunc(x), Trunc(y), text, color, clip, nullptr, nullptr, true);
}

// Holds the pool lock for the whole call. Data that is not initialized reports width 0 and draws
// nothing, before the context is touched. Colorizing is forced on while drawing and put back at
// the end. Kerning here pairs each glyph with the next character.
void ImageFont::DrawStringEx(Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect&,
                             std::list<Rect>* rects, int* width, bool floatPositions)
{
    GlyphPool& pool = Pool();
    std::lock_guard guard(pool.lock);
    std::fill(std::begin(pool.first), std::end(pool.first), nullptr);
    std::fill(std::begin(pool.last), std::end(pool.last), nullptr);
    if (rects)
        rects->clear();
    if (!mFontData->mInitialized) {
        if (width)
            *width = 0;
        return;
    }
    EnsurePrepared();
    const bool colorize = g->mColorizeImages;
    g->SetColorizeImages(true);

    int used = 0;
    int64_t pen = x;
    const size_t length = text.size();
    // Stops queueing once the pool is full.
    for (size_t i = 0; i < length && used < kPoolSize; ++i) {
        const uint8_t c = mFontData->mCharMap[static_cast<uint8_t>(text[i])];
        const uint8_t next = i + 1 < length ? mFontData->mCharMap[static_cast<uint8_t>(text[i + 1])] : 0;
        // Each layer advances from the same pen, and the pen then moves to the furthest advance
        // among the layers.
        int64_t end = pen;
        for (const ActiveFontLayer& active : mActiveLayerList) {
            if (used == kPoolSize)
                break;
            const FontLayerDef& layer = *active.mBaseFontLayer;
            const GlyphInfo& glyph = layer.mCharData[c];
            const double f = layer.mPointSize != 0 ? (mPointSize * mScale) / layer.mPointSize : mScale;
            const int kern = next ? glyph.mKerningOffsets[next] + layer.mSpacing : 0;
            int64_t gx, gy, w, k;
            // At a ratio of exactly 1 the offsets are added as integers. Otherwise they are
            // summed, scaled and truncated together. Example: ascent 10, layer offset 0, glyph
            // offset 2 gives y-8 at 1, and y - trunc(8*1.5) = y-12 at 1.5.
            if (f == 1) {
                gx = pen + layer.mOffsetX + glyph.mOffsetX;
                gy = int64_t(y) + layer.mOffsetY - layer.mAscent + glyph.mOffsetY;
                w = glyph.mWidth;
                k = kern;
            } else {
                gx = pen + Trunc((double(layer.mOffsetX) + glyph.mOffsetX) * f);
                gy = y - int64_t(Trunc((double(layer.mAscent) - layer.mOffsetY - glyph.mOffsetY) * f));
                w = Trunc(glyph.mWidth * f);
                k = next ? Trunc((double(glyph.mKerningOffsets[next]) + layer.mSpacing) * f) : 0;
            }
            Color glyphColor;
            for (int ch = 0; ch < 4; ++ch) {
                // mult * colour / 255 + add for each component; mult 255, colour 128, add 0 gives
                // 128.
                const int v = layer.mColorMult.Component(ch) * color.Component(ch) / 255 + layer.mColorAdd.Component(ch);
                // A negative add would corrupt the packed colour: held at 0.
                glyphColor.ComponentRef(ch) = std::clamp(v, 0, 255);
            }
            // Order 0 lands in bucket 128, so negative orders draw earlier. Glyph -5 with base 0
            // goes to bucket 123; anything beyond the range is pinned to 0 or 255.
            const int order = static_cast<int>(std::clamp<int64_t>(int64_t(glyph.mOrder) + layer.mBaseOrder + 128, 0, 255));
            GlyphDrawCommand& cmd = pool.commands[used++];
            const Rect& src = active.mScaledCharImageRects[c];
            cmd = GlyphDrawCommand{ active.mScaledImage,
                                    static_cast<int>(std::clamp<int64_t>(gx, INT32_MIN, INT32_MAX)),
                                    static_cast<int>(std::clamp<int64_t>(gy, INT32_MIN, INT32_MAX)),
                                    src,
                                    layer.mDrawMode,
                                    glyphColor,
                                    nullptr };
            // Appending at the tail keeps glyphs of equal order in the order they were queued.
            if (pool.last[order])
                pool.last[order]->mNext = &cmd;
            else
                pool.first[order] = &cmd;
            pool.last[order] = &cmd;
            if (rects)
                rects->push_back(Rect(cmd.mX, cmd.mY, src.mWidth, src.mHeight));
            end = std::max(end, pen + w + k);
        }
        pen = end;
    }
    // The width is the distance the pen travelled, including the last glyph's kerning.
    if (width)
        *width = static_cast<int>(std::clamp<int64_t>(pen - x, INT32_MIN, INT32_MAX));

    const Color saved = g->GetColor();
    for (int order = 0; order < 256; ++order) {
        for (GlyphDrawCommand* cmd = pool.first[order]; cmd; cmd = cmd->mNext) {
            // The context's draw mode is read before each command and put back after it, so a
            // command with -1 draws in that mode.
            const int mode = g->GetDrawMode();
            if (cmd->mDrawMode != -1)
                g->SetDrawMode(cmd->mDrawMode);
            g->SetColor(cmd->mColor);
            // A layer without an image still sets the colour, but draws nothing.
            if (cmd->mImage) {
                if (floatPositions)
                    g->DrawImageSrcF(cmd->mImage, static_cast<float>(cmd->mX), static_cast<float>(cmd->mY), cmd->mSrcRect);
                else
                    g->DrawImageSrc(cmd->mImage, cmd->mX, cmd->mY, cmd->mSrcRect);
            }
            g->SetDrawMode(mode);
        }
    }
    // Restores the colour the context had before the draw.
    g->mColor = saved;
    g->SetColorizeImages(colorize);
}

} // namespace Kivo
