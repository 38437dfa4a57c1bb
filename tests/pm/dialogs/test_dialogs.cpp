// Dialogs from templates: what WinLoadDlg builds, the order of start-up, the modal loop on any
// thread, dismissal, the dialog keyboard and the item helpers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "support/pm_fixture.h"

namespace {

using namespace korvane::pm;
using namespace korvane::testing;

// The height in a template leaves the title bar out: a frame with FCF_TITLEBAR comes out taller by
// FrameTitleBarHeight(), while kUntitled gets just its template height.
constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;

// The About box's template as the program gives it.
const DialogTemplate kAbout = {
    1001,
    "About",
    kFrameFlags,
    0,
    71,
    119,
    250,
    85,
    nullptr,
    {
        {WC_BUTTON, "Ok", 1, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT, 65, 2,
         120, 14},
        {WC_STATIC, "Version:\nCopyright:\nRelease date:\nCompile time:", 1003,
         WS_VISIBLE | SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK, 11, 43, 60, 33},
        {WC_STATIC, "1.0", 1005, WS_VISIBLE | SS_TEXT, 74, 68, 70, 8, "10.Helv", CLR_BLACK},
        {WC_STATIC, "author", 1006, WS_VISIBLE | SS_TEXT, 74, 60, 165, 8},
        {WC_STATIC, "Mar  6 1994", 1007, WS_VISIBLE | SS_TEXT, 74, 52, 70, 8},
        {WC_STATIC, "02:04:14", 1008, WS_VISIBLE | SS_TEXT, 74, 44, 70, 8},
    }};

// A dialog without a title bar, like the progress dialog.
const DialogTemplate kUntitled = {
    1300,
    nullptr,
    FCF_DLGBORDER,
    0,
    10,
    10,
    220,
    70,
    nullptr,
    {
        {WC_STATIC, "Copying", 101, WS_VISIBLE | SS_TEXT, 10, 55, 100, 8},
        {WC_BUTTON, "Cancel", 2, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 85, 4, 50, 14},
    }};

// The keyboard's test bench.
const DialogTemplate kKeys = {
    1500,
    "Keys",
    kFrameFlags,
    0,
    20,
    20,
    200,
    100,
    nullptr,
    {
        {WC_STATIC, "~Name:", 101, WS_VISIBLE | WS_GROUP | SS_TEXT, 5, 80, 40, 8},
        {WC_ENTRYFIELD, "", 102, WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 50, 80, 100, 8},
        {WC_BUTTON, "~Alpha", 103, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 5, 60,
         60, 10},
        {WC_BUTTON, "~Beta", 104, WS_VISIBLE | BS_AUTORADIOBUTTON, 5, 50, 60, 10},
        {WC_BUTTON, "Gamma", 105, WS_VISIBLE | BS_AUTORADIOBUTTON, 5, 40, 60, 10},
        {WC_BUTTON, "~Hidden", 106, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 80, 50,
         60, 10},
        {WC_BUTTON, "OK", 1, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT, 5, 5,
         50, 14},
        {WC_BUTTON, "Cancel", 2, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 60, 5, 50, 14},
        {WC_BUTTON, "A~pply", 107, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 115, 5, 50, 14},
    }};

// No default button: Enter is DID_OK.
const DialogTemplate kNoDefault = {
    1501,
    "Plain",
    kFrameFlags,
    0,
    20,
    20,
    120,
    50,
    nullptr,
    {
        {WC_ENTRYFIELD, "", 102, WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 10, 30, 100, 8},
        {WC_BUTTON, "Go", 110, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 5, 50, 14},
    }};

// A settings dialog: a notebook, a default button and Cancel; its page is a dialog of its own.
const DialogTemplate kBook = {
    1700,
    "Settings",
    kFrameFlags,
    0,
    20,
    20,
    260,
    150,
    nullptr,
    {
        {WC_NOTEBOOK, "", 1,
         WS_VISIBLE | WS_TABSTOP | WS_GROUP | BKS_BACKPAGESBR | BKS_MAJORTABRIGHT, 5, 22, 250, 124},
        {WC_BUTTON, "Use", 110, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT, 5,
         4, 50, 14},
        {WC_BUTTON, "Cancel", 2, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 60, 4, 50, 14},
    }};
// Style 0 leaves a loaded page hidden until something shows it. The notebook tests load this
// template twice in one dialog, so ids 1710, 201 and 202 then exist twice; look the controls up
// inside one page and compare handles, not ids.
const DialogTemplate kBookPage = {
    1710,
    nullptr,
    0,
    0,
    0,
    0,
    150,
    80,
    nullptr,
    {
        {WC_BUTTON, "~Warn", 201, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 8, 60, 80,
         10},
        {WC_ENTRYFIELD, "", 202, WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_MARGIN, 10, 40, 100, 8},
    }};

// Runs before main. The templates are defined above it in the same file, so they are initialised
// first. The registry gives back the very pointer it was handed, so a registered template has to
// live as long as the program.
const bool kRegistered = [] {
  RegisterDialogTemplate(&kBook);
  RegisterDialogTemplate(&kBookPage);
  RegisterDialogTemplate(&kAbout);
  RegisterDialogTemplate(&kUntitled);
  RegisterDialogTemplate(&kKeys);
  RegisterDialogTemplate(&kNoDefault);
  return true;
}();

ULONG IdOf(HWND hwnd) { return WinQueryWindowUShort(hwnd, QWS_ID); }

// The zeroed SWP turns a query that writes nothing into a position of zeros instead of leftovers
// from the stack. As usual in Presentation Manager, y counts upwards from the parent's bottom
// edge, which is why template values can be compared without turning them over.
SWP PosOf(HWND hwnd) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  return swp;
}

// Adds nothing of its own, so what a test sees with this procedure is the default handling of
// WinDefDlgProc.
MRESULT PlainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class LoadDlgTest : public DialogTest {};

TEST_F(LoadDlgTest, BuildsTheFrameAndControlsOfTheTemplate) {
  ASSERT_TRUE(kRegistered);
  // The expected values below are converted with the unit size in force at that moment, so the
  // size must be set before the dialog is loaded and stay the same until the checks are done.
  for (bool large : {false, true}) {
    SetLargeDialogUnits(large);
    HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, PlainProc, NULLHANDLE, 1001, nullptr);
    ASSERT_NE(dialog, NULLHANDLE);
    EXPECT_EQ(IdOf(dialog), 1001u);
    EXPECT_FALSE(WinIsWindowVisible(dialog));  // not WS_VISIBLE: shown by the modal loop
    SWP frame = PosOf(dialog);
    EXPECT_EQ(frame.x, DialogUnitsToPixelsX(71));
    EXPECT_EQ(frame.y, DialogUnitsToPixelsY(119));
    // Width 250 units: 1.5 pixels each gives 375, with large units 2 pixels each gives 500. Height
    // 85 units: 2 pixels each gives 170, with large units 2.5 each gives 212.5, cut to 212. The
    // fixed numbers check the conversion itself, which comparing with DialogUnitsToPixelsX alone
    // would not do.
    EXPECT_EQ(frame.cx, large ? 500 : 375);
    EXPECT_EQ(frame.cy, (large ? 212 : 170) + FrameTitleBarHeight());
    HWND title = WinWindowFromID(dialog, FID_TITLEBAR);
    ASSERT_NE(title, NULLHANDLE);
    for (const DialogItem& item : kAbout.items) {
      HWND control = WinWindowFromID(dialog, item.id);
      ASSERT_NE(control, NULLHANDLE) << item.id;
      // Controls notify their owner, so the dialog has to be the owner as well as the parent for
      // its procedure to hear them.
      EXPECT_EQ(WinQueryWindow(control, QW_OWNER), dialog);
      SWP swp = PosOf(control);
      EXPECT_EQ(swp.x, DialogUnitsToPixelsX(item.x)) << item.id;
      EXPECT_EQ(swp.y, DialogUnitsToPixelsY(item.y)) << item.id;
      EXPECT_EQ(swp.cx, DialogUnitsToPixelsX(item.cx)) << item.id;
      EXPECT_EQ(swp.cy, DialogUnitsToPixelsY(item.cy)) << item.id;
      // The upper half holds the WS_ bits common to all windows, such as WS_GROUP and WS_TABSTOP.
      // The lower half belongs to the control's class and is left out of the comparison.
      EXPECT_EQ(WinQueryWindowULong(control, QWL_STYLE) & 0xFFFF0000UL, item.style & 0xFFFF0000UL)
          << item.id;
      char text[80] = "";
      WinQueryWindowText(control, sizeof text, text);
      EXPECT_STREQ(text, item.text);
    }
    char font[32] = "";
    ULONG found = 0;
    // Item 1005 is the one item of this template with a font and a colour. QPF_NOINHERIT asks the
    // control alone, so a value taken over from the dialog would not pass. The empty buffer makes
    // a missing font fail the comparison.
    WinQueryPresParam(WinWindowFromID(dialog, 1005), PP_FONTNAMESIZE, 0, &found, sizeof font, font,
                      QPF_NOINHERIT);
    EXPECT_STREQ(font, "10.Helv");
    // CLR_BLACK is -1 in Presentation Manager, so the starting 0 cannot pass for it when nothing
    // is found.
    LONG colour = 0;
    WinQueryPresParam(WinWindowFromID(dialog, 1005), PP_FOREGROUNDCOLORINDEX, 0, &found,
                      sizeof colour, &colour, QPF_NOINHERIT);
    EXPECT_EQ(colour, CLR_BLACK);
    WinDestroyWindow(dialog);
  }
}

TEST_F(LoadDlgTest, ATemplateWithoutTitleHasNoTitleBar) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, PlainProc, NULLHANDLE, 1300, nullptr);
  ASSERT_NE(dialog, NULLHANDLE);
  EXPECT_EQ(WinWindowFromID(dialog, FID_TITLEBAR), NULLHANDLE);
  // 70 units at 2 pixels are 140 and 220 units at 1.5 pixels are 330; no title bar height is added
  // here.
  EXPECT_EQ(PosOf(dialog).cy, 140);
  EXPECT_EQ(PosOf(dialog).cx, 330);
  WinDestroyWindow(dialog);
}

TEST_F(LoadDlgTest, UnknownTemplatesAndModulesFail) {
  EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, PlainProc, NULLHANDLE, 4242, nullptr),
            NULLHANDLE);
  // Template 1001 is registered, so this refusal comes from the module handle 7 and not from the
  // id.
  EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, PlainProc, 7, 1001, nullptr), NULLHANDLE);
  // WinDlgBox has no handle to give back; a dialog that could not be loaded shows as DID_ERROR in
  // the result.
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, PlainProc, NULLHANDLE, 4242, nullptr), DID_ERROR);
}

// Start-up as a dialog procedure hears it: WM_INITDLG with the first tab stop proposed, the
// loop's first posted message, the command that ends it, WM_DESTROY.
TEST_F(LoadDlgTest, StartUpOrderAndTheProposedFocus) {
  HWND owner = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "owner", WS_VISIBLE, 0, 0, 300, 200,
                               NULLHANDLE, HWND_TOP, 77, nullptr, nullptr);
  ASSERT_NE(owner, NULLHANDLE);
  HWND entry = NULLHANDLE;
  bool visibleAtInit = true, ownerEnabledInLoop = true, controlsAtInit = false;
  ULONG focusInLoop = 0;
  ULONG result = RunScripted(
      1500, owner,
      [&](HWND dialog) {
        // Kept while the dialog lives, because the control is gone when the log is compared after
        // RunScripted. The handle is needed there as the mp1 of WM_INITDLG, the control proposed
        // for the focus.
        entry = WinWindowFromID(dialog, 102);
        focusInLoop = FocusId();
        ownerEnabledInLoop = WinIsWindowEnabled(owner);
        // Esc becomes WM_COMMAND with DID_CANCEL, which the extra procedure leaves to
        // WinDefDlgProc; that ends the dialog, and the id becomes the result.
        PressKey(VK_ESC);
      },
      [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
      });
  (void)visibleAtInit;
  (void)controlsAtInit;
  EXPECT_EQ(result, static_cast<ULONG>(DID_CANCEL));
  EXPECT_EQ(focusInLoop, 102u);
  EXPECT_FALSE(ownerEnabledInLoop);
  EXPECT_TRUE(WinIsWindowEnabled(owner));
  // Message takes mp1 as two halves, so the handle of the entry field is split into its low and
  // high 16 bits. Static 101 comes first in the template but is no tab stop, so 102 is the
  // proposed control.
  EXPECT_TRUE(
      SameMessages({Message(WM_INITDLG, LOUSHORT(entry), HIUSHORT(entry)), Message(kStartScript),
                    Message(WM_COMMAND, DID_CANCEL, 0), Message(WM_DESTROY)},
                   HeardLog::OfThisThread(), {WM_INITDLG, kStartScript, WM_COMMAND, WM_DESTROY}));
  WinDestroyWindow(owner);
}

// The owner's window that had the focus has it again when the dialog ends.
TEST_F(LoadDlgTest, TheFocusGoesBackWhereItWas) {
  HWND owner = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "owner", WS_VISIBLE, 0, 0, 300, 200,
                               NULLHANDLE, HWND_TOP, 78, nullptr, nullptr);
  // The frame is parent and owner of the field, so destroying the frame at the end takes the field
  // with it.
  HWND entry = WinCreateWindow(owner, WC_ENTRYFIELD, "path", WS_VISIBLE | ES_MARGIN, 10, 10, 100,
                               16, owner, HWND_TOP, 205, nullptr, nullptr);
  WinSetActiveWindow(HWND_DESKTOP, owner);
  WinSetFocus(HWND_DESKTOP, entry);
  // Without this the last comparison would prove nothing: the field must really have the focus
  // before the dialog takes it.
  ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), entry);
  ULONG focusInside = 0;
  RunScripted(1500, owner, [&](HWND) {
    focusInside = FocusId();
    PressKey(VK_ESC);
  });
  EXPECT_EQ(focusInside, 102u);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), entry);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), owner);
  WinDestroyWindow(owner);
}

// WM_INITDLG sees the controls but not yet a shown dialog; TRUE keeps the focus it chose.
MRESULT ChoosesFocusProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // A window procedure has no captures, so statics carry what WM_INITDLG saw to the later
  // kStartScript. Both start with the wrong answer: if the first step were left out, the checks in
  // the second would fail.
  static bool sawControls = false, sawVisible = true;
  if (msg == WM_INITDLG) {
    sawControls = WinWindowFromID(hwnd, 106) != NULLHANDLE;
    sawVisible = WinIsWindowVisible(hwnd);
    // Cancel, id 2, is not the proposed control; that would be 102. So the focus found later tells
    // whose choice was kept.
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, 2));
    // Posted, so that it comes when the modal loop runs and the dialog is shown, which the second
    // step checks.
    WinPostMsg(hwnd, kStartScript, MPVOID, MPVOID);
    return MRFROMSHORT(TRUE);
  }
  if (msg == kStartScript) {
    EXPECT_TRUE(sawControls);
    EXPECT_FALSE(sawVisible);
    EXPECT_TRUE(WinIsWindowVisible(hwnd));
    // The id with the focus becomes the dialog's result, so the test reads the outcome from
    // WinDlgBox: 2 when the choice was kept, 102 when the proposal won.
    WinDismissDlg(hwnd, FocusId());
    return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(LoadDlgTest, TrueFromInitDlgKeepsTheFocusTheProcedureSet) {
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, ChoosesFocusProc, NULLHANDLE, 1500, nullptr), 2u);
}

// Dismisses before the modal loop has begun. The result must be remembered until then, and the
// loop must notice it before it waits for a message, or WinDlgBox would not return. 31 is neither
// DID_OK nor DID_CANCEL, so it can only stem from this call.
MRESULT DismissAtInitProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    WinDismissDlg(hwnd, 31);
    return MRFROMSHORT(FALSE);
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(LoadDlgTest, DismissedWhileStartingEndsAtOnce) {
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, DismissAtInitProc, NULLHANDLE, 1500, nullptr),
            31u);
}

// A modeless dialog that is dismissed has nobody to destroy it: the manager does, once its
// procedure has returned.
TEST_F(LoadDlgTest, ADismissedModelessDialogIsDestroyed) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, PlainProc, NULLHANDLE, 1300, nullptr);
  ASSERT_NE(dialog, NULLHANDLE);
  // Shown first, so that finding it hidden after the dismissal says something.
  WinShowWindow(dialog, TRUE);
  EXPECT_TRUE(WinDismissDlg(dialog, 1));
  EXPECT_FALSE(WinIsWindowVisible(dialog));
  // The dialog must be hidden as soon as WinDismissDlg returns, but its end is checked only after
  // the queue has been emptied. A caller therefore has to keep serving its messages for the window
  // to go away.
  QMSG qmsg;
  while (WinPeekMsg(hab_, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab_, &qmsg);
  EXPECT_FALSE(WinIsWindow(hab_, dialog));
  EXPECT_FALSE(WinDismissDlg(dialog, 1));  // stale: fails quietly
  EXPECT_EQ(WinProcessDlg(dialog), DID_ERROR);
}

// WM_QUIT ends the modal loop and stays for the thread's own loop.
TEST_F(LoadDlgTest, QuitEndsTheLoopAndIsKept) {
  // The script does not dismiss the dialog, so the loop ends through WM_QUIT alone and answers
  // DID_ERROR, as no result was given.
  ULONG result =
      RunScripted(1500, NULLHANDLE, [&](HWND) { WinPostQueueMsg(hmq_, WM_QUIT, MPVOID, MPVOID); });
  EXPECT_EQ(result, DID_ERROR);
  QMSG qmsg;
  // The filter runs from WM_QUIT to WM_QUIT, so other messages left in the queue cannot be taken
  // for it. If the modal loop swallowed the message, the thread's outer loop would go on waiting.
  ASSERT_TRUE(WinPeekMsg(hab_, &qmsg, NULLHANDLE, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(qmsg.msg, static_cast<ULONG>(WM_QUIT));
}

// The worker thread runs a modal dialog owned by the main thread's frame: the frame is disabled
// while it runs, the dialog can send to main-thread windows, and everything comes back after.
TEST_F(LoadDlgTest, AModalDialogRunsOnAnotherThreadOwnedByThisOne) {
  HWND mainFrame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "main", WS_VISIBLE, 0, 0, 400, 300,
                                   NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
  ASSERT_NE(mainFrame, NULLHANDLE);
  // The worker writes these three and the main thread checks them after the join. Each starts with
  // a value that fails its check, so a script that did not run is noticed.
  std::atomic<bool> disabledDuring{false};
  std::atomic<ULONG> result{0};
  std::atomic<bool> sentText{false};
  std::thread worker([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    result = RunScripted(1500, mainFrame, [&](HWND dialog) {
      disabledDuring = !WinIsWindowEnabled(mainFrame);
      // The frame belongs to the main thread, so this call returns only when that thread has
      // handled the message. It works because the main thread is in its WinGetMsg loop below.
      sentText = WinSetWindowText(mainFrame, "from the worker") != FALSE;  // a sync send
      WinDismissDlg(dialog, 9);
    });
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    // Posted last, after the worker's dialog and queue are gone. Sent earlier, it would stop the
    // main loop while the worker might still need an answer from it.
    WinPostQueueMsg(hmq_, WM_QUIT, MPVOID, MPVOID);
  });
  QMSG qmsg;
  while (WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab_, &qmsg);
  // Joining has to wait until the loop has ended: a join before it would stop this thread from
  // answering the worker's sends, and each would wait for the other.
  worker.join();
  EXPECT_EQ(result.load(), 9u);
  EXPECT_TRUE(disabledDuring.load());
  EXPECT_TRUE(sentText.load());
  EXPECT_TRUE(WinIsWindowEnabled(mainFrame));
  char text[32] = "";
  WinQueryWindowText(mainFrame, sizeof text, text);
  EXPECT_STREQ(text, "from the worker");
  WinDestroyWindow(mainFrame);
}

// ---------------------------------------------------------------------------------------------
// The keyboard.

struct KeyPress {
  // 0 means that ch is sent as a character; otherwise ch is ignored.
  USHORT vk;
  USHORT flags;
  char ch;
};

// One row: where the focus starts, which radio button is checked, the keys, and what must hold
// afterwards. All rows use dialog 1500.
struct FocusCase {
  const char* name;
  ULONG start;    // the control with the focus first
  ULONG checked;  // a radio button checked first, 0 none
  std::vector<KeyPress> keys;
  ULONG focus;         // where the focus ends
  ULONG checkedAfter;  // the radio of the group checked afterwards, 0 none
};

class DialogKeysTest : public DialogTest, public ::testing::WithParamInterface<FocusCase> {};

// Asks the three radio buttons of the group in order and answers the first that is checked, so
// with two checked it would give the lower id.
ULONG CheckedRadio(HWND dialog) {
  for (ULONG id : {103u, 104u, 105u}) {
    if (SHORT1FROMMR(WinSendDlgItemMsg(dialog, id, BM_QUERYCHECK, MPVOID, MPVOID))) return id;
  }
  return 0;
}

TEST_P(DialogKeysTest, MovesTheFocus) {
  const FocusCase& c = GetParam();
  ULONG focus = 0, checked = 0;
  ULONG result = RunScripted(1500, NULLHANDLE, [&](HWND dialog) {
    // The check is set before the focus moves and the keys arrive, because Tab into the group
    // depends on it: it stops at the checked button, or at 103 when there is none.
    if (c.checked) WinSendDlgItemMsg(dialog, c.checked, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, c.start));
    for (const KeyPress& key : c.keys) {
      if (key.vk)
        PressKey(key.vk, key.flags);
      else
        PressChar(key.ch, key.flags);
    }
    // Read inside the script, as the controls are gone once RunScripted returns. The result 50
    // shows that the script got to its end and no key closed the dialog before.
    focus = FocusId();
    checked = CheckedRadio(dialog);
    WinDismissDlg(dialog, 50);
  });
  EXPECT_EQ(result, 50u);
  EXPECT_EQ(focus, c.focus);
  EXPECT_EQ(checked, c.checkedAfter);
}

// Tab stops are 102, 103, 106, 1, 2, 107, so six Tabs from 102 come back to 102 and three reach 1.
// Button 104 has no WS_TABSTOP, yet Tab stops there when it is checked. Arrows stay within a
// group: 1, 2, 107 for the push buttons, so Left from 1 wraps to 107, and 106 stands alone. Alt+N
// belongs to static 101, which takes no focus, so it goes on to 102. 'B' finds "~Beta" in either
// case, and an unmodified letter does so only when the focus is not in the entry field.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogKeysTest,
    ::testing::Values(
        FocusCase{"TabIntoGroupWithoutCheck", 102, 0, {{VK_TAB, 0, 0}}, 103, 0},
        FocusCase{"TabIntoGroupLandsOnChecked", 102, 104, {{VK_TAB, 0, 0}}, 104, 104},
        FocusCase{"TabGoesRound",
                  102,
                  0,
                  {{VK_TAB, 0, 0},
                   {VK_TAB, 0, 0},
                   {VK_TAB, 0, 0},
                   {VK_TAB, 0, 0},
                   {VK_TAB, 0, 0},
                   {VK_TAB, 0, 0}},
                  102,
                  0},
        FocusCase{
            "TabStopsAtEachStop", 102, 0, {{VK_TAB, 0, 0}, {VK_TAB, 0, 0}, {VK_TAB, 0, 0}}, 1, 0},
        FocusCase{"ShiftTabGoesBackRound", 102, 0, {{VK_TAB, KC_SHIFT, 0}}, 107, 0},
        FocusCase{"BackTab", 106, 0, {{VK_BACKTAB, KC_SHIFT, 0}}, 103, 0},
        FocusCase{"DownSelectsTheNextRadio", 103, 103, {{VK_DOWN, 0, 0}}, 104, 104},
        FocusCase{"UpFromTheFirstRadioWraps", 103, 103, {{VK_UP, 0, 0}}, 105, 105},
        FocusCase{"RightMovesAmongPushButtons", 1, 0, {{VK_RIGHT, 0, 0}, {VK_RIGHT, 0, 0}}, 107, 0},
        FocusCase{"LeftFromTheFirstPushButtonWraps", 1, 0, {{VK_LEFT, 0, 0}}, 107, 0},
        FocusCase{"ArrowsStayInTheirGroup", 106, 0, {{VK_DOWN, 0, 0}}, 106, 0},
        FocusCase{"AltMnemonicOfAStaticFocusesTheNextStop", 1, 0, {{0, KC_ALT, 'n'}}, 102, 0},
        FocusCase{"AltMnemonicSelectsARadio", 102, 0, {{0, KC_ALT, 'B'}}, 104, 104},
        FocusCase{"PlainLetterOnAButtonIsAMnemonic", 1, 0, {{0, 0, 'b'}}, 104, 104},
        FocusCase{"PlainLetterInAnEntryFieldIsText", 102, 0, {{0, 0, 'b'}}, 102, 0}),
    [](const ::testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

struct ResultCase {
  const char* name;
  ULONG dialog;
  ULONG start;
  std::vector<KeyPress> keys;
  // Disables the button with id 1 before the keys are sent.
  bool disableDefault;
  ULONG result;  // 0: still open after the keys
};

class DialogResultTest : public DialogTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(DialogResultTest, EndsWith) {
  const ResultCase& c = GetParam();
  ULONG result = RunScripted(
      c.dialog, NULLHANDLE,
      [&](HWND dialog) {
        // Done before the focus is set and the keys are sent, so that Enter already meets a
        // disabled button.
        if (c.disableDefault) WinEnableWindow(WinWindowFromID(dialog, 1), FALSE);
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, c.start));
        for (const KeyPress& key : c.keys) {
          if (key.vk)
            PressKey(key.vk, key.flags);
          else
            PressChar(key.ch, key.flags);
        }
        // Commands from buttons are posted: end after them with a result of our own.
        WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(99), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      },
      [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
        // Command 99 is the marker posted behind the keys. Messages leave the queue in the order
        // they were posted, so a button's command comes first and its result stands; when the keys
        // ended nothing, the marker ends the dialog with 0.
        if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == 99) {
          WinDismissDlg(hwnd, 0);
          return 0;
        }
        // Apply ends the dialog with its own id, so a row can tell this button from DID_OK and
        // DID_CANCEL.
        if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == 107) {
          WinDismissDlg(hwnd, 107);
          return 0;
        }
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
      });
  EXPECT_EQ(result, c.result);
}

// Enter prefers the push button with the focus: from Cancel it gives DID_CANCEL although OK is the
// default. From a check box or the entry field the default button is pressed, and when that is
// disabled the dialog stays open, result 0. Dialog 1501 has neither a default button nor one with
// id 1, and Enter still gives DID_OK. Alt+P reaches "A~pply" even from the entry field. Ctrl+A
// must not pick "~Alpha", though the focus is on a button, where a plain letter is a mnemonic.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogResultTest,
    ::testing::Values(
        ResultCase{"EscIsCancel", 1500, 102, {{VK_ESC, 0, 0}}, false, DID_CANCEL},
        ResultCase{"EnterPressesTheDefaultButton", 1500, 102, {{VK_NEWLINE, 0, 0}}, false, DID_OK},
        ResultCase{"KeypadEnterToo", 1500, 106, {{VK_ENTER, 0, 0}}, false, DID_OK},
        ResultCase{
            "EnterPressesTheFocusedPushButton", 1500, 2, {{VK_NEWLINE, 0, 0}}, false, DID_CANCEL},
        ResultCase{"ADisabledDefaultButtonIsNotPressed", 1500, 102, {{VK_NEWLINE, 0, 0}}, true, 0},
        ResultCase{"EnterWithoutDefaultButtonIsOk", 1501, 102, {{VK_NEWLINE, 0, 0}}, false, DID_OK},
        ResultCase{"AltMnemonicPressesAPushButton", 1500, 102, {{0, KC_ALT, 'p'}}, false, 107},
        ResultCase{"KeyUpsDoNothing", 1500, 102, {{VK_ESC, KC_KEYUP, 0}}, false, 0},
        ResultCase{"CtrlLettersAreNoMnemonics", 1500, 1, {{0, KC_CTRL, 'a'}}, false, 0}),
    [](const ::testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

TEST_F(DialogTest, CloseIsCancel) {
  // The script closes nothing itself: WM_CLOSE is posted, handled by the modal loop after the
  // script has returned, and ends the dialog as Esc would.
  ULONG result = RunScripted(1500, NULLHANDLE,
                             [](HWND dialog) { WinPostMsg(dialog, WM_CLOSE, MPVOID, MPVOID); });
  EXPECT_EQ(result, static_cast<ULONG>(DID_CANCEL));
}

TEST_F(DialogTest, AMnemonicTogglesACheckBox) {
  // A check box answers 0 or 1 here, so -1 left in place shows that the script did not run.
  SHORT before = -1, after = -1;
  RunScripted(1500, NULLHANDLE, [&](HWND dialog) {
    // The focus goes to a push button first, because in the entry field, where it starts, a plain
    // 'h' would be text. The letter belongs to "~Hidden", id 106.
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, 1));
    before = SHORT1FROMMR(WinSendDlgItemMsg(dialog, 106, BM_QUERYCHECK, MPVOID, MPVOID));
    PressChar('h');
    after = SHORT1FROMMR(WinSendDlgItemMsg(dialog, 106, BM_QUERYCHECK, MPVOID, MPVOID));
    WinDismissDlg(dialog, 0);
  });
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, 1);
}

// ---------------------------------------------------------------------------------------------
// Item helpers.

TEST_F(DialogTest, EnumeratesTabStopsAndGroups) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, PlainProc, NULLHANDLE, 1500, nullptr);
  ASSERT_NE(dialog, NULLHANDLE);
  auto item = [&](ULONG id) { return WinWindowFromID(dialog, id); };
  // From 0 stands for no starting item. Both walks wrap: after 107 the next tab stop is 102, and
  // in the radio group 105 leads to 103. A group runs from an item with WS_GROUP up to the next
  // such item, so the one that starts at static 101 ends at 102, just before 103. Starting from 2,
  // the first item of the group is 1.
  struct Case {
    ULONG from;
    ULONG code;
    ULONG expected;
  } cases[] = {
      {0, EDI_FIRSTTABITEM, 102},    {0, EDI_LASTTABITEM, 107},     {102, EDI_NEXTTABITEM, 103},
      {107, EDI_NEXTTABITEM, 102},   {102, EDI_PREVTABITEM, 107},   {104, EDI_FIRSTGROUPITEM, 103},
      {104, EDI_LASTGROUPITEM, 105}, {105, EDI_NEXTGROUPITEM, 103}, {103, EDI_PREVGROUPITEM, 105},
      {2, EDI_FIRSTGROUPITEM, 1},    {101, EDI_LASTGROUPITEM, 102},
  };
  for (const Case& c : cases) {
    HWND got = WinEnumDlgItem(dialog, c.from ? item(c.from) : NULLHANDLE, c.code);
    EXPECT_EQ(IdOf(got), c.expected) << "from " << c.from << " code " << c.code;
  }
  // With 103 disabled the next stop after 102 is 106: 104 and 105 are enabled but are no tab stops
  // themselves.
  WinEnableWindow(item(103), FALSE);
  EXPECT_EQ(IdOf(WinEnumDlgItem(dialog, item(102), EDI_NEXTTABITEM)),
            106u);  // disabled ones are passed
  // A code that is none of the EDI_ values gives no window instead of some default item.
  EXPECT_EQ(WinEnumDlgItem(dialog, item(102), 999), NULLHANDLE);
  WinDestroyWindow(dialog);
  EXPECT_EQ(WinEnumDlgItem(dialog, NULLHANDLE, EDI_FIRSTTABITEM), NULLHANDLE);
}

TEST_F(DialogTest, ItemTextsAndNumbers) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, PlainProc, NULLHANDLE, 1500, nullptr);
  ASSERT_NE(dialog, NULLHANDLE);
  EXPECT_TRUE(WinSetDlgItemText(dialog, 101, "Hello there"));
  // Room for five characters and the closing zero. "Hello there" is cut to "Hello", and the count
  // of 5 leaves the zero out.
  char buffer[6];
  EXPECT_EQ(WinQueryDlgItemText(dialog, 101, sizeof buffer, buffer), 5u);
  EXPECT_STREQ(buffer, "Hello");
  EXPECT_FALSE(WinSetDlgItemText(dialog, 4040, "x"));
  // The buffer still holds "Hello" from above, so the empty string checked next shows that a
  // missing item clears it.
  EXPECT_EQ(WinQueryDlgItemText(dialog, 4040, sizeof buffer, buffer), 0u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(WinSendDlgItemMsg(dialog, 4040, BM_QUERYCHECK, MPVOID, MPVOID), nullptr);

  // Signed values run from -32768 to 32767, unsigned ones from 0 to 65535. The result is a SHORT
  // either way, so an unsigned 65535 has the same 16 bits as -1. Blanks around the number and a
  // plus sign are accepted; a minus sign in an unsigned read, a lone sign, trailing letters and
  // empty text are refused. The eleven digits of the last row do not even fit 32 bits, so a
  // conversion that wraps would be caught.
  struct Case {
    const char* text;
    BOOL isSigned;
    BOOL ok;
    SHORT value;
  } cases[] = {
      {"42", TRUE, TRUE, 42},          {" -17 ", TRUE, TRUE, -17},     {"-17", FALSE, FALSE, 0},
      {"65535", FALSE, TRUE, -1},      {"65536", FALSE, FALSE, 0},     {"32767", TRUE, TRUE, 32767},
      {"32768", TRUE, FALSE, 0},       {"-32768", TRUE, TRUE, -32768}, {"", TRUE, FALSE, 0},
      {"12a", TRUE, FALSE, 0},         {"+8", FALSE, TRUE, 8},         {"-", TRUE, FALSE, 0},
      {"99999999999", TRUE, FALSE, 0},
  };
  for (const Case& c : cases) {
    WinSetDlgItemText(dialog, 101, c.text);
    // 1234 appears in no row, so finding it again shows that a failed conversion left the caller's
    // variable alone.
    SHORT value = 1234;
    EXPECT_EQ(WinQueryDlgItemShort(dialog, 101, &value, c.isSigned), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.ok ? c.value : 1234) << '"' << c.text << '"';
  }
  // As a USHORT, -5 is 65531. The last argument decides how these bits are written: TRUE gives
  // "-5", FALSE gives "65531", whose five digits just fit the buffer.
  EXPECT_TRUE(WinSetDlgItemShort(dialog, 101, static_cast<USHORT>(-5), TRUE));
  EXPECT_EQ(WinQueryDlgItemText(dialog, 101, sizeof buffer, buffer), 2u);
  EXPECT_STREQ(buffer, "-5");
  EXPECT_TRUE(WinSetDlgItemShort(dialog, 101, static_cast<USHORT>(-5), FALSE));
  WinQueryDlgItemText(dialog, 101, sizeof buffer, buffer);
  EXPECT_STREQ(buffer, "65531");
  // The handle is kept after this on purpose; the checks that follow use it as a stale one.
  WinDestroyWindow(dialog);

  // A stale dialog: every helper fails quietly.
  EXPECT_FALSE(WinSetDlgItemText(dialog, 101, "x"));
  SHORT value = 0;
  EXPECT_FALSE(WinQueryDlgItemShort(dialog, 101, &value, TRUE));
  EXPECT_EQ(WinSendDlgItemMsg(dialog, 101, WM_NULL, MPVOID, MPVOID), nullptr);
  EXPECT_EQ(WinProcessDlg(dialog), DID_ERROR);
  EXPECT_FALSE(WinDismissDlg(dialog, 1));
}

// ---------------------------------------------------------------------------------------------
// Resources.

TEST(Resources, StringsAndMessagesAreCutToTheBuffer) {
  RegisterString(9, "Object Class");
  RegisterMessage(205, "The file already exists!\nOverwrite?");
  // Seven characters and the closing zero: "Object Class" is cut after the blank, and the answer
  // is 7, the number of characters copied.
  char buffer[8];
  EXPECT_EQ(WinLoadString(NULLHANDLE, NULLHANDLE, 9, sizeof buffer, buffer), 7);
  EXPECT_STREQ(buffer, "Object ");
  char large[151];
  // The newline counts as one character: 24 before it and 10 after it make 35.
  EXPECT_EQ(WinLoadMessage(NULLHANDLE, NULLHANDLE, 205, sizeof large, large), 35);
  EXPECT_STREQ(large, "The file already exists!\nOverwrite?");
  // The buffer still holds the message loaded before, so the check that follows shows that an
  // unknown id empties it.
  EXPECT_EQ(WinLoadMessage(NULLHANDLE, NULLHANDLE, 299, sizeof large, large),
            0);  // no such message
  EXPECT_STREQ(large, "");
  // A size of 1 leaves room for the closing zero alone. With size 0 or a null buffer there is
  // nowhere to write at all, and the answer is 0 as well.
  EXPECT_EQ(WinLoadString(NULLHANDLE, NULLHANDLE, 9, 1, buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(WinLoadString(NULLHANDLE, NULLHANDLE, 9, 0, buffer), 0);
  EXPECT_EQ(WinLoadString(NULLHANDLE, NULLHANDLE, 9, sizeof buffer, nullptr), 0);
  EXPECT_EQ(WinLoadString(NULLHANDLE, 5, 9, sizeof buffer, buffer), 0);  // no other modules
  // Registering a null text under an id takes the string away again, so a later load answers 0.
  RegisterString(9, nullptr);
  EXPECT_EQ(WinLoadString(NULLHANDLE, NULLHANDLE, 9, sizeof buffer, buffer), 0);
  // The address is compared, not the contents: the registry hands out the registered object and no
  // copy of it.
  EXPECT_EQ(FindDialogTemplate(1001), &kAbout);
  EXPECT_EQ(FindDialogTemplate(31337), nullptr);
  // Static, since the registry keeps the address and could be asked for the menu after this test
  // has returned.
  static const MenuTemplate menu = {1,
                                    {{"~File", 100, MIS_TEXT | MIS_SUBMENU, 0, {{"E~xit", 101}}}}};
  RegisterMenuTemplate(&menu);
  EXPECT_EQ(FindMenuTemplate(1), &menu);
  EXPECT_EQ(FindMenuTemplate(2), nullptr);
}

}  // namespace

namespace {

using namespace korvane::pm;
using namespace korvane::testing;

// Two oddities beside a normal OK button: a control of a class that is not registered, which even
// asks to be a tab stop, and a static without text. Only the first may be missing from the dialog.
const DialogTemplate kOddControls = {
    1600,
    "Odd",
    FCF_TITLEBAR | FCF_DLGBORDER,
    0,
    10,
    10,
    100,
    50,
    nullptr,
    {
        {"NoSuchClass", "ghost", 101, WS_VISIBLE | WS_TABSTOP, 5, 30, 50, 10},
        {WC_BUTTON, "OK", 1, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 5, 5, 40, 14},
        {WC_STATIC, nullptr, 102, WS_VISIBLE | SS_TEXT, 50, 30, 40, 8},
    }};

MRESULT DefaultProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Bad input gets a clear answer: a control of an unknown class is left out, a stale parent
// refuses the dialog, a box with a stale parent answers MBID_ERROR, WinDefDlgProc on something
// that is no dialog does nothing harmful.
TEST_F(DialogTest, BadTemplatesAndHandlesGetClearAnswers) {
  RegisterDialogTemplate(&kOddControls);
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, DefaultProc, NULLHANDLE, 1600, nullptr);
  ASSERT_NE(dialog, NULLHANDLE);
  EXPECT_EQ(WinWindowFromID(dialog, 101), NULLHANDLE);
  EXPECT_NE(WinWindowFromID(dialog, 1), NULLHANDLE);
  EXPECT_NE(WinWindowFromID(dialog, 102), NULLHANDLE);
  // Creating a window and destroying it gives a handle that was once valid, the kind a program may
  // still be holding.
  HWND stale = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "x", 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP,
                               3, nullptr, nullptr);
  WinDestroyWindow(stale);
  EXPECT_EQ(WinLoadDlg(stale, HWND_DESKTOP, DefaultProc, NULLHANDLE, 1600, nullptr), NULLHANDLE);
  // The same refusal in three forms: WinLoadDlg answers NULLHANDLE, WinDlgBox DID_ERROR and
  // WinMessageBox MBID_ERROR. None of them may start a modal loop, which would have no window to
  // wait for.
  EXPECT_EQ(WinDlgBox(stale, HWND_DESKTOP, DefaultProc, NULLHANDLE, 1600, nullptr), DID_ERROR);
  EXPECT_EQ(WinMessageBox(stale, HWND_DESKTOP, "text", "title", 99, MB_OK),
            static_cast<ULONG>(MBID_ERROR));
  EXPECT_EQ(WinDefDlgProc(stale, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID), nullptr);
  // Tab makes the default procedure look for another control, and here there is no dialog to
  // search; the answer has to be null all the same.
  EXPECT_EQ(
      WinDefDlgProc(stale, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0), MPFROM2SHORT(0, VK_TAB)),
      nullptr);
  EXPECT_EQ(WinEnumDlgItem(stale, NULLHANDLE, EDI_FIRSTTABITEM), NULLHANDLE);
  WinDestroyWindow(dialog);
}

// The progress dialog's way: modeless on this thread, filled and closed by another thread
// through synchronous sends; a send after it has closed does nothing.
MRESULT ProgressProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Command 1020 is how the other thread asks for the end. It arrives by a send, so the dismissal
  // runs on the dialog's own thread, inside the main thread's message loop.
  if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == 1020) {
    WinDismissDlg(hwnd, 1);
    return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(DialogTest, AModelessDialogClosedFromAnotherThreadGoesAway) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, ProgressProc, NULLHANDLE, 1300, nullptr);
  ASSERT_NE(dialog, NULLHANDLE);
  WinShowWindow(dialog, TRUE);
  // Each flag starts with the value that fails its check, so a worker that stops early cannot pass
  // the test.
  std::atomic<bool> textSet{false}, sentAfter{true};
  std::thread worker([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    // This waits until the main thread has handled it, so the text is in place before the closing
    // command is sent.
    textSet = WinSetDlgItemText(dialog, 101, "Deleting:") != FALSE;
    WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(1020), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    while (WinIsWindow(hab, dialog)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Sent only after the loop above has seen the window vanish. Both calls go to a stale handle
    // and must come back empty rather than wait for an answer.
    sentAfter = WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(1020), MPVOID) != nullptr ||
                WinSetDlgItemText(dialog, 101, "late") != FALSE;
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    // Ends the main thread's loop below. It has to come after the last send, because that loop is
    // what answers the worker and destroys the dialog.
    WinPostQueueMsg(hmq_, WM_QUIT, MPVOID, MPVOID);
  });
  QMSG qmsg;
  while (WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab_, &qmsg);
  worker.join();
  EXPECT_TRUE(textSet.load());
  EXPECT_FALSE(sentAfter.load());
  EXPECT_FALSE(WinIsWindow(hab_, dialog));
}

}  // namespace

namespace {

using namespace korvane::testing;

// WM_CONTROL carries the control's id in the low half of mp1 and the notification code in the high
// half, so Notice(104, BN_CLICKED) means that button 104 was clicked.
Expect Notice(USHORT id, USHORT code) { return Message(WM_CONTROL, id, code); }

// What the dialog procedure hears while the keyboard moves the focus, as a table: the entry
// field tells when it loses and gets the focus, an auto radio button selected by its mnemonic
// tells it was clicked, Esc ends with command 2.
TEST_F(DialogTest, FocusMovesAsTheProcedureHearsThem) {
  size_t start = 0;
  ULONG result = RunScripted(1500, NULLHANDLE, [&](HWND dialog) {
    // Start-up has already given the entry field the focus and may have logged that. Remembering
    // the length here keeps those entries out of the comparison.
    start = HeardLog::OfThisThread().size();
    PressKey(VK_TAB);            // entry -> Alpha
    PressKey(VK_TAB, KC_SHIFT);  // Alpha -> entry
    PressChar('b', KC_ALT);      // Beta, by its mnemonic
    PressKey(VK_TAB);            // -> Hidden
    PressKey(VK_ESC);
  });
  EXPECT_EQ(result, static_cast<ULONG>(DID_CANCEL));
  std::vector<Heard> all = HeardLog::OfThisThread();
  std::vector<Heard> heard(all.begin() + static_cast<long>(start), all.end());
  // Step by step: Tab takes the focus from 102, Shift+Tab brings it back, Alt+B takes it away
  // again and clicks 104, and the Tab to 106 adds nothing to the list. There is no click from 103:
  // reaching a radio button by Tab does not select it. Esc comes last as the command.
  EXPECT_TRUE(SameMessages(
      {
          Notice(102, EN_KILLFOCUS),
          Notice(102, EN_SETFOCUS),
          Notice(102, EN_KILLFOCUS),
          Notice(104, BN_CLICKED),
          Message(WM_COMMAND, DID_CANCEL, 0),
      },
      heard, {WM_CONTROL, WM_COMMAND}));
}

}  // namespace

namespace {

using namespace korvane::testing;

// Two modal loops on two threads share the main frame as their owner: it stays disabled until
// the last of them ends, whichever ends first.
TEST_F(DialogTest, TwoModalLoopsShareAnOwner) {
  HWND mainFrame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "main", WS_VISIBLE, 0, 0, 400, 300,
                                   NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
  // The procedure below is passed as a plain function pointer and cannot capture, so what it needs
  // is static. It is set anew below, so that a repeated run of the test does not start with old
  // values. stage counts on: 1 the worker's dialog runs, 2 the main thread's dialog has ended, 3
  // the worker is done.
  static std::atomic<int> stage;
  static std::atomic<bool> disabledAfterFirst;
  static HWND sharedOwner;
  stage = 0;
  disabledAfterFirst = false;
  sharedOwner = mainFrame;
  static constexpr ULONG kPoll = WM_USER + 5;
  std::thread worker([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    // The worker's dialog runs; it looks again and again (serving its messages in between)
    // until the main thread's dialog has ended.
    RunScripted(
        1500, mainFrame,
        [&](HWND dialog) {
          stage = 1;
          WinPostMsg(dialog, kPoll, MPVOID, MPVOID);
        },
        [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
          if (msg != kPoll) return WinDefDlgProc(hwnd, msg, mp1, mp2);
          // Sleeping a moment and posting the message again, instead of looping here, lets the
          // worker's modal loop handle other messages between two looks.
          if (stage.load() != 2) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            WinPostMsg(hwnd, kPoll, MPVOID, MPVOID);
            return 0;
          }
          // Read at the one moment that matters: the main thread's dialog has ended while this one
          // still runs. An owner enabled again by the first loop to end would show here.
          disabledAfterFirst = !WinIsWindowEnabled(sharedOwner);
          WinDismissDlg(hwnd, 1);
          return 0;
        });
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    stage = 3;
  });
  QMSG qmsg;
  // The frame belongs to this thread, so messages are served while waiting; the worker's dialog
  // disables that frame and might need an answer before it can go on.
  while (stage.load() != 1) {
    if (WinPeekMsg(hab_, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE))
      WinDispatchMsg(hab_, &qmsg);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Starts second and ends first. Its script dismisses it at once, and stage becomes 2 only after
  // its modal loop has finished with the owner.
  RunScripted(1501, mainFrame, [&](HWND dialog) { WinDismissDlg(dialog, 1); });
  stage = 2;
  while (stage.load() != 3) {  // serve the worker's sends until it is done
    if (WinPeekMsg(hab_, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE))
      WinDispatchMsg(hab_, &qmsg);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  EXPECT_TRUE(disabledAfterFirst.load());
  // The worker has been joined, so both loops are over and the frame must accept input again.
  EXPECT_TRUE(WinIsWindowEnabled(mainFrame));
  WinDestroyWindow(mainFrame);
}

// The frame's keys work in a dialog whichever control has the focus: Alt+F7 moves the dialog
// with the arrows (the entry field does not take them meanwhile) and Enter keeps the place, the
// focus goes back to the field, and Alt+F4 closes the dialog.
constexpr ULONG kSecondStep = WM_USER + 78;

TEST_F(DialogTest, AltF7MovesAndAltF4ClosesFromAControl) {
  // Static, because the procedure that takes the second step cannot capture; the script fills
  // before and the procedure fills after.
  static SWP before, after;
  static ULONG focusAfter;
  ULONG result = RunScripted(
      1500, NULLHANDLE,
      [&](HWND dialog) {
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, 102));
        WinQueryWindowPos(dialog, &before);
        PressKey(VK_F7, KC_ALT);
        WinPostMsg(dialog, kSecondStep, MPVOID, MPVOID);  // after the posted move command
      },
      [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
        if (msg == kSecondStep) {
          // Once the move has begun, the arrow shifts the dialog by 8 pixels, which the comparison
          // of the two positions expects, and does not move the cursor in the field.
          PressKey(VK_RIGHT);
          // Enter ends the move and must not press the default button: that would give DID_OK,
          // while the test expects DID_CANCEL from Alt+F4.
          PressKey(VK_NEWLINE);
          WinQueryWindowPos(hwnd, &after);
          focusAfter = FocusId();
          PressKey(VK_F4, KC_ALT);
          return 0;
        }
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
      });
  EXPECT_EQ(after.x, before.x + 8);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(focusAfter, 102u);
  EXPECT_EQ(result, static_cast<ULONG>(DID_CANCEL));
}

// A page loaded hidden into a window takes no focus: the keys would go to a window nobody sees.
TEST_F(LoadDlgTest, AHiddenPageTakesNoFocus) {
  HWND owner = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "owner", WS_VISIBLE, 0, 0, 300, 200,
                               NULLHANDLE, HWND_TOP, 79, nullptr, nullptr);
  HWND entry = WinCreateWindow(owner, WC_ENTRYFIELD, "path", WS_VISIBLE | ES_MARGIN, 10, 10, 100,
                               16, owner, HWND_TOP, 205, nullptr, nullptr);
  WinSetActiveWindow(HWND_DESKTOP, owner);
  WinSetFocus(HWND_DESKTOP, entry);
  // Template 1710 has style 0 and two tab stops, 201 and 202. For a visible dialog the first of
  // them would be proposed for the focus; here the field that has it must keep it.
  HWND page = WinLoadDlg(owner, owner, PlainProc, NULLHANDLE, 1710, nullptr);
  ASSERT_NE(page, NULLHANDLE);
  EXPECT_FALSE(WinIsWindowVisible(page));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), entry);
  // Takes the field and the page along, as both are children of this frame.
  WinDestroyWindow(owner);
}

// The keyboard in a notebook page: the page's own controls take what they use, the keys that
// end or answer the dialog (Esc, Enter) reach the dialog around the notebook, and Tab leads into
// the page and out of it again. Nothing the user types ends the page itself.
enum class Where { Notebook, Check, Entry, Use };

// focus is compared only when result is 0; in rows that end the dialog it just fills the field.
struct PageKeyCase {
  const char* name;
  Where start;
  std::vector<KeyPress> keys;
  ULONG result;  // 0: still open after the keys
  Where focus;   // where the focus is after them (when still open)
};

class PageKeysTest : public DialogTest, public ::testing::WithParamInterface<PageKeyCase> {};

TEST_P(PageKeysTest, ReachTheRightWindow) {
  const PageKeyCase& c = GetParam();
  HWND page = NULLHANDLE, focus = NULLHANDLE;
  // Indexed by the values of Where: the notebook, the page's check box, its entry field and the
  // Use button. Whoever adds to the enum or changes its order must change this array with it.
  HWND windows[4] = {};
  bool pageShown = false, secondShown = true;
  ULONG result = RunScripted(
      1700, NULLHANDLE,
      [&](HWND dialog) {
        HWND book = WinWindowFromID(dialog, 1);
        HWND second = NULLHANDLE;
        // The answer to BKM_INSERTPAGE is the id of the new page, which the tab text and the
        // page's window are then attached to. BKA_LAST appends, so "~General" comes before
        // "~Drives". The keys are tried on the first page, whose handle is kept in page.
        for (int i = 0; i < 2; ++i) {
          ULONG id = LONGFROMMR(WinSendMsg(book, BKM_INSERTPAGE, MPVOID,
                                           MPFROM2SHORT(BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST)));
          WinSendMsg(book, BKM_SETTABTEXT, MPFROMLONG(id),
                     MPFROMP(i == 0 ? "~General" : "~Drives"));
          HWND loaded = WinLoadDlg(dialog, dialog, PlainProc, NULLHANDLE, 1710, nullptr);
          WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(loaded));
          (i == 0 ? page : second) = loaded;
        }
        windows[0] = book;
        windows[1] = WinWindowFromID(page, 201);
        windows[2] = WinWindowFromID(page, 202);
        windows[3] = WinWindowFromID(dialog, 110);
        WinSetFocus(HWND_DESKTOP, windows[static_cast<int>(c.start)]);
        for (const KeyPress& key : c.keys) {
          if (key.vk)
            PressKey(key.vk, key.flags);
          else
            PressChar(key.ch, key.flags);
        }
        // The handle is kept, not the id: both pages have controls 201 and 202, so an id could not
        // tell on which page the focus is.
        focus = WinQueryFocus(HWND_DESKTOP);
        // The style, not the screen: a dismissed dialog hides its pages with itself.
        pageShown =
            WinIsWindow(NULLHANDLE, page) && (WinQueryWindowULong(page, QWL_STYLE) & WS_VISIBLE);
        secondShown = WinQueryWindowULong(second, QWL_STYLE) & WS_VISIBLE;
        WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(99), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      },
      [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
        // Command 110 is the default button Use and ends the dialog with 110. The marker 99 ends
        // it with 0, which stands for a dialog the keys left open.
        if (msg == WM_COMMAND && (SHORT1FROMMP(mp1) == 99 || SHORT1FROMMP(mp1) == 110)) {
          WinDismissDlg(hwnd, SHORT1FROMMP(mp1) == 110 ? 110 : 0);
          return 0;
        }
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
      });
  EXPECT_EQ(result, c.result);
  if (c.result == 0) {
    EXPECT_EQ(focus, windows[static_cast<int>(c.focus)]);
    EXPECT_TRUE(pageShown || secondShown) << "a page is on show";
  } else {
    // Esc or Enter has ended the dialog around the page. The page is a dialog too, and the key
    // must not have dismissed it instead, so its WS_VISIBLE bit has to be set still.
    EXPECT_TRUE(pageShown) << "the page is still there";
  }
}

// Tab goes from the notebook's tab to 201, on to 202, then out to Use. Backwards it is not the
// mirror image: Shift+Tab from Use goes to the tab and not to the page's last control. Alt+W finds
// "~Warn" on the page and moves the focus there. Alt+Page Down turns to the second page; the field
// that had the focus is then hidden, so the notebook takes it.
INSTANTIATE_TEST_SUITE_P(
    Table, PageKeysTest,
    ::testing::Values(
        PageKeyCase{
            "EscInAPageCancelsTheDialog", Where::Entry, {{VK_ESC, 0, 0}}, DID_CANCEL, Where::Entry},
        PageKeyCase{"EnterInAPagePressesTheDefaultButton",
                    Where::Entry,
                    {{VK_NEWLINE, 0, 0}},
                    110,
                    Where::Entry},
        PageKeyCase{
            "TabFromTheTabEntersThePage", Where::Notebook, {{VK_TAB, 0, 0}}, 0, Where::Check},
        PageKeyCase{"TabGoesThroughThePage", Where::Check, {{VK_TAB, 0, 0}}, 0, Where::Entry},
        PageKeyCase{
            "TabFromTheLastControlLeavesThePage", Where::Entry, {{VK_TAB, 0, 0}}, 0, Where::Use},
        PageKeyCase{"ShiftTabFromTheFirstControlIsTheTab",
                    Where::Check,
                    {{VK_TAB, KC_SHIFT, 0}},
                    0,
                    Where::Notebook},
        PageKeyCase{"ShiftTabFromTheButtonsIsTheTab",
                    Where::Use,
                    {{VK_TAB, KC_SHIFT, 0}},
                    0,
                    Where::Notebook},
        PageKeyCase{
            "AMnemonicOfThePageStaysInIt", Where::Entry, {{0, KC_ALT, 'w'}}, 0, Where::Check},
        PageKeyCase{"TurningThePageTakesTheFocusOutOfIt",
                    Where::Entry,
                    {{VK_PAGEDOWN, KC_ALT, 0}},
                    0,
                    Where::Notebook}),
    [](const ::testing::TestParamInfo<PageKeyCase>& info) { return std::string(info.param.name); });

}  // namespace
