/*
 * Checks how DDImage moves an image's pixels between its software bits and a DirectDraw surface on
 * the headless display. Tests cover how a colour key is picked, how each pixel layout reads back,
 * lock nesting, falling back to software when a step fails, surviving a display restart, and which
 * drawing calls go to the surface. Each test first calls Start to bring the display up at a chosen
 * depth, then builds images with Image. Bits reads back whatever GetBits gives, so after
 * DeleteAllNonSurfaceData it shows what the surface holds.
 */
#include "DisplayFixture.h"

#include "framework/graphics/Matrix3x3.h"

#include <future>
#include <vector>

namespace {

using displaytest::Desktop;
using Kivo::Color;
using Kivo::DDImage;
using Kivo::Rect;

// The fixture comes from DisplayTest, so the app, the display and the DirectDraw reset are already
// in place; these helpers add a desktop depth and image building.
class DDImageTest : public displaytest::DisplayTest {
protected:
    // bytes is the desktop's bytes per pixel: 2 selects 565 masks and 4 selects 32-bit ones, both
    // through Desktop. A failed ASSERT here returns from this helper only, not from the calling
    // test.
    void Start(int bytes)
    {
        SetDesktop(Desktop(1024, 768, bytes));
        ASSERT_EQ(display->Init(Window(), true), 0);
    }

    // Height is pixels.size() / width in integer division, so any pixels past the last full row
    // are dropped; 257 * 256 pixels at width 256 give 257 rows.
    std::unique_ptr<DDImage> Image(const std::vector<uint32_t>& pixels, int width)
    {
        auto image = std::make_unique<DDImage>(display.get());
        image->SetBits(pixels.data(), width, int(pixels.size()) / width);
        return image;
    }

    // Gives an empty vector when GetBits returns null. The size_t cast keeps width * height from
    // overflowing int.
    static std::vector<uint32_t> Bits(DDImage& image)
    {
        const uint32_t* bits = image.GetBits();
        if (!bits)
            return {};
        return std::vector<uint32_t>(bits, bits + size_t(image.mWidth) * image.mHeight);
    }

    // The 565 value `v` as ARGB that converts back to exactly `v`.
    static uint32_t From565(uint32_t v)
    {
        // Each 565 field is moved to the top of its 8-bit channel with the low bits zero: 0xF800
        // gives 0xFFF80000, and 0xFFFF gives 0xFFF8FCF8.
        return 0xFF000000u | ((v >> 11) & 31) << 19 | ((v >> 5) & 63) << 10 | (v & 31) << 3;
    }
};

// In these cases a key is the transparent pixel's colour at the desktop depth unless an opaque
// pixel already uses it; in 32-bit, opaque 0 and 2 give key 1, and opaque 0 and 1 give key 2.
// Partial alpha (0x80) means no surface at all.
TEST_F(DDImageTest, ColourKeyChoice)
{
    // surface says whether a surface can be made, keyed whether a colour key is set, and key is
    // the expected mColorKey.
    struct Case {
        const char* name;
        int bytes;
        std::vector<uint32_t> pixels;
        bool surface;
        bool keyed;
        uint32_t key;
    } cases[] = {
        { "translucent", 4, { 0xFF102030, 0x80FFFFFF }, false, false, 0 },
        { "opaque", 4, { 0xFF102030, 0xFF000000 }, true, false, 0 },
        { "32-bit free candidate", 4, { 0x00000005, 0xFF000000 }, true, true, 5 },
        { "32-bit black collides", 4, { 0x00000000, 0xFF000000, 0xFF000002 }, true, true, 1 },
        { "32-bit next free", 4, { 0x00000000, 0xFF000000, 0xFF000001 }, true, true, 2 },
        { "16-bit free candidate", 2, { 0x00FFFFFF, 0xFF000000 }, true, true, 0xFFFF },
        // Black collides; the key is the lowest free value of the last group.
        { "16-bit black collides", 2, { 0x00000000, 0xFF000000 }, true, true, 0xFFE0 },
        { "16-bit last group full", 2, { 0x00000000, 0xFF000000, From565(0xFFE0) }, true, true, 0xFFE1 },
    };
    // Start runs inside the loop so each case gets a display at its own depth.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.bytes);
        // The width is the pixel count, so every case is one row.
        auto image = Image(c.pixels, int(c.pixels.size()));
        // LockSurface must agree with GetSurface; the unlock is only done after a lock that
        // worked, so lock calls stay balanced.
        EXPECT_EQ(image->GetSurface() != nullptr, c.surface);
        EXPECT_EQ(image->LockSurface(), c.surface);
        if (c.surface)
            image->UnlockSurface();
        EXPECT_EQ(image->mHasColorKey, c.keyed);
        if (c.keyed) {
            EXPECT_EQ(image->mColorKey, c.key);
            // Read back from the surface alone: every pixel comes back
            // opaque, the transparent ones in the key's colour.
            image->DeleteAllNonSurfaceData();
            // Only alpha is checked here; the colours coming back depend on the key and the depth.
            const auto back = Bits(*image);
            for (size_t i = 0; i < c.pixels.size(); ++i)
                EXPECT_EQ(back[i] >> 24, 0xFFu) << i;
        }
    }
}

// Every one of the 65536 565 values is used by an opaque pixel, so no key is left for the
// transparent last row.
TEST_F(DDImageTest, NoFreeKeyMeansNoSurface)
{
    Start(2);
    std::vector<uint32_t> pixels(257 * 256, 0); // the last row transparent
    for (uint32_t v = 0; v < 65536; ++v)
        pixels[v] = From565(v);
    auto image = Image(pixels, 256);
    // The surface is refused and the software bits must stay exactly as they were set.
    EXPECT_FALSE(image->CreateSurfaceFromBits());
    EXPECT_EQ(image->mSurface, nullptr);
    EXPECT_EQ(Bits(*image), pixels);
}

// Each layout gives bytes per pixel and then the R, G and B masks. In 565, white loses its low
// bits (0xFFF8FCF8), but 0x80, 0x40 and 0xC0 have none below 565 precision and come back
// unchanged. In 555, green gets 5 bits, giving 0xF8F8F8. Both 32-bit orders come back exactly.
TEST_F(DDImageTest, ReadBackPerLayout)
{
    struct Case {
        platform::PixelLayout layout;
        uint32_t in, out;
    } cases[] = {
        { { 2, 0xF800, 0x07E0, 0x001F }, 0xFFFFFFFF, 0xFFF8FCF8 },
        { { 2, 0xF800, 0x07E0, 0x001F }, 0xFF8040C0, 0xFF8040C0 },
        { { 2, 0x7C00, 0x03E0, 0x001F }, 0xFFFFFFFF, 0xFFF8F8F8 },
        { { 4, 0xFF0000, 0xFF00, 0xFF }, 0xFF123456, 0xFF123456 },
        { { 4, 0xFF, 0xFF00, 0xFF0000 }, 0xFF123456, 0xFF123456 },
    };
    for (const Case& c : cases) {
        // Desktop's 32-bit default is replaced with the case's layout before the display starts.
        auto mode = Desktop(1024, 768);
        mode.layout = c.layout;
        SetDesktop(mode);
        ASSERT_EQ(display->Init(Window(), true), 0);
        auto image = Image({ c.in, c.in }, 2);
        ASSERT_TRUE(image->CreateSurfaceFromBits());
        image->DeleteAllNonSurfaceData();
        EXPECT_EQ(Bits(*image), (std::vector<uint32_t> { c.out, c.out })) << std::hex << c.in;
        const uint32_t* bits = image->GetBits();
        // The word just after the last pixel must still be the guard word once the bits are
        // rebuilt from the surface.
        EXPECT_EQ(bits[2], Kivo::MemoryImage::kGuardWord);
    }
}

// With a key of 0, black drawn onto the surface carries the key's colour;
// read back, it must stay black and visible.
TEST_F(DDImageTest, BlackDrawnOverAKeyOfZeroStaysVisible)
{
    Start(4);
    // No opaque pixel is black, so black, 0, becomes the key.
    auto image = Image({ 0xFFFFFFFF, 0x00000000 }, 2);
    ASSERT_TRUE(image->CreateSurfaceFromBits());
    ASSERT_TRUE(image->mHasColorKey);
    ASSERT_EQ(image->mColorKey, 0u);
    const auto black = Image({ 0xFF000000 }, 1);
    image->BltMirror(black.get(), 0, 0, Rect(0, 0, 1, 1), Color(255, 255, 255), 0);
    ASSERT_EQ(image->mBits, nullptr); // drawn into the surface
    // Pixel 1, transparent before, also comes back opaque black, as in ColourKeyChoice.
    EXPECT_EQ(Bits(*image), (std::vector<uint32_t> { 0xFF000000, 0xFF000000 }));
}

// An image drawn only in video memory has no bits: the matrix and triangle
// blits draw nothing instead of writing through a null pointer.
TEST_F(DDImageTest, TransformedBlitsIntoADrawDisabledImageDrawNothing)
{
    Start(4);
    auto target = Image(std::vector<uint32_t>(16, 0xFF000000), 4);
    ASSERT_TRUE(target->CreateSurfaceFromBits());
    // Dropping the bits and then forcing mDrawToBits gives an image that asks for software drawing
    // while GetBits returns null.
    target->DeleteAllNonSurfaceData();
    target->mDrawToBits = true;
    ASSERT_EQ(target->GetBits(), nullptr);
    Kivo::MemoryImage source;
    source.Create(2, 2);
    const Kivo::Matrix3x3 m;
    target->BltMatrix(&source, 1, 1, m, Rect(0, 0, 4, 4), Color::White, 0, Rect(0, 0, 2, 2), false);
    // One triangle with corners at (0, 0), (4, 0) and (0, 4).
    const Kivo::TriVertex tri[1][3] = { { { 0, 0, 0, 0, 0, 0 }, { 4, 0, 0, 1, 0, 0 }, { 0, 4, 0, 0, 1, 0 } } };
    target->BltTrianglesTex(&source, tri, 1, Rect(0, 0, 4, 4), Color::White, 0, 0, 0, false);
    // Cleared again so that Bits reads from the surface and checks that it is still all black.
    target->mDrawToBits = false;
    EXPECT_EQ(Bits(*target), std::vector<uint32_t>(16, 0xFF000000));
}

// LockSurface keeps a count: only the first call locks the surface and only the last unlock
// releases it. A direct Lock shows the real state at each step.
TEST_F(DDImageTest, NestedLocksLockOnce)
{
    Start(4);
    auto image = Image({ 0xFF000000 }, 1);
    ASSERT_TRUE(image->LockSurface());
    ASSERT_TRUE(image->LockSurface());
    DDSURFACEDESC desc {};
    desc.dwSize = sizeof desc;
    EXPECT_EQ(image->mSurface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    image->UnlockSurface();
    EXPECT_EQ(image->mSurface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    image->UnlockSurface();
    EXPECT_EQ(image->mSurface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    // Balances the direct Lock above, so the extra UnlockSurface meets a count of zero and returns
    // false.
    image->mSurface->Unlock(nullptr);
    EXPECT_FALSE(image->UnlockSurface());
}

TEST_F(DDImageTest, FailuresLeaveTheImageInSoftware)
{
    // Before the display exists.
    auto early = Image({ 0xFF112233 }, 1);
    // Before Init there is no display to make a surface on, so the pixels stay in software.
    EXPECT_EQ(early->GetSurface(), nullptr);
    EXPECT_EQ(Bits(*early), std::vector<uint32_t> { 0xFF112233 });

    Start(4);
    // Lock calls are made to fail with SURFACEBUSY, so CreateSurfaceFromBits cannot fill the
    // surface it creates.
    platform::DDraw().FailCall("Lock", DDERR_SURFACEBUSY);
    auto image = Image({ 0xFF112233 }, 1);
    EXPECT_FALSE(image->CreateSurfaceFromBits());
    EXPECT_EQ(image->mSurface, nullptr); // no surface with undefined pixels
    EXPECT_EQ(Bits(*image), std::vector<uint32_t> { 0xFF112233 });
    // Clears the injected failure before the next part runs.
    platform::ResetDDraw();

    // An image whose pixels are made on demand.
    DDImage blank(display.get());
    blank.Create(2, 2);
    blank.SetImageMode(false, false);
    EXPECT_TRUE(blank.CreateSurfaceFromBits());
}

TEST_F(DDImageTest, LifecycleRoundTrip)
{
    Start(2);
    // All four colours are exact 565 values, so a round trip through the 16-bit surface must give
    // them back unchanged.
    const std::vector<uint32_t> pixels { From565(0xF800), From565(0x07E0), From565(0x001F), From565(0x1234) };
    auto image = Image(pixels, 2);
    ASSERT_TRUE(image->GenerateDDSurface());
    image->PurgeBits(); // in 2D the surface keeps the only copy
    EXPECT_EQ(image->mBits, nullptr);
    ASSERT_NE(image->mSurface, nullptr);
    image->DeleteNativeData(); // before the display starts again
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_EQ(display->Init(Window(), true), 0);
    // After the restart ReInit makes the surface again from the pixels the image kept, still
    // without software bits.
    image->ReInit();
    EXPECT_NE(image->mSurface, nullptr);
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_EQ(Bits(*image), pixels);
}

TEST_F(DDImageTest, ResourceLoadingAsksForASurface)
{
    Start(4);
    // NewImage hands back a MemoryImage pointer, and the test owns it.
    std::unique_ptr<Kivo::MemoryImage> image(display->NewImage());
    const uint32_t pixel = 0xFF010203;
    image->SetBits(&pixel, 1, 1);
    EXPECT_FALSE(display->HasDisplaySurface(image.get()));
    display->RequestDisplaySurface(image.get());
    image->ReInit(); // after the display's next start
    EXPECT_TRUE(display->HasDisplaySurface(image.get()));
    // A MemoryImage the display did not make never gets a surface, even when one is asked for.
    Kivo::MemoryImage plain;
    display->RequestDisplaySurface(&plain);
    EXPECT_FALSE(display->HasDisplaySurface(&plain));
}

// An image the loading thread makes comes into the application's images
// whole: it is made under the display's lock, which the re-initialisation
// of every image after a switch takes (a half-made image was re-initialised
// from fields not yet set).
TEST_F(DDImageTest, AnImageIsMadeUnderTheDisplaysLock)
{
    Start(4);
    // added counts calls to AddMemoryImage; lockedAway counts the calls during which another
    // thread could not take mCritSect.
    int added = 0, lockedAway = 0;
    app.onAdd = [&](Kivo::MemoryImage*) {
        ++added;
        // The probe runs on its own thread, so it fails only when some thread holds the lock; it
        // releases the lock straight away and does not block the display. get() waits for the
        // answer.
        const bool free = std::async(std::launch::async, [&] {
                              const bool got = display->mCritSect.try_lock();
                              if (got)
                                  display->mCritSect.unlock();
                              return got;
                          }).get();
        lockedAway += free ? 0 : 1;
    };
    const std::unique_ptr<Kivo::MemoryImage> image(display->NewImage());
    // Cleared so that no later image made on the shared app runs the probe.
    app.onAdd = nullptr;
    EXPECT_EQ(added, 1);
    EXPECT_EQ(lockedAway, 1);
}

TEST_F(DDImageTest, VideoMemoryMovesTheSurface)
{
    Start(4);
    auto image = Image({ 0xFF445566 }, 1);
    ASSERT_TRUE(image->CreateSurfaceFromBits());
    platform::DDraw().logCalls = true;
    // Asking for no video memory makes no DirectDraw calls at all.
    image->SetVideoMemory(false);
    EXPECT_TRUE(platform::DDraw().calls.empty());
    // Moving to video memory drops the surface, and the pixel is kept in software.
    image->SetVideoMemory(true);
    EXPECT_EQ(image->mSurface, nullptr);
    EXPECT_EQ(Bits(*image), std::vector<uint32_t> { 0xFF445566 });
}

TEST_F(DDImageTest, AdoptingReplacesTheSurface)
{
    Start(4);
    DDImage image(display.get());
    image.SetSurface(display->mDrawSurface);
    // A second adopted surface replaces the first one; the width, 64, comes from the cursor area.
    image.SetSurface(display->mOldCursorArea);
    EXPECT_EQ(image.mWidth, 64);
    image.PurgeBits(); // untouched: adopted
    EXPECT_EQ(image.mSurface, display->mOldCursorArea);
}

TEST_F(DDImageTest, DrawingRoutes)
{
    Start(4);
    // mode is passed to FillRect. toSurface says the fill went to the surface, which leaves mBits
    // null. In these cases a plain fill through the surface reads back red as 0xFE, and software
    // fills give 0xFF.
    struct Case {
        const char* name;
        std::vector<uint32_t> pixels;
        bool surfaceFirst;
        bool is3D;
        int mode;
        bool toSurface;
        uint32_t result; // pixel 0 after filling it with (255, 0, 0, 255)
    } cases[] = {
        { "opaque", { 0xFF000000, 0xFF000000 }, false, false, 0, true, 0xFFFE0000 },
        { "additive", { 0xFF000000, 0xFF000000 }, false, false, 1, true, 0xFFFF0000 },
        { "other mode", { 0xFF000000, 0xFF000000 }, false, false, 2, true, 0xFF000000 },
        { "keyed", { 0xFF000000, 0x00000000 }, true, false, 0, false, 0xFFFF0000 },
        { "transparent, no key yet", { 0xFF000000, 0x00000000 }, false, false, 0, false, 0xFFFF0000 },
        { "translucent", { 0xFF000000, 0x80000000 }, false, false, 0, false, 0xFFFF0000 },
        { "3D in use", { 0xFF000000, 0xFF000000 }, false, true, 0, false, 0xFFFF0000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Image(c.pixels, 2);
        if (c.surfaceFirst) {
            ASSERT_TRUE(image->CreateSurfaceFromBits());
        }
        // The 3D flag is set for this fill only and cleared again, so later cases and teardown run
        // in 2D.
        display->mIs3D = c.is3D;
        image->FillRect(Rect(0, 0, 1, 1), Color(255, 0, 0), c.mode);
        display->mIs3D = false;
        EXPECT_EQ(image->mBits == nullptr, c.toSurface);
        EXPECT_EQ(Bits(*image)[0], c.result);
    }
}

// Mode 1 is the same mode value as the additive case above.
TEST_F(DDImageTest, AdditiveSmoothLinesDrawOnlyStraightOnes)
{
    Start(4);
    auto image = Image(std::vector<uint32_t>(16, 0xFF000000), 4);
    // A sloped line from (0, 0) to (3, 2) must leave every pixel black.
    image->DrawLineAA(0, 0, 3, 2, Color(0, 200, 0), 1);
    EXPECT_EQ(Bits(*image), std::vector<uint32_t>(16, 0xFF000000));
    // A level line across row 1 adds green 200 (0xC8) to indices 4 to 7; row 2 starts at index 8
    // and stays black.
    image->DrawLineAA(0, 1, 3, 1, Color(0, 200, 0), 1);
    const auto bits = Bits(*image);
    EXPECT_EQ(bits[4], 0xFF00C800u);
    EXPECT_EQ(bits[7], 0xFF00C800u);
    EXPECT_EQ(bits[8], 0xFF000000u);
}

// Calls the free read-back functions directly on descriptors built by hand, with no display
// involved.
TEST(SurfaceReadBack, MasksPlaceEachChannel)
{
    const uint16_t pixels16[2] = { 0xF800, 0xFFFF };
    DDSURFACEDESC2 desc {};
    desc.lpSurface = const_cast<uint16_t*>(pixels16);
    // A pitch of 4 bytes holds both 16-bit pixels on one row.
    desc.lPitch = 4;
    desc.ddpfPixelFormat.dwRBitMask = 0xF800;
    desc.ddpfPixelFormat.dwGBitMask = 0x07E0;
    desc.ddpfPixelFormat.dwBBitMask = 0x001F;
    uint32_t out[2] = {};
    Kivo::ReadSurfacePixels16(out, 2, 1, desc);
    // 0xF800 is the full red field, so red comes out as 0xF8 and alpha is set to 0xFF.
    EXPECT_EQ(out[0], 0xFFF80000u);
    EXPECT_EQ(out[1], 0xFFF8FCF8u);

    // A pitch of 8 bytes with width 1 reads index 0 and then index 2, skipping the zeros.
    const uint32_t pixels32[4] = { 0x00123456, 0, 0xFF654321, 0 }; // two rows, pitch of two pixels
    desc.lpSurface = const_cast<uint32_t*>(pixels32);
    desc.lPitch = 8;
    desc.ddpfPixelFormat.dwRBitMask = 0xFF;
    desc.ddpfPixelFormat.dwGBitMask = 0xFF00;
    desc.ddpfPixelFormat.dwBBitMask = 0xFF0000;
    Kivo::ReadSurfacePixels32(out, 1, 2, desc);
    // Red is the low byte here: 0x00123456 has R 0x56, G 0x34 and B 0x12, and gets alpha 0xFF even
    // though its top byte is 0.
    EXPECT_EQ(out[0], 0xFF563412u);
    EXPECT_EQ(out[1], 0xFF214365u);
}

} // namespace
