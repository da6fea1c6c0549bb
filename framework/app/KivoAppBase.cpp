/*
 * Holds the application object's setting maps, its construction and teardown, shutdown, the
 * hardware-acceleration question, the exit path, sound and muting, several host services and the
 * frame timer. The constructor makes the object gKivoApp and every host, loads system libraries,
 * seeds default texts and creates the widget and resource managers. The destructor takes these
 * down with dependents first and clears each global pointer only while it still points here.
 * Volume setters keep the wanted level in fields and give the devices zero while muteCount is
 * above zero, so Mute and Unmute only count and re-apply. kivoTimer is a lazily made singleton
 * whose Update shifts current ticks and game time into the previous ones.
 */
#include "framework/app/KivoAppBase.h"

#include "framework/display/D3DInterface.h"
#include "framework/display/D3DTester.h"
#include "framework/display/DDImage.h"

#include "framework/app/DebugOverlay.h"
#include "framework/core/Paths.h"
#include "framework/core/Strings.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/BassMusicInterface.h"
#include "framework/sound/SoundInstance.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Windows.h"
#include "platform/audio/Mixer.h"
#include "platform/dsound/DSound.h"
#include "platform/music/Bass.h"
#include "platform/music/Fmod.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Shell.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace Kivo {

bool KivoAppBase::GetBoolean(const std::string& name, bool defaultValue)
{
    // find rather than operator[], so a lookup never adds an entry; an absent name gives the
    // default.
    auto it = boolProperties.find(name);
    return it == boolProperties.end() ? defaultValue : it->second;
}

int KivoAppBase::GetInteger(const std::string& name, int defaultValue)
{
    auto it = intProperties.find(name);
    return it == intProperties.end() ? defaultValue : it->second;
}

double KivoAppBase::GetDouble(const std::string& name, double defaultValue)
{
    auto it = doubleProperties.find(name);
    return it == doubleProperties.end() ? defaultValue : it->second;
}

std::string KivoAppBase::GetString(const std::string& id, const std::string& defaultValue)
{
    auto it = stringProperties.find(id);
    // The default is returned as given, and only a stored wide value is narrowed.
    return it == stringProperties.end() ? defaultValue : WStringToString(it->second);
}

std::string KivoAppBase::GetString(const std::string& id)
{
    // An absent id and an id stored as an empty string both give "".
    return GetString(id, "");
}

void KivoAppBase::SetBoolean(const std::string& name, bool value)
{
    // operator[] inserts or overwrites, so the last value set for a name wins.
    boolProperties[name] = value;
}

void KivoAppBase::SetInteger(const std::string& name, int value)
{
    intProperties[name] = value;
}

void KivoAppBase::SetDouble(const std::string& name, double value)
{
    doubleProperties[name] = value;
}

void KivoAppBase::SetString(const std::string& id, const std::wstring& value)
{
    stringProperties[id] = value;
}

void KivoAppBase::InsertStringList(const std::string& id, const std::vector<std::wstring>& list)
{
    // map::insert keeps an existing entry, so a second list under the same id is dropped and the
    // first stays.
    stringVectorProperties.insert({ id, list });
}


KivoAppBase* gKivoApp = nullptr;

HMODULE gVersionDll = nullptr;
HMODULE gDDrawDll = nullptr;
HMODULE gDSoundDll = nullptr;

namespace {

[[noreturn]] void ExitProcess(int code)
{
    // std::exit runs static destructors and atexit handlers but does not unwind the caller's
    // stack.
    std::exit(code);
}

// Null until SetExitFunction; Exit then goes straight to std::exit.
ExitFunction gExitFunction = nullptr;

} // namespace

void SetExitFunction(ExitFunction function)
{
    // Passing nullptr restores the plain std::exit path.
    gExitFunction = function;
}

KivoAppBase::KivoAppBase()
{
    // Set first, so code reached from the rest of the constructor, such as kivoTimer's, already
    // finds the application.
    gKivoApp = this;
    SetWidgetHost(this);
    SetGraphicsHost(this);
    SetSoundHost(this);
    SetAudioHost(this);
    SetFontHost(this);

    // The libraries this system provides itself, looked up by name below and
    // by the sound code.
    platform::RegisterDirectSound();
    platform::RegisterBassLibrary();
    platform::RegisterFmodLibrary();
    platform::RegisterShellLibraries();

    gVersionDll = LoadLibraryA("version.dll");
    gDDrawDll = LoadLibraryA("ddraw.dll");
    gDSoundDll = LoadLibraryA("dsound.dll");
    // Paired with FreeJ2KCodec at the end of Shutdown.
    LoadJ2KCodec();

    char path[MAX_PATH];
    // GetModuleFileNameA returns 0 on failure, and then productVersion and programFolder keep
    // their defaults.
    if (GetModuleFileNameA(nullptr, path, MAX_PATH) > 0) {
        productVersion = GetProductVersion(path);
        programFolder = GetFileDir(path);
    }
    startTime = GetTickCount();
    lastPresentTime = nextDrawTime = timeGetTime();

    static const char* const kDefaultTexts[][2] = {
        { "DIALOG_BUTTON_OK", "OK" },
        { "DIALOG_BUTTON_CANCEL", "CANCEL" },
        { "UPDATE_CHECK_TITLE", "Update Check" },
        { "UPDATE_CHECK_BODY", "Checking if there are any updates available for this product ..." },
        { "UP_TO_DATE_TITLE", "Up to Date" },
        { "UP_TO_DATE_BODY", "There are no updates available for this product at this time." },
        { "NEW_VERSION_TITLE", "New Version" },
        { "NEW_VERSION_BODY", "There is an update available for this product.  Would you like to visit the web site to download it?" },
    };
    // Stored through SetString, which overwrites, so a properties file read later can replace any
    // of these by the same id.
    for (const auto& text : kDefaultTexts)
        SetString(text[0], StringToWString(text[1]));
    demoPrefix = "kivoapp";
    // Built from the prefix ("kivoapp" + ".dmo" = "kivoapp.dmo"); changing demoPrefix later does
    // not rebuild this name.
    demoFileName = demoPrefix + ".dmo";

    widgetManager = new WidgetManager(this);
    // The resource manager and the global resource host both use the member resourceHost, which
    // lives exactly as long as this object.
    resourceManager = new ResourceManager(&resourceHost);
    SetResourceHost(&resourceHost);

    // On a tablet PC page flipping is turned off.
    if (GetSystemMetrics(SM_TABLETPC) != 0) {
        tabletPC = true;
        flipAllowed = false;
    }
}

KivoAppBase::~KivoAppBase()
{
    // The loader fills objects that the teardown below deletes: it must
    // have ended first.
    WaitForLoadingThread();
    // Shutdown returns at once when the shutdown flag is already set, so an earlier call is not
    // repeated.
    Shutdown();

    // true allows the message-box question.
    KeepAccelerationChoice(true);

    // Each dialog leaves the widget manager before it is deleted, and all of this runs while the
    // manager still exists.
    for (auto& [id, dialog] : dialogMap) {
        widgetManager->RemoveWidget(dialog);
        delete dialog;
    }
    dialogMap.clear();
    dialogList.clear();
    // Widgets still waiting for deletion go before their manager.
    nestDepth = 0;
    safeDeleteList.Process(0);

    if (invisHwnd) {
        // The user data is zeroed before DestroyWindow, because the messages DestroyWindow sends
        // (WM_DESTROY, WM_NCDESTROY) arrive while this object is being torn down.
        SetWindowLongPtrA(invisHwnd, GWL_USERDATA, 0);
        DestroyWindow(invisHwnd);
        invisHwnd = nullptr;
    }
    delete widgetManager;
    widgetManager = nullptr;
    delete resourceManager;
    resourceManager = nullptr;
    if (GetResourceHost() == &resourceHost)
        SetResourceHost(nullptr);

    {
        // A lock_guard cannot be made conditionally, so it is held through a unique_ptr: the
        // display's lock is taken only when a display exists.
        std::unique_ptr<std::lock_guard<std::recursive_mutex>> lock;
        if (ddInterface)
            lock = std::make_unique<std::lock_guard<std::recursive_mutex>>(ddInterface->mCritSect);
        for (auto& [key, shared] : sharedImageMap) {
            delete shared.mImage;
            shared.mImage = nullptr;
        }
        sharedImageMap.clear();
    }

    // Overlays go before the display they were drawn with.
    FreeDebugOverlays();
    delete ddInterface;
    ddInterface = nullptr;
    delete musicInterface;
    musicInterface = nullptr;
    delete soundManager;
    soundManager = nullptr;

    if (hwnd) {
        SetWindowLongPtrA(hwnd, GWL_USERDATA, 0);
        DestroyWindow(hwnd);
        hwnd = nullptr;
    }
    if (handCursor)
        DestroyCursor(handCursor);
    if (draggingCursor)
        DestroyCursor(draggingCursor);
    handCursor = draggingCursor = nullptr;

    WriteDemoFile();

    if (mutex)
        CloseHandle(mutex);
    mutex = nullptr;
    // The libraries are freed only after every object that could call into them has been deleted.
    FreeLibrary(gVersionDll);
    FreeLibrary(gDDrawDll);
    FreeLibrary(gDSoundDll);
    gVersionDll = gDDrawDll = gDSoundDll = nullptr;

    // Each global is cleared only while it still points here, so a host installed in the meantime
    // stays.
    if (GetWidgetHost() == this)
        SetWidgetHost(nullptr);
    if (GetGraphicsHost() == this)
        SetGraphicsHost(nullptr);
    // GetSoundHost returns a reference, so its address is compared.
    if (&GetSoundHost() == this)
        SetSoundHost(nullptr);
    if (GetFontHost() == this)
        SetFontHost(nullptr);
    if (GetAudioHost() == this)
        SetAudioHost(nullptr);
    if (gKivoApp == this)
        gKivoApp = nullptr;
}

void KivoAppBase::KeepAccelerationChoice(bool mayAsk)
{
    // The caption is displayName plus a localised title; the text comes from the id with the
    // English text as fallback; the MessageBoxA answer is returned.
    auto ask = [this](const char* textId, const char* text) {
        const std::string caption =
            displayName + " " + GetString("HARDWARE_ACCEL_CONFIRMATION", "Hardware Acceleration Confirmation");
        return MessageBoxA(nullptr, GetString(textId, text).c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION);
    };
    bool asked = false;
    // Acts only when the 3D setting changed this session and a display exists.
    if (is3DChanged && ddInterface) {
        bool stored = false;
        const bool wasRead = RegistryReadBoolean("Is3D", &stored);
        D3DTester* tester = ddInterface->mD3DTester;
        // The choice is stored directly when the registry already held Is3D, or when the tester
        // ran with neither failure nor warning. Otherwise a switched-on 3D mode is kept only on a
        // yes; a no turns mIs3D off without writing.
        if (wasRead || (tester && tester->mFailureReason.empty() && tester->mWarning.empty())) {
            RegistryWriteInteger("Is3D", ddInterface->mIs3D ? 1 : 0);
        } else if (ddInterface->mIs3D && mayAsk) {
            asked = true;
            if (ask("HARDWARE_ACCEL_SWITCHED_ON",
                    "Hardware Acceleration was switched on during this session.\r\n"
                    "If this resulted in slower performance, it should be switched off.\r\n"
                    "Would you like to keep Hardware Acceleration switched on?") == IDYES)
                RegistryWriteInteger("Is3D", 1);
            else
                ddInterface->mIs3D = false;
        }
    }
    // Skipped when the first question was asked; a no stores 0, and a yes leaves the registry as
    // it was.
    if (!asked && mayAsk && ddInterface && gD3DRenderTargetFailed && !screensaverMode &&
        ask("HARDWARE_ACCEL_NOT_WORKING",
            "Hardware Acceleration may not have been working correctly during this session.\r\n"
            "If you noticed graphics problems, you may want to turn off Hardware Acceleration.\r\n"
            "Would you like to keep Hardware Acceleration switched on?") == IDNO)
        RegistryWriteInteger("Is3D", 0);
}

void KivoAppBase::ShowResourceError(bool exit)
{
    // Example: a damaged archive exits with 1; any other resource failure exits with 0.
    Popup(resourceManager->GetErrorText());
    if (exit)
        Exit(resourceManager->GetDamagedArchive().empty() ? 0 : 1);
}

void KivoAppBase::LoadResourceManifest()
{
    if (!resourceManager->ParseResourcesFile("properties\\resources.xml"))
        ShowResourceError(true);
}

void KivoAppBase::Exit(int code)
{
    // When the installed function returns, ExitProcess below still ends the process.
    if (gExitFunction)
        gExitFunction(code);
    ExitProcess(code);
}

void KivoAppBase::Shutdown()
{
    // mainThreadId 0 means it is not yet known, and then any thread may proceed. From another
    // thread the call only flags loadingFailed and leaves the shutdown to the main thread.
    if (mainThreadId != 0 && GetCurrentThreadId() != mainThreadId) {
        loadingFailed = true;
        return;
    }
    if (shutdown)
        return;
    // The flags are set before ShutdownHook, so a re-entrant call returns at the check above.
    exitNestedLoops = true;
    shutdown = true;
    ShutdownHook();
    // Demo playback changed the volumes; the saved levels come back before the settings are
    // written below.
    if (demoPlaying) {
        SetMusicVolume(savedMusicVolume);
        SetSfxVolume(savedSfxVolume);
    }
    if (musicInterface)
        musicInterface->StopAllMusic();
    // A fullscreen display mode is restored before the window is hidden.
    if (ddInterface && !ddInterface->mIsWindowed)
        ddInterface->RestoreDisplayMode();
    if (hwnd)
        ShowWindow(hwnd, SW_HIDE);
    if (registryLoaded)
        WriteToRegistry();
    // Resetting the optional ends the start-up registry batch.
    startupRegistryWrites.reset();
    FreeJ2KCodec();
}

void KivoAppBase::SaveForSessionEnd()
{
    if (savedForSessionEnd)
        return;
    // The flag is set before the writes, so a second session-end message writes nothing.
    savedForSessionEnd = true;
    PreTerminate();
    WriteToRegistry();
    WriteTeardownState();
    KeepAccelerationChoice(false);
}

// Runs inside the crash handler, on a thread that may have stopped halfway
// through the sound, window or cursor code: only what needs no lock and no
// allocation. The sound goes quiet at the mixer's next buffer and the
// window leaves the screen; the report process's own window shows the arrow.
void KivoAppBase::OnCrash()
{
    platform::audio::Mixer::SilenceAll();
    platform::HideWindowAfterCrash();
    crashed = true;
}

void KivoAppBase::DialogButtonPress(int dialogId, int buttonId)
{
    // Example: dialog 5 with button 1000 gives 2005, with 1001 gives 3005; other buttons are
    // ignored.
    if (buttonId == 1000)
        ButtonPress(dialogId + 2000);
    else if (buttonId == 1001)
        ButtonPress(dialogId + 3000);
}

void KivoAppBase::DialogButtonDepress(int dialogId, int buttonId)
{
    if (buttonId == 1000)
        ButtonDepress(dialogId + 2000);
    else if (buttonId == 1001)
        ButtonDepress(dialogId + 3000);
}

MusicInterface* KivoAppBase::CreateMusicInterface(HWND window)
{
    // With music disabled, callers still get an interface, the base one.
    if (musicDisabled)
        return new MusicInterface();
    return new BassMusicInterface(window);
}

// Sound.

void KivoAppBase::PlaySample(int id, double volume)
{
    if (!soundManager)
        return;
    // An unknown id gives no instance, and nothing plays.
    if (SoundInstance* instance = soundManager->GetSoundInstance(unsigned(id))) {
        instance->SetVolume(volume);
        instance->Play(false, true);
    }
}

void KivoAppBase::PlaySample(int id, int pan)
{
    if (!soundManager)
        return;
    if (SoundInstance* instance = soundManager->GetSoundInstance(unsigned(id))) {
        instance->SetPan(pan);
        instance->Play(false, true);
    }
}

void KivoAppBase::PlaySample(int id)
{
    if (!soundManager)
        return;
    if (SoundInstance* instance = soundManager->GetSoundInstance(unsigned(id)))
        instance->Play(false, true);
}

double KivoAppBase::GetMasterVolume()
{
    // 0 when there is no sound manager.
    return soundManager ? soundManager->GetMasterVolume() : 0;
}

void KivoAppBase::SetMasterVolume(double volume)
{
    // Also stored in sfxVolume, so a later SetSfxVolume, Mute or Unmute re-applies this level.
    sfxVolume = volume;
    if (soundManager)
        soundManager->SetMasterVolume(volume);
}

void KivoAppBase::SetMusicVolume(double volume)
{
    musicVolume = volume;
    if (musicInterface)
        musicInterface->SetVolume(muteCount > 0 ? 0.0 : volume);
}

void KivoAppBase::SetSfxVolume(double volume)
{
    sfxVolume = volume;
    if (soundManager)
        soundManager->SetVolume(muteCount > 0 ? 0.0 : volume);
}

void KivoAppBase::Mute(bool autoMute)
{
    // Counted: two Mutes need two Unmutes before sound returns.
    ++muteCount;
    if (autoMute)
        ++autoMuteCount;
    SetMusicVolume(musicVolume);
    SetSfxVolume(sfxVolume);
}

void KivoAppBase::Unmute(bool autoMute)
{
    // At a count of 0 nothing is decremented, and the volumes are only re-applied.
    if (muteCount > 0) {
        --muteCount;
        if (autoMute)
            --autoMuteCount;
    }
    SetMusicVolume(musicVolume);
    SetSfxVolume(sfxVolume);
}

double KivoAppBase::GetLoadingThreadProgress()
{
    if (loadingHandedOver)
        return 1.0;
    // A total of 0 gives 0 instead of a division by zero.
    if (!loadingStarted || loadingTotal == 0)
        return 0.0;
    // Example: 30 of 40 gives 0.75; 45 of 40 is clamped to 1.0.
    return std::min(1.0, double(loadingCount) / loadingTotal);
}

// The hosts.

HMODULE KivoAppBase::GetDSoundModule()
{
    return gDSoundDll;
}

void KivoAppBase::FatalError(const std::string& text, const std::string& caption, UINT type)
{
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), type);
    // Always exits with 0 after the box is closed.
    Exit(0);
}

bool KivoAppBase::LockScreenImage(Image*)
{
    return false;
}

void KivoAppBase::UnlockScreenImage(Image*)
{
}

NativeDisplay* KivoAppBase::GetNativeDisplay()
{
    return ddInterface;
}

bool KivoAppBase::ReadTexturesToBits(MemoryImage* image)
{
    return ddInterface && ddInterface->ReadTexturesToBits(image);
}

bool KivoAppBase::BeginSurfaceText(Image* image, HDC* dc)
{
    // *dc is cleared first, so every failure after this check leaves it null.
    if (!dc)
        return false;
    *dc = nullptr;
    auto* surfaceImage = dynamic_cast<DDImage*>(image);
    return surfaceImage && surfaceImage->BeginSurfaceText(dc);
}

void KivoAppBase::EndSurfaceText(Image* image, HDC dc)
{
    if (auto* surfaceImage = dynamic_cast<DDImage*>(image))
        surfaceImage->EndSurfaceText(dc);
}

bool KivoAppBase::IsDrawSurface3D(const Image* image)
{
    auto* surfaceImage = dynamic_cast<const DDImage*>(image);
    // True only with a display and a DDImage that is a 3D target.
    return ddInterface && surfaceImage && surfaceImage->Is3DTarget();
}

bool KivoAppBase::Is3DAccelerated()
{
    return ddInterface && ddInterface->mIs3D;
}

// The frame timer.

kivoTimer* kivoTimer::sInstance = nullptr;
double (*kivoTimer::sGameTime)() = nullptr;

kivoTimer::kivoTimer()
{
    sInstance = this;
    // Previous and current start equal, so the first elapsed values are 0.
    mCurTicks = mPrevTicks = gKivoApp ? uint32_t(gKivoApp->updateCount) : 0;
    mCurTime = mPrevTime = sGameTime ? sGameTime() : 0.0;
}

kivoTimer::~kivoTimer()
{
    if (sInstance == this)
        sInstance = nullptr;
}

kivoTimer* kivoTimer::Instance()
{
    // The pointer returned by new is not needed here, because the constructor stores itself in
    // sInstance.
    if (!sInstance)
        new kivoTimer();
    return sInstance;
}

void kivoTimer::Delete()
{
    // The destructor clears sInstance, so the next Instance makes a fresh timer; with no timer
    // this deletes null and does nothing.
    delete sInstance;
}

void kivoTimer::Update()
{
    mPrevTicks = mCurTicks;
    mPrevTime = mCurTime;
    // Example: update counts 100 then 103 give GetElapsedMs 30, at 10 ms per update.
    mCurTicks = gKivoApp ? uint32_t(gKivoApp->updateCount) : 0;
    mCurTime = sGameTime ? sGameTime() : 0.0;
}

} // namespace Kivo
