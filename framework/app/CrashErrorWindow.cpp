#include "framework/app/CrashErrorWindow.h"

#include "framework/app/CrashCatcher.h"
#include "framework/app/DemoDialogs.h"
#include "framework/app/KivoAppBase.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/MultiLineEditWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Window.h"

#include <vector>

namespace Kivo {
namespace {

bool Offers(const CrashReportWindows& flow)
{
    return flow.catcher.allowSubmit && !flow.catcher.submitHost.empty();
}

// The report's lines (ended by "\r\n" or "\n"), each broken to fit `width`
// pixels of `font`: after its last blank that fits, or where it stops fitting.
std::vector<std::string> WrapLines(const std::string& text, Font& font, int width)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        while (line.size() > 1 && font.StringWidth(line) > width) {
            size_t fit = 1;
            while (fit < line.size() && font.StringWidth(line.substr(0, fit + 1)) <= width)
                ++fit;
            const size_t blank = line.rfind(' ', fit);
            const size_t cut = blank != std::string::npos && blank > 0 ? blank : fit;
            lines.push_back(line.substr(0, cut));
            line.erase(0, line[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back(line);
    }
    return lines;
}

// The window's buttons in a system font of `points` points.
void UseButtonFont(Dialog& window, const char* face, int points, bool bold)
{
    SysFont font(face, points, bold);
    window.SetButtonFont(&font);
}

// The windows' style: a caption, a system menu and a minimise box.
constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

} // namespace

CrashWindow::CrashWindow(int id, const std::string& text, const std::string& footer, int buttonMode)
    : Dialog(nullptr, nullptr, id, true, text, "", footer, buttonMode)
{
    mDialogListener = nullptr;
    // A plain window text: from the left.
    mTextJustify = -1;
}

void CrashWindow::Draw(Graphics* g)
{
    g->SetColor(GetColor(DIALOG_COLOR_BKG));
    g->FillRect(0, 0, mWidth, mHeight);
    g->SetFont(HeaderFont());
    g->SetColor(GetColor(DIALOG_COLOR_HEADER));
    DrawWordWrapped(g, mDialogHeader, mTextRect, -1, mTextJustify);
}

void CrashWindow::MouseDownButton(int, int, int, int) {}

void CrashWindow::MouseUpButton(int, int, int, int) {}

void CrashWindow::MouseDrag(int, int) {}

CrashBoxWindow::CrashBoxWindow(int id, const std::string& text, const std::string& footer, int buttonMode)
    : CrashWindow(id, text, footer, buttonMode)
{
    mTextRect = Rect(8, 8, 384, 84);
    mHeaderFont = new SysFont("Arial", 9, true);
    UseButtonFont(*this, "Tahoma", 10, true);
}

void CrashBoxWindow::Resize(int x, int y, int width, int height)
{
    Dialog::Resize(x, y, width, height);
    if (mBox)
        mBox->Resize(8, 92, 384, 168);
    if (mNoButton) {
        mYesButton->Resize(8, 268, 188, 24);
        mNoButton->Resize(204, 268, 188, 24);
    } else if (mYesButton) {
        mYesButton->Resize(8, 268, 384, 24);
    }
}

CrashErrorWindow::CrashErrorWindow(CrashReportWindows& flow)
    : CrashBoxWindow(kWindowId, "An unexpected error has occured!", "Close Now",
          Offers(flow) ? BUTTONS_OK_CANCEL : BUTTONS_FOOTER)
    , mReport(nullptr)
    , mFlow(flow)
    , mOffersSend(Offers(flow))
{
    // The report in a small fixed-pitch face, as it reads in "crash.txt".
    mLinesFont = new SysFont("Courier New", 8);
    mReport = new LineListWidget(mLinesFont);
    mReport->mWantsFocus = true;
    mReport->mBarAlways = true;
    mBox = mReport;
    AddWidget(mReport);
    if (mOffersSend) {
        mYesButton->mLabel = "Send Report";
        mNoButton->mLabel = "Close Now";
        // Sending needs the crashed program's product and demo details.
        mYesButton->SetDisabled(!flow.hasApp);
    }
    Resize(0, 0, kPlace.width, kPlace.height);
}

CrashErrorWindow::~CrashErrorWindow()
{
    RemoveWidget(mReport);
    delete mReport;
}

void CrashErrorWindow::Resize(int x, int y, int width, int height)
{
    CrashBoxWindow::Resize(x, y, width, height);
    if (mReport)
        WrapReport();
}

void CrashErrorWindow::WrapReport()
{
    mReport->mLines.clear();
    const int textWidth = mReport->mWidth - LineListWidget::kBarWidth - 8;
    for (std::string& line : WrapLines(mFlow.catcher.errorText, *mLinesFont, textWidth))
        mReport->mLines.push_back({ std::move(line), 0 });
    mReport->ScrollTo(mReport->mTopLine);
}

void CrashErrorWindow::MouseWheel(int delta)
{
    mReport->MouseWheel(delta);
}

void CrashErrorWindow::ButtonDepress(int id)
{
    Dialog::ButtonDepress(id);
    if (id == ID_YES && mOffersSend)
        mFlow.ShowDetails();
    else if (id == ID_YES || id == ID_NO)
        mFlow.Finish();
}

CrashDetailsWindow::CrashDetailsWindow(CrashReportWindows& flow)
    : CrashBoxWindow(kWindowId, "Please help out by providing as much information as you can about this crash.", "",
          BUTTONS_OK_CANCEL)
    , mEdit(new MultiLineEditWidget(100, this))
    , mFlow(flow)
{
    mYesButton->mLabel = "Continue";
    mNoButton->mLabel = "Abort";
    mYesButton->SetDisabled(!flow.hasApp);
    SysFont font("Tahoma", 8);
    mEdit->SetFont(&font);
    mEdit->mMaxChars = kMaxUserText;
    mEdit->mBarAlways = true;
    // What a player types on a Western keyboard (é, ß, Ñ), as a box of the
    // window system's own would take it.
    mEdit->mTakesHighChars = true;
    mBox = mEdit;
    AddWidget(mEdit);
    Resize(0, 0, kPlace.width, kPlace.height);
}

CrashDetailsWindow::~CrashDetailsWindow()
{
    RemoveWidget(mEdit);
    delete mEdit;
}

void CrashDetailsWindow::ButtonDepress(int id)
{
    Dialog::ButtonDepress(id);
    if (id == ID_YES) {
        // The user's lines end as the report's do.
        std::string text;
        for (char c : mEdit->mString)
            text += c == '\n' ? std::string("\r\n") : std::string(1, c);
        mFlow.Submit(text);
    } else if (id == ID_NO) {
        mFlow.Finish();
    }
}

CrashProgressWindow::CrashProgressWindow(CrashReportWindows& flow)
    : CrashWindow(kWindowId, "Please Wait", "Abort", BUTTONS_FOOTER)
    , mFlow(flow)
{
    mTextRect = Rect(24, 10, 224, 24);
    mHeaderFont = new SysFont("Tahoma", 10, true);
    UseButtonFont(*this, "Tahoma", 8, false);
    Resize(0, 0, kPlace.width, kPlace.height);
}

void CrashProgressWindow::Resize(int x, int y, int width, int height)
{
    Dialog::Resize(x, y, width, height);
    mYesButton->Resize(72, 36, 96, 22);
}

void CrashProgressWindow::Update()
{
    Dialog::Update();
    ++mUpdates;
    if (mUpdates % 100 == 0) {
        ++mSeconds;
        mDialogHeader = "Please Wait";
        for (int i = 0; i < mSeconds % 10; ++i)
            mDialogHeader += " .";
        MarkDirty();
    }
    if (mUpdates % 2 == 0)
        mFlow.Poll();
}

void CrashProgressWindow::ButtonDepress(int id)
{
    Dialog::ButtonDepress(id);
    if (id == ID_YES)
        mFlow.AbortTransfer();
}

CrashReportWindows::CrashReportWindows(KivoAppBase& app, CrashCatcher& catcher, bool hasApp)
    : app(app)
    , catcher(catcher)
    , hasApp(hasApp)
{
}

bool CrashReportWindows::TakeWindow(const char* caption, const CrashWindowPlace& place)
{
    app.title = caption;
    if (!app.hwnd)
        return true;
    SetWindowTextA(app.hwnd, caption);
    // As a window is created: the rectangle that holds the client area with
    // the frame the style gives, its corner at the place.
    RECT frame { 0, 0, place.width, place.height };
    AdjustWindowRect(&frame, kWindowStyle, FALSE);
    MoveWindow(app.hwnd, place.x, place.y, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    if (app.width == place.width && app.height == place.height)
        return true;
    app.width = place.width;
    app.height = place.height;
    if (!app.ddInterface)
        return true;
    // A display of the window's new size.
    if (app.InitDisplay() != RESULT_OK)
        return false;
    app.ReInitImages();
    if (app.widgetManager)
        app.widgetManager->mScreenImage = app.ddInterface->GetScreenImage();
    return true;
}

void CrashReportWindows::Show(Dialog* window, const char* caption, const CrashWindowPlace& place)
{
    if (mShowing)
        app.KillDialog(mShowing);
    mShowing = 0;
    if (!TakeWindow(caption, place)) {
        // Nothing could show the window: the report ends here.
        delete window;
        Finish();
        return;
    }
    mShowing = window->mId;
    app.AddDialog(window);
    if (app.widgetManager)
        app.widgetManager->MarkAllDirty();
    // Until it draws, a window that took a new size shows the last window's
    // picture scaled into it; and after the time a new display took, the
    // loop runs the updates it owes before it draws, the progress window's
    // polls among them, which may stop on the question of a failed
    // connection. The window is on the screen before anything is tried.
    Paint();
}

void CrashReportWindows::Paint()
{
    // Before the loop starts, its first pass draws the first window.
    if (!app.loopRunning || !mShowing)
        return;
    app.forceRedraw = true;
    app.Redraw(nullptr);
}

void CrashReportWindows::Start()
{
    auto* window = new CrashErrorWindow(*this);
    Show(window, "Fatal Error!", CrashErrorWindow::kPlace);
    if (mDone)
        return;
    // The wheel goes to the widget with the focus.
    if (app.widgetManager)
        app.widgetManager->SetFocus(window->mReport);
}

void CrashReportWindows::ShowDetails()
{
    auto* window = new CrashDetailsWindow(*this);
    Show(window, "Error Details", CrashDetailsWindow::kPlace);
    if (mDone)
        return;
    if (app.widgetManager)
        app.widgetManager->SetFocus(window->mEdit);
}

void CrashReportWindows::Submit(const std::string& userText)
{
    catcher.userText = userText.substr(0, CrashDetailsWindow::kMaxUserText);
    Show(new CrashProgressWindow(*this), "Submitting Report", CrashProgressWindow::kPlace);
    if (!mDone)
        catcher.SubmitReport();
}

void CrashReportWindows::Poll()
{
    HTTPTransfer& transfer = catcher.transfer;
    transfer.UpdateStatus();
    switch (transfer.result.load()) {
    case HTTPTransfer::RESULT_NOT_STARTED:
    case HTTPTransfer::RESULT_NOT_COMPLETED:
        break;
    case HTTPTransfer::RESULT_DONE:
    case HTTPTransfer::RESULT_ABORTED:
        Finish();
        break;
    default:
        transfer.Reset();
        // The box holds the loop until it is answered: the window under it
        // shows what it shows now, its dots of the seconds waited included.
        Paint();
        if (MessageBoxA(app.hwnd, "Failed to connect to server.", "Connection Failed", MB_RETRYCANCEL) == IDRETRY)
            Retry();
        else
            Finish();
        break;
    }
}

void CrashReportWindows::Retry()
{
    Show(new CrashProgressWindow(*this), "Submitting Report", CrashProgressWindow::kPlace);
    if (!mDone)
        catcher.SubmitReport();
}

void CrashReportWindows::AbortTransfer()
{
    catcher.transfer.Abort();
    // A transfer that never started has no thread to report the abort.
    if (!catcher.transfer.busy)
        Finish();
}

void CrashReportWindows::Finish()
{
    if (mDone)
        return;
    mDone = true;
    if (mShowing)
        app.KillDialog(mShowing);
    mShowing = 0;
    app.Shutdown();
}

} // namespace Kivo
