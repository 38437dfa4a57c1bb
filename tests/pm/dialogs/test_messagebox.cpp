// Message boxes: buttons and their answers, the default button, Esc, mnemonics, the text and
// its wrapping, centring over the owner, modality, the window id, and a box on another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <algorithm>

#include "support/pm_fixture.h"
#include "pm/gfx/gfx.h"

namespace {

using namespace korvane::testing;

// Shows real message boxes and answers them from a driver thread, since WinMessageBox holds its
// caller until the box is closed. RunBox is the centre: it starts the driver, which finds the box
// by this id, records its look in a Seen and then runs the action that must end it. The
// parameterised test goes through styles, default buttons and keys with a table, while the later
// tests check layout, owner handling and a box run by a worker thread. An Outcome is complete once
// RunBox has joined its driver.
constexpr ULONG kBoxId = 99;

// What the driver saw of the box while it was open.
struct Seen {
  // In order from left to right on the screen, as the tables list them.
  std::vector<ULONG> buttons;
  ULONG defaultButton = 0;
  ULONG focus = 0;
  std::string text;
  std::string title;
  SWP box{};
  SWP textPos{};
  // Stays true when the box has no owner window; RunBox overwrites it just for a real owner.
  bool ownerEnabled = true;
};

// The calling thread fills the result and the driver fills seen, so neither is read before the
// join.
struct Outcome {
  ULONG result = 0;
  Seen seen;
};

// Shows a box on this thread while a driver thread of its own (with its own queue) waits for
// the box with id 99, looks at it and then acts on it by sending, as a user's input arrives.
Outcome RunBox(ULONG style, std::function<void(HWND box)> act, PCSZ text = "Question?",
               HWND owner = HWND_DESKTOP, PCSZ caption = "Korvane") {
  Outcome out;
  std::thread driver([&] {
    // Presentation Manager wants an anchor block and a message queue on each thread that sends
    // window messages, so the driver makes its own pair and gives it back at the end.
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND box = NULLHANDLE;
    // Existing is not enough: the window can be found before it is shown, and its buttons, focus
    // and position are to be read from the visible box.
    while ((box = WinWindowFromID(HWND_DESKTOP, kBoxId)) == NULLHANDLE ||
           !WinIsWindowVisible(box)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Seen& seen = out.seen;
    for (HWND child = WinQueryWindow(box, QW_TOP); child; child = WinQueryWindow(child, QW_NEXT)) {
      char cls[16] = "";
      WinQueryClassName(child, sizeof cls, cls);
      if (std::string(cls) == std::string(WC_BUTTON)) {
        ULONG id = WinQueryWindowUShort(child, QWS_ID);
        seen.buttons.push_back(id);
        if (WinQueryWindowULong(child, QWL_STYLE) & BS_DEFAULT) seen.defaultButton = id;
      }
    }
    // The children were walked in z-order, which need not match their places, so the ids are
    // sorted by x before they are compared with a table row.
    std::sort(seen.buttons.begin(), seen.buttons.end(), [&](ULONG a, ULONG b) {
      SWP pa{}, pb{};
      WinQueryWindowPos(WinWindowFromID(box, a), &pa);
      WinQueryWindowPos(WinWindowFromID(box, b), &pb);
      return pa.x < pb.x;
    });
    // All of this is read before the action runs, because the action closes the box and its
    // windows go with it.
    seen.focus = FocusId();
    char buffer[512] = "";
    WinQueryWindowText(WinWindowFromID(box, 100), sizeof buffer, buffer);
    seen.text = buffer;
    WinQueryWindowText(WinWindowFromID(box, FID_TITLEBAR), sizeof buffer, buffer);
    seen.title = buffer;
    WinQueryWindowPos(box, &seen.box);
    WinQueryWindowPos(WinWindowFromID(box, 100), &seen.textPos);
    // The owner is disabled just while the box is up, so its state has to be taken here and not
    // after WinMessageBox returns.
    if (owner != HWND_DESKTOP && owner != NULLHANDLE) seen.ownerEnabled = WinIsWindowEnabled(owner);
    act(box);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
  out.result = WinMessageBox(HWND_DESKTOP, owner, text, caption, kBoxId, style);
  // The driver writes into out by reference, so it must be finished before out is returned.
  driver.join();
  return out;
}

// One row of the table: the style to show, the buttons and default expected, the action that ends
// the box, and the id WinMessageBox must then return.
struct BoxCase {
  const char* name;
  ULONG style;
  std::vector<ULONG> buttons;
  ULONG defaultButton;
  std::function<void(HWND)> act;
  ULONG result;
};

// DialogTest is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class MessageBoxTest : public DialogTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxTest, AnswersWithTheButtonsId) {
  const BoxCase& c = GetParam();
  Outcome out = RunBox(c.style, c.act);
  EXPECT_EQ(out.result, c.result);
  EXPECT_EQ(out.seen.buttons, c.buttons);
  EXPECT_EQ(out.seen.defaultButton, c.defaultButton);
  EXPECT_EQ(out.seen.focus, c.defaultButton);  // the default button starts with the focus
  EXPECT_EQ(out.seen.title, "Korvane");
  EXPECT_EQ(out.seen.text, "Question?");
  EXPECT_FALSE(WinIsWindow(hab_, WinWindowFromID(HWND_DESKTOP, kBoxId)));  // gone afterwards
}

void ClickButton(HWND box, ULONG id) {
  WinSendMsg(WinWindowFromID(box, id), BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
}

// Esc with no Cancel button: nothing happens, then a click ends the box.
std::function<void(HWND)> EscThenClick(ULONG id) {
  // The id is captured by value because the returned function runs long after this call has ended.
  return [id](HWND box) {
    PressKey(VK_ESC);
    ClickButton(box, id);
  };
}

// Read OkCancelEsc as an example: OK and Cancel are shown, OK is the default and has the focus,
// and Esc answers MBID_CANCEL. The rows together fix the rule for Esc: it gives Cancel where there
// is one, the answer of a lone button otherwise, and nothing for Yes/No. A default beyond the last
// button falls back to the first. The names become gtest test names, so they must be unique and
// hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageBoxTest,
    ::testing::Values(
        BoxCase{"OkEnter", MB_OK, {MBID_OK}, MBID_OK, [](HWND) { PressKey(VK_NEWLINE); }, MBID_OK},
        BoxCase{"OkEscIsItsOnlyButton",
                MB_OK | MB_WARNING,
                {MBID_OK},
                MBID_OK,
                [](HWND) { PressKey(VK_ESC); },
                MBID_OK},
        BoxCase{"OkCancelEsc",
                MB_OKCANCEL,
                {MBID_OK, MBID_CANCEL},
                MBID_OK,
                [](HWND) { PressKey(VK_ESC); },
                MBID_CANCEL},
        BoxCase{"YesNoEnter",
                MB_YESNO | MB_QUERY,
                {MBID_YES, MBID_NO},
                MBID_YES,
                [](HWND) { PressKey(VK_NEWLINE); },
                MBID_YES},
        BoxCase{"YesNoEscNeedsAnAnswer",
                MB_YESNO,
                {MBID_YES, MBID_NO},
                MBID_YES,
                EscThenClick(MBID_NO),
                MBID_NO},
        BoxCase{"YesNoSecondDefault",
                MB_YESNO | MB_DEFBUTTON2,
                {MBID_YES, MBID_NO},
                MBID_NO,
                [](HWND) { PressKey(VK_NEWLINE); },
                MBID_NO},
        BoxCase{"YesNoMnemonic",
                MB_YESNO,
                {MBID_YES, MBID_NO},
                MBID_YES,
                [](HWND) { PressChar('n'); },
                MBID_NO},
        BoxCase{"YesNoCancelThirdDefault",
                MB_YESNOCANCEL | MB_DEFBUTTON3,
                {MBID_YES, MBID_NO, MBID_CANCEL},
                MBID_CANCEL,
                [](HWND) { PressKey(VK_NEWLINE); },
                MBID_CANCEL},
        BoxCase{"RetryCancel",
                MB_RETRYCANCEL | MB_ERROR,
                {MBID_RETRY, MBID_CANCEL},
                MBID_RETRY,
                [](HWND box) { ClickButton(box, MBID_RETRY); },
                MBID_RETRY},
        BoxCase{"AbortRetryIgnore",
                MB_ABORTRETRYIGNORE | MB_DEFBUTTON2,
                {MBID_ABORT, MBID_RETRY, MBID_IGNORE},
                MBID_RETRY,
                [](HWND box) { ClickButton(box, MBID_IGNORE); },
                MBID_IGNORE},
        BoxCase{"ThirdDefaultOfTwoIsTheFirst",
                MB_OKCANCEL | MB_DEFBUTTON3,
                {MBID_OK, MBID_CANCEL},
                MBID_OK,
                [](HWND) { PressKey(VK_NEWLINE); },
                MBID_OK},
        BoxCase{"EnterBox",
                MB_ENTER | MB_INFORMATION,
                {MBID_ENTER},
                MBID_ENTER,
                [](HWND) { PressKey(VK_ESC); },
                MBID_ENTER},
        BoxCase{"CancelBox",
                MB_CANCEL,
                {MBID_CANCEL},
                MBID_CANCEL,
                [](HWND) { PressKey(VK_ESC); },
                MBID_CANCEL},
        BoxCase{"HelpAsksAndStaysOpen",
                MB_OK | MB_HELP,
                {MBID_OK, MBID_HELP},
                MBID_OK,
                [](HWND box) {
                  // Help must not end the box: the message sent next still goes to it, and the Esc
                  // after that gives the answer. That answer is OK, so Help does not count as a
                  // second choice for Esc.
                  ClickButton(box, MBID_HELP);
                  WinSendMsg(box, WM_NULL, MPVOID, MPVOID);
                  PressKey(VK_ESC);
                },
                MBID_OK},
        BoxCase{"CloseIsCancel",
                MB_OKCANCEL,
                {MBID_OK, MBID_CANCEL},
                MBID_OK,
                [](HWND box) { WinPostMsg(box, WM_CLOSE, MPVOID, MPVOID); },
                MBID_CANCEL}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// Long texts wrap to a sensible width, "\n" starts a line, and the box is centred over its owner.
TEST_F(DialogTest, MessageBoxTextAndPlace) {
  const korvane::pm::gfx::Font* font = korvane::pm::gfx::FindFont("10.Helv");
  std::string longText;
  // Ten words of 6 characters and thirty of 7 make 270, which fits the 512-byte buffer in RunBox,
  // so the full text can be compared below.
  for (int i = 0; i < 40; ++i) longText += "word" + std::to_string(i) + " ";
  Outcome wrapped = RunBox(
      MB_OK, [](HWND box) { PressKey(VK_ESC); }, longText.c_str());
  EXPECT_LE(wrapped.seen.textPos.cx, 360);
  EXPECT_GE(wrapped.seen.textPos.cy, 3 * font->lineHeight);
  // The height has to be a whole number of lines, so no line is cut in half.
  EXPECT_EQ(wrapped.seen.textPos.cy % font->lineHeight, 0);
  EXPECT_EQ(wrapped.seen.text, longText);  // the window keeps the whole text

  Outcome lines = RunBox(
      MB_OK | MB_ERROR, [](HWND) { PressKey(VK_ESC); }, "one\ntwo\n\nfour");
  // Three line breaks make four lines, as the empty one between "two" and "four" takes its full
  // height too.
  EXPECT_EQ(lines.seen.textPos.cy, 4 * font->lineHeight);
  EXPECT_LT(lines.seen.textPos.cx, 100);

  // No owner: the middle of the screen.
  LONG screenX = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
       screenY = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  // Halving odd sizes drops half a pixel, hence the tolerance of 1.
  EXPECT_NEAR(lines.seen.box.x + lines.seen.box.cx / 2, screenX / 2, 1);
  EXPECT_NEAR(lines.seen.box.y + lines.seen.box.cy / 2, screenY / 2, 1);

  HWND owner = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "owner", WS_VISIBLE, 60, 80, 500, 400,
                               NULLHANDLE, HWND_TOP, 5, nullptr, nullptr);
  Outcome over = RunBox(
      MB_OK, [](HWND) { PressKey(VK_ESC); }, "centred", owner, nullptr);
  // The owner starts at 60, 80 and measures 500 x 400, so its centre is 310, 280.
  EXPECT_NEAR(over.seen.box.x + over.seen.box.cx / 2, 60 + 250, 1);
  EXPECT_NEAR(over.seen.box.y + over.seen.box.cy / 2, 80 + 200, 1);
  EXPECT_FALSE(over.seen.ownerEnabled);  // modal to its owner
  EXPECT_TRUE(WinIsWindowEnabled(owner));
  // The caption passed was null, which must give an empty title.
  EXPECT_EQ(over.seen.title, "");
  WinDestroyWindow(owner);

  // Null text and null caption still have to give a box that can be answered.
  Outcome empty = RunBox(
      MB_OK, [](HWND) { PressKey(VK_NEWLINE); }, nullptr, HWND_DESKTOP, nullptr);
  EXPECT_EQ(empty.result, static_cast<ULONG>(MBID_OK));
  EXPECT_EQ(empty.seen.text, "");
}

// The notification box of the program runs on the worker thread, owned by the main frame.
TEST_F(DialogTest, MessageBoxOnAnotherThreadDisablesItsOwner) {
  HWND mainFrame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "main", WS_VISIBLE, 0, 0, 400, 300,
                                   NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
  std::atomic<ULONG> result{0};
  Seen seen;
  // Three threads take part: this one owns the main frame, the worker shows the box, and RunBox
  // starts the driver that clicks OK. The worker needs its own queue because the box runs its
  // message loop there.
  std::thread worker([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    Outcome out = RunBox(
        MB_OK | MB_WARNING | MB_MOVEABLE, [](HWND box) { ClickButton(box, MBID_OK); },
        "Unable to open INI file", mainFrame, "Korvane notification!");
    result = out.result;
    seen = out.seen;
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    // Ends the message loop below, since WinGetMsg returns FALSE for WM_QUIT. It is posted last,
    // after the results are stored and the box is gone.
    WinPostQueueMsg(hmq_, WM_QUIT, MPVOID, MPVOID);
  });
  // This thread has to keep taking messages while the box is open: the frame belongs to it, and
  // messages sent to the frame from the worker are handled here. Joining the worker straight away
  // could leave both waiting for each other.
  QMSG qmsg;
  while (WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab_, &qmsg);
  worker.join();
  EXPECT_EQ(result.load(), static_cast<ULONG>(MBID_OK));
  EXPECT_FALSE(seen.ownerEnabled);
  EXPECT_EQ(seen.title, "Korvane notification!");
  EXPECT_TRUE(WinIsWindowEnabled(mainFrame));
  WinDestroyWindow(mainFrame);
}

}  // namespace
