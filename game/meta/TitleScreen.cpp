/*
 * Runs the startup screen: a LogoSequence fades each logo in and out, then a layered town scene
 * rises while the loading bar fills with the loading thread's progress. Logos come from image
 * resources and, when the branding setting is on, from a list file of image paths and checksums
 * checked with ComputeBrandingChecksum. mState moves forward in steps. LoadingComplete marks it
 * loaded, Update switches to waiting once the logos are over and the scene has fully risen, and a
 * click or key then starts a fade whose callback hands over to the first screen. Most motion runs
 * through mCurrent and mSpeed pairs advanced in UpdateF.
 */
#include "game/meta/TitleScreen.h"

#include "framework/app/KivoAppBase.h"
#include "framework/core/FastMath.h"
#include "framework/display/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/Transform.h"
#include "framework/resources/ResourceHelpers.h"
#include "framework/sound/MusicManager.h"
#include "framework/widgets/WidgetManager.h"
#include "game/ui/Callback.h"
#include "game/ui/FadingLabel.h"
#include "game/ui/FullscreenFadder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

namespace {

constexpr float kPi = 3.1415925f;
constexpr int kSegments = 19;
// One nineteenth of the progress range per segment of the bar.
constexpr float kSegmentSize = 0.05263158f;

// One line of the file without its line end (a '\r' of a Windows line end
// included); false at the end of the file.
bool ReadLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

} // namespace

uint32_t ComputeBrandingChecksum(const ImageLib::Image* image)
{
    // Missing pixels or a non-positive size give 0.
    if (!image || !image->mBits || image->mWidth <= 0 || image->mHeight <= 0)
        return 0;
    // Sums every second element of the first width*height-2, each XORed with 0x1F, wrapping modulo
    // 2^32. A 2x2 image sums only element 0, and a 1x1 image gives n = -1 and sums nothing.
    const int64_t n = int64_t(image->mWidth) * image->mHeight - 2;
    uint32_t sum = 0;
    for (int64_t i = 0; i < n; i += 2)
        sum += image->mBits[i] ^ 0x1Fu;
    return sum;
}

uint32_t ParseBrandingChecksum(const std::string& line)
{
    uint32_t value = 0;
    // Reads leading decimal digits only: "123abc" gives 123, an empty line or a leading non-digit
    // gives 0, and large values wrap modulo 2^32.
    for (char c : line) {
        if (c < '0' || c > '9')
            break;
        value = value * 10u + uint32_t(c - '0');
    }
    return value;
}

int ProgressSegments(float p, float* remainder)
{
    // Example: p = 0.5 gives 0.5 / 0.0526 = 9.5, so 9 whole segments and a remainder of 0.5 for
    // the partly lit tenth.
    int n = p > 0 ? int(p / kSegmentSize) : 0;
    float r = 0;
    // Full bar: the remainder is zero, so no partial segment is drawn past the last one.
    if (n >= kSegments) {
        n = kSegments;
    } else {
        r = (p - float(n) * kSegmentSize) / kSegmentSize;
        // Negative progress leaves n at 0 with a negative fraction, which is clamped here.
        if (r < 0)
            r = 0;
    }
    if (remainder)
        *remainder = r;
    return n;
}

int ProgressSegmentX(int i)
{
    // Segments sit 13.4 px apart starting at x 32, floored: 0 gives 32, 1 gives 45, 2 gives 58.
    return 32 + int(std::floor(13.4 * i));
}

// The logos.

LogoSequence::~LogoSequence()
{
    // Only logos added as owned are deleted; the others are left to whoever supplied them.
    for (const Logo& logo : mLogos)
        if (logo.mOwned)
            delete logo.mImage;
}

void LogoSequence::AddLogo(Kivo::Image* image, bool owned)
{
    mLogos.push_back({ image, owned });
}

void LogoSequence::Skip()
{
    mHold = 0;
    // A logo still fading in jumps to the matching point of its fade-out, for example 0.3 to 0.7,
    // which has the same overlay alpha.
    if (mFade.mCurrent <= 0.5f)
        mFade.mCurrent = 1.0f - mFade.mCurrent;
}

void LogoSequence::Update()
{
    // Moves to the next logo only once the fade has stopped; the new logo restarts at fade 0, with
    // a hold of 200 and zoom 1.
    if (!IsRunning() || mFade.IsMoving())
        return;
    ++mCurrent;
    mHold = 200;
    mFade.mCurrent = 0;
    mZoom = 1.0f;
}

void LogoSequence::UpdateF(float fraction)
{
    if (!IsRunning())
        return;
    // Near the fade midpoint, where the logo is fully visible, the hold counts down instead of the
    // fade advancing.
    if (mHold > 0 && std::fabs(mFade.mCurrent - 0.5f) < 0.01f)
        mHold -= fraction;
    else
        mFade.Update(fraction);
    if (mZoomEnabled)
        mZoom += fraction * 0.0002f;
}

int LogoSequence::OverlayAlpha() const
{
    // Fade 0 gives 255 (covered), 0.5 gives 0 (clear) and 1 returns to about 255, so the logo
    // appears and disappears over one fade.
    return 255 - int(255 * std::sin(mFade.mCurrent * kPi));
}

void LogoSequence::Draw(Kivo::Graphics* g, int screenWidth, int screenHeight)
{
    if (!IsRunning())
        return;
    Kivo::Image* image = mLogos[mCurrent].mImage;
    if (!image)
        return;
    g->PushState();
    if (mZoomEnabled) {
        Kivo::Transform transform;
        transform.Scale(mZoom, mZoom);
        // Zoomed logos are placed at the screen center through the transform; unzoomed ones are
        // centered by their cel size.
        g->DrawImageTransformF(image, transform, 0.5f * screenWidth - 0.5f, 0.5f * screenHeight - 0.5f);
    } else {
        g->DrawImage(image, (screenWidth - image->GetCelWidth()) / 2, (screenHeight - image->GetCelHeight()) / 2);
    }
    // The overlay is a full-screen fill in mOverlayColor at the alpha above, drawn over the logo.
    g->SetColorizeImages(true);
    Kivo::Color overlay = mOverlayColor;
    overlay.mAlpha = OverlayAlpha();
    g->SetColor(overlay);
    g->FillRect(0, 0, screenWidth, screenHeight);
    g->PopState();
}

// The screen.

TitleScreen::TitleScreen(Kivo::KivoAppBase* app) : mApp(app)
{
    mWidgetFlagsMod.mAddFlags |= Kivo::WIDGETFLAGS_MARK_DIRTY;
    Resize(0, 0, app->GetWidth(), app->GetHeight());
    mLineBack = GetImageById("IMAGE_LOAD_LINE_BACK");
    mLineFore = GetImageById("IMAGE_LOAD_LINE_FORE");
    mLogos = new LogoSequence();
    // The maker logo goes first, or after any branding logos when this setting is on.
    const bool makerLast = app->GetBoolean("olvane_logo_last", false);
    if (!makerLast)
        mLogos->AddLogo(GetImageById("IMAGE_LOAD_OLVANE"), false);
    if (app->GetBoolean("branding", false))
        LoadBranding();
    if (makerLast)
        mLogos->AddLogo(GetImageById("IMAGE_LOAD_OLVANE"), false);

    mBlackFade.mCurrent = 1;
    mLabelAlpha.mCurrent = 1;
    mSceneRise.mCurrent = 0;
    mLineSlide.mCurrent = 0;
    // The bar will slide down by its own height plus 20. With mLineY at screen height minus bar
    // height minus 5, it ends 15 px below the screen.
    mLineSlide.mTarget = float((mLineBack ? mLineBack->GetHeight() : 0) + 20);
}

TitleScreen::~TitleScreen()
{
    RemoveAllWidgets(false);
    delete mClickLabel;
    delete mLogos;
}

void TitleScreen::LoadBranding(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return;
    std::string path, sum;
    // The file is pairs of lines, a path then a checksum; reading stops when either is missing, so
    // an unpaired last line is ignored.
    while (ReadLine(in, path) && ReadLine(in, sum)) {
        // Backslashes in paths become forward slashes before loading.
        std::replace(path.begin(), path.end(), '\\', '/');
        std::unique_ptr<ImageLib::Image> decoded(ImageLib::GetImage(path));
        // Images that fail to load, or whose checksum does not match, are skipped without notice.
        if (!decoded || ComputeBrandingChecksum(decoded.get()) != ParseBrandingChecksum(sum))
            continue;
        // The display image takes a copy of the pixels; the decoded image
        // keeps and frees its own.
        Kivo::MemoryImage* logo = mApp->ddInterface ? new Kivo::DDImage(mApp->ddInterface)
                                                    : new Kivo::MemoryImage(mApp);
        logo->mFilePath = path;
        logo->mD3DFlags |= 8; // a texture in A8R8G8B8
        logo->SetBits(decoded->mBits, decoded->mWidth, decoded->mHeight);
        // Branding logos are owned by the sequence and deleted with it.
        mLogos->AddLogo(logo, true);
    }
}

void TitleScreen::Update()
{
    Widget::Update();
    mLoadingProgress = float(mApp->GetLoadingThreadProgress());
    mLogos->Update();
    const bool logosOver = !mLogos->IsRunning();
    // Once the logos are over, the scene starts rising at 0.002 per unit.
    if (logosOver)
        mSceneRise.mSpeed = 0.002f;
    // All three must hold: loading reported done, logos over and the scene fully risen.
    if (mState == STATE_LOADED && logosOver && mSceneRise.mCurrent == 1.0f) {
        mState = STATE_WAITING;
        MusicManager::Instance()->PlayMenuMusic();
        // The loading bar slides away and the loading label starts fading, while the click label
        // fades in after a delay of 0.7.
        mLineSlide.mSpeed = 1.2f;
        mLabelAlpha.mSpeed = 0.02f;
        mClickLabel = new LabelClickToContinue(Kivo::Color(255, 255, 255));
        AddWidget(mClickLabel);
        mClickLabel->FadeTo(false, false);
        mClickLabel->FadeTo(true, true);
        mClickLabel->SetDelay(0.7f);
        PlaySoundById("SOUND_GAME_LOADED");
    }
}

void TitleScreen::UpdateF(float fraction)
{
    mLoadingProgress = float(mApp->GetLoadingThreadProgress());
    mLogos->UpdateF(fraction);
    mLineSlide.Update(fraction);
    mLabelAlpha.Update(fraction);
    // The black cover fades and the scene rises only after the last logo.
    if (!mLogos->IsRunning()) {
        mBlackFade.mSpeed = 0.02f;
        mBlackFade.Update(fraction);
        mSceneRise.Update(fraction);
    }
}

void TitleScreen::Draw(Kivo::Graphics* g)
{
    g->SetColorRGBA(0, 0, 0, 255);
    g->FillRect(0, 0, mWidth, mHeight);
    mLogos->Draw(g, mApp->GetWidth(), mApp->GetHeight());
    if (mLogos->IsRunning())
        return;

    // e eases the rise from 0 to 1. Each layer moves a different distance and direction with it,
    // and wave adds a slow bob of up to 4 px, scaled per layer.
    const float e = Kivo::CosInterpolateRefined(0.0f, 1.0f, mSceneRise.mCurrent);
    const float wave = 4 * Kivo::FastSin(float(mUpdateCount) / 150);
    struct Layer {
        const char* mId;
        float mY;
    };
    const Layer layers[] = {
        { "IMAGE_LOAD_VILLAGE_SKY", -50 * e - wave },
        { "IMAGE_LOAD_VILLAGE_LAYER1", 397 - 150 * e - 1.5f * wave },
        { "IMAGE_LOAD_VILLAGE_LAYER2", 165 - 100 * e - wave },
        { "IMAGE_LOAD_VILLAGE_LAYER3", 250 + 100 * e + wave },
        { "IMAGE_LOAD_VILLAGE_LAYER4", 126 + 200 * e + 2 * wave },
    };
    for (const Layer& layer : layers)
        if (Kivo::Image* image = GetImageById(layer.mId))
            g->DrawImageF(image, 0, layer.mY);
    if (Kivo::Image* titleImage = GetImageById("IMAGE_LOAD_TITLE"))
        g->DrawImageF(titleImage, float((800 - titleImage->GetWidth()) / 2), 50 - 30 * e);

    if (Kivo::Font* font = GetFontById("FONT_LOADING")) {
        g->SetFont(font);
        g->SetColorRGBA(255, 255, 255, int(mLabelAlpha.mCurrent * 255));
        const std::string text = GetStringById("label_loading");
        g->DrawString(text, 400 - g->StringWidth(text) / 2, 525);
    }

    if (mLineBack && mLineFore) {
        // Bar position and width are measured once, at the first draw that has both images.
        if (!mLineMeasured) {
            mLineMeasured = true;
            mLineY = mApp->GetHeight() - mLineBack->GetHeight() - 5;
            mLineWidth = mLineBack->GetWidth();
        }
        // The bar shows the lower of the rise and the loading progress, so it never runs ahead of
        // the scene.
        const float p = std::min(mSceneRise.mCurrent, mLoadingProgress);
        g->PushState();
        g->Translate((mWidth - mLineWidth) / 2, int(mLineSlide.mCurrent) + mLineY);
        g->DrawImage(mLineBack, 0, 0);
        float r = 0;
        const int n = ProgressSegments(p, &r);
        for (int i = 0; i < n; ++i)
            g->DrawImage(mLineFore, ProgressSegmentX(i), 18);
        // The partly filled next segment is drawn at an alpha scaled by the remainder.
        if (r > 0) {
            g->SetColorizeImages(true);
            g->SetColorRGBA(255, 255, 255, int(r * 255));
            g->DrawImage(mLineFore, ProgressSegmentX(n), 18);
        }
        g->PopState();
    }

    // The black cover is drawn only while its fade is still moving.
    if (mBlackFade.IsMoving()) {
        g->SetColorRGBA(0, 0, 0, int(mBlackFade.mCurrent * 255));
        g->FillRect(0, 0, mWidth, mHeight);
    }
}

void TitleScreen::Press()
{
    // Presses count only while waiting, so repeated clicks start just one fade.
    if (mState != STATE_WAITING)
        return;
    mState = STATE_LEAVING;
    new FullscreenFadder(false, new CB_Callback<TitleScreen, void>(this, &TitleScreen::OnFadeOutDone));
}

void TitleScreen::MouseDown(int, int, int)
{
    mLogos->Skip();
    Press();
}

void TitleScreen::KeyDown(int key)
{
    mLogos->Skip();
    // Any key skips a logo; Enter, space or Escape also leave the title.
    if (key == 13 || key == 32 || key == 27)
        Press();
}

void TitleScreen::LoadingComplete()
{
    mState = STATE_LOADED;
    // A set_start_level setting hands over at once, without waiting for a press.
    if (mApp->GetInteger("set_start_level", -1) != -1)
        HandOver();
}

void TitleScreen::OnFadeOutDone()
{
    HandOver();
}

void TitleScreen::HandOver()
{
    // The screen takes itself off the manager and asks the app to delete it, then opens the first
    // screen when the app is a FirstScreenHost.
    if (mManager)
        mManager->RemoveWidget(this);
    mApp->SafeDeleteWidget(this);
    if (auto* host = dynamic_cast<FirstScreenHost*>(mApp))
        host->ShowFirstScreen();
}
