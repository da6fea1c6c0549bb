#pragma once
// The windows of the crash report process, on the framework's own dialogs:
// "Fatal Error!" with the whole report in a box that scrolls and "Close
// Now" ("Send Report" beside it only when the catcher may submit and has a
// host), "Error Details" where the user adds a text, "Please Wait" while
// the report goes out, and the question whether to retry after a failed
// connection. The windows are never on the screen together: the program's
// one window takes each one's title, place and size in turn.
// CrashReportWindows leads from one to the next and shuts the application
// down at the end.
#include "framework/widgets/Dialog.h"
#include "framework/widgets/EditListener.h"

#include <string>

namespace Kivo {

class CrashCatcher;
class CrashReportWindows;
class KivoAppBase;
class LineListWidget;
class MultiLineEditWidget;

// Where a window of the report stands on the desktop: the corner of the
// window's rectangle, as window positions are given, and its client size.
struct CrashWindowPlace {
    int x, y, width, height;
};

// A window of the report, drawn as a window of its own rather than as the
// stock dialog's framed panel: it fills the program's window, its text
// stands in a box of its own (mTextRect), and the mouse does not drag it.
class CrashWindow : public Dialog {
public:
    CrashWindow(int id, const std::string& text, const std::string& footer, int buttonMode);
    void Draw(Graphics* g) override;
    void MouseDownButton(int x, int y, int button, int clickCount) override;
    void MouseUpButton(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;

    // Where the text is written, word-wrapped from the left.
    Rect mTextRect;
};

// The 400 x 300 window of "Fatal Error!" and of "Error Details": its text at
// the top in (8, 8, 384, 84) in Arial 9 bold, a box (mBox) with a border and
// a vertical scroll bar below in (8, 92, 384, 168), and along the bottom its
// buttons in Tahoma 10 bold, 24 high: two 188 wide at (8, 268) and (204,
// 268), or one 384 wide at (8, 268).
class CrashBoxWindow : public CrashWindow {
public:
    CrashBoxWindow(int id, const std::string& text, const std::string& footer, int buttonMode);
    void Resize(int x, int y, int width, int height) override;

    Widget* mBox = nullptr;
};

class CrashErrorWindow : public CrashBoxWindow {
public:
    static constexpr int kWindowId = 0x5EC;
    static constexpr CrashWindowPlace kPlace { 64, 64, 400, 300 };

    explicit CrashErrorWindow(CrashReportWindows& flow);
    ~CrashErrorWindow() override;
    bool OffersSend() const { return mOffersSend; }
    void Resize(int x, int y, int width, int height) override;
    void ButtonDepress(int id) override;
    void MouseWheel(int delta) override;

    // The whole report, its lines wrapped to the box's width.
    LineListWidget* mReport;

private:
    // Fills the box with the report's lines at its present width.
    void WrapReport();

    CrashReportWindows& mFlow;
    bool mOffersSend;
};

class CrashDetailsWindow : public CrashBoxWindow, public EditListener {
public:
    static constexpr int kWindowId = 0x5ED;
    static constexpr CrashWindowPlace kPlace { 80, 80, 400, 300 };
    static constexpr int kMaxUserText = 8192;

    explicit CrashDetailsWindow(CrashReportWindows& flow);
    ~CrashDetailsWindow() override;
    void ButtonDepress(int id) override;

    // Empty at the start, in Tahoma 8, at most 8192 characters; it takes
    // every character of the Western European set that its font draws.
    MultiLineEditWidget* mEdit;

private:
    CrashReportWindows& mFlow;
};

// 240 x 64 at (64, 64): "Please Wait" in (24, 10, 224, 24) in Tahoma 10
// bold, a dot more each second, and "Abort" at (72, 36, 96, 22) in Tahoma 8.
class CrashProgressWindow : public CrashWindow {
public:
    static constexpr int kWindowId = 0x5EE;
    static constexpr CrashWindowPlace kPlace { 64, 64, 240, 64 };

    explicit CrashProgressWindow(CrashReportWindows& flow);
    void Resize(int x, int y, int width, int height) override;
    // Every 2 updates (20 ms) the transfer is polled; every 100 (a second)
    // another dot.
    void Update() override;
    void ButtonDepress(int id) override;

    int mUpdates = 0;
    int mSeconds = 0;

private:
    CrashReportWindows& mFlow;
};

class CrashReportWindows {
public:
    // `hasApp`: the crashed program had its application object, without
    // which nothing may be sent.
    CrashReportWindows(KivoAppBase& app, CrashCatcher& catcher, bool hasApp);

    // Opens "Fatal Error!".
    void Start();
    void ShowDetails();
    // Takes the user's text (at most 8192 characters) and sends the report.
    void Submit(const std::string& userText);
    // Reads the transfer: done or aborted ends; a failure asks in a message
    // box whether to try again.
    void Poll();
    void Retry();
    void AbortTransfer();
    // Closes the windows and shuts the application down.
    void Finish();

    bool Done() const { return mDone; }
    // The id of the window on screen; 0 when none.
    int Showing() const { return mShowing; }

    KivoAppBase& app;
    CrashCatcher& catcher;
    const bool hasApp;

private:
    // Closes the window on screen and shows `window` in its place.
    void Show(Dialog* window, const char* caption, const CrashWindowPlace& place);
    // Draws the window on screen and presents it now, ahead of the loop's
    // next draw (see Show, Poll).
    void Paint();
    // The program's window takes the title, place and size; false when no
    // display could be made at the new size.
    bool TakeWindow(const char* caption, const CrashWindowPlace& place);
    int mShowing = 0;
    bool mDone = false;
};

} // namespace Kivo
