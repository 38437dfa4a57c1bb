// The operation dialogs: the progress bar's arithmetic and look, Cancel, the error dialog's
// texts and buttons by result code, the entry dialog, and each template's controls inside the
// boxes its dialog draws, in the normal and the large layout.
#include <cstdio>
#include <filesystem>

#include "../support/screenshots.h"
#include "ops_test_support.h"
#include "pm/core/internal.h"
#include "pm/gfx/gfx.h"

namespace {

using opstest::Answer;
using opstest::OpsTest;

// Reads at most 399 characters. The buffer starts out empty, so a query that writes nothing gives
// an empty string.
std::string Text(HWND dialog, ULONG id) {
  CHAR text[400] = "";
  WinQueryDlgItemText(dialog, id, sizeof text, text);
  return text;
}

bool Enabled(HWND dialog, ULONG id) { return WinIsWindowEnabled(WinWindowFromID(dialog, id)); }

// Works the queue until the window system reports itself idle. Dispatching one message can bring
// further ones, so the queue is drained again each round, and the count of 50 ends the wait if
// idle is never reported.
void Settle(HAB hab) {
  QMSG qmsg;
  for (int round = 0; round < 50; ++round) {
    while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &qmsg);
    if (korvane::pm::IsIdle()) break;
  }
}

// The operation code shares its state through globals such as progressDialog, progressTotal and
// dialogText, so these tests set globals before a step and read them back after it.
class DialogTest : public OpsTest {
 protected:
  // Every step shown, however quickly they follow each other.
  void SetUp() override {
    OpsTest::SetUp();
    redrawInterval = 0;
  }
  void TearDown() override {
    // The interval is a global that outlives the test, so it is put back for whatever runs next in
    // the same process.
    redrawInterval = 50;
    OpsTest::TearDown();
  }
  // WinLoadDlg returns at once, unlike WinDlgBox, so the test goes on while the dialog stands. The
  // handle goes into the global because the dialog clears it on closing, which the tests check.
  HWND LoadProgress() {
    progressDialog =
        WinLoadDlg(HWND_DESKTOP, mainFrame, ProgressDialogProc, NULLHANDLE, IDD_PROGRESS, nullptr);
    return progressDialog;
  }
  // Asks for the arm in scale increments, not pixels. The increments count from 0, so a full bar
  // reads 99.
  LONG Arm(HWND dialog) {
    return LONGFROMMR(WinSendDlgItemMsg(dialog, 104, SLM_QUERYSLIDERINFO,
                                        MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
                                        MPVOID));
  }
};

// The bar shows the share finished before the current entry; the counter names the current
// one; the dispatcher's last step with an empty text takes the bar to its end.
TEST_F(DialogTest, ProgressSteps) {
  struct Case {
    LONG total;
    // Each value is the finished percentage less one, and 0 stays 0. With three entries, 0, 1, 2
    // and 3 finished give 0, 33, 66 and 100 percent, so the arm stands at 0, 32, 65 and 99.
    std::vector<LONG> arms;  // after each step; the last step has an empty text
    // The closing step names no new entry, so the last number appears twice and never passes the
    // total.
    std::vector<int> counters;
  };
  const Case cases[] = {
      {3, {0, 32, 65, 99}, {1, 2, 3, 3}},
      {4, {0, 24, 49, 74, 99}, {1, 2, 3, 4, 4}},
      {1, {0, 99}, {1, 1}},
      {2, {0, 49, 99}, {1, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    const HWND dialog = LoadProgress();
    ASSERT_NE(dialog, NULLHANDLE);
    EXPECT_TRUE(WinIsWindowVisible(dialog)) << "modeless: shown when loaded";
    // Set before the first step, because both the bar and the "of" part of the counter depend on
    // it.
    progressTotal = c.total;
    ProgressTitle(dialog, "Copying:");
    EXPECT_EQ(Text(dialog, 101), "Copying:");
    for (size_t step = 0; step < c.arms.size(); ++step) {
      const bool last = step + 1 == c.arms.size();
      const std::string file = "file" + std::to_string(step);
      ProgressStep(dialog, last ? "" : file.c_str());
      EXPECT_EQ(Arm(dialog), c.arms[step]) << "step " << step;
      CHAR counter[40];
      std::snprintf(counter, sizeof counter, "File %d of %d", c.counters[step], int(c.total));
      EXPECT_EQ(Text(dialog, 102), counter);
      // The closing step leaves the previous name standing. The subtraction cannot wrap, since
      // each case has at least two steps and the last is never step 0.
      EXPECT_EQ(Text(dialog, 103), last ? "file" + std::to_string(step - 1) : file);
    }
    EXPECT_LE(progressDone, progressTotal);
    // A sent message is handled before the call returns, so the global can be checked right away.
    // The window itself need only be gone once the queue has been worked off.
    WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(kCloseProgress), MPVOID);
    EXPECT_EQ(progressDialog, NULLHANDLE) << "closed by command 1020";
    Settle(hab_);
    EXPECT_FALSE(WinIsWindow(hab_, dialog));
  }
}

// The percentage is cut down, not rounded: 999 of 1000 is 99.9 and gives 99, so 100 is reached
// only when everything is finished.
TEST(ProgressPosition, KeepsMovingForLongLists) {
  EXPECT_EQ(ProgressPosition(0, 0), 100) << "no entries: no division";
  EXPECT_EQ(ProgressPosition(1, 3), 33);
  EXPECT_EQ(ProgressPosition(999, 1000), 99);
  EXPECT_EQ(ProgressPosition(6999, 7000), 99);
  EXPECT_EQ(ProgressPosition(10000, 20000), 50);
  EXPECT_EQ(ProgressPosition(20000, 20000), 100);
  // Two thousand million times 100 does not fit in 32 bits, so this pair catches a plain 32-bit
  // product. The exact share is 95.2.
  EXPECT_EQ(ProgressPosition(2000000000, 2100000000), 95);
}

TEST_F(DialogTest, ProgressBarLook) {
  const HWND dialog = LoadProgress();
  ASSERT_NE(dialog, NULLHANDLE);
  const HWND bar = WinWindowFromID(dialog, 104);
  // Tick n stands for n + 1 percent, so the long ticks are the first one and those at 25, 50, 75
  // and 100 percent. The ticks tried next lie between them and are half as long.
  for (USHORT tick : {0, 24, 49, 74, 99})
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, SLM_QUERYTICKSIZE, MPFROMSHORT(tick), MPVOID)), 6)
        << tick;
  for (USHORT tick : {1, 50, 98})
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, SLM_QUERYTICKSIZE, MPFROMSHORT(tick), MPVOID)), 3)
        << tick;
  CHAR text[16] = "";
  // The first parameter packs the tick and the buffer size, the second is the buffer. Tick 74
  // carries the text for 75 percent.
  WinSendMsg(bar, SLM_QUERYSCALETEXT, MPFROM2SHORT(74, sizeof text), MPFROMP(text));
  EXPECT_STREQ(text, "75%");
  WinSendMsg(bar, SLM_QUERYSCALETEXT, MPFROM2SHORT(99, sizeof text), MPFROMP(text));
  EXPECT_STREQ(text, "100%");
  // Built by hand and sent to the dialog, not the slider, because a control asks its owner to
  // draw. A true answer means that the dialog painted the part; a false one leaves the slider to
  // draw it itself, as for the arm.
  OWNERITEM item{};
  item.hwnd = bar;
  item.hps = WinGetPS(bar);
  item.rclItem = RECTL{0, 0, 10, 10};
  item.idItem = SDA_RIBBONSTRIP;
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(dialog, WM_DRAWITEM, MPFROMSHORT(104), MPFROMP(&item))));
  item.idItem = SDA_SLIDERARM;
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(dialog, WM_DRAWITEM, MPFROMSHORT(104), MPFROMP(&item))));
  WinReleasePS(item.hps);
}

TEST_F(DialogTest, ProgressCancelWhileAProgramIsAwaited) {
  const HWND dialog = LoadProgress();
  ASSERT_NE(dialog, NULLHANDLE);
  SetBusy(1);
  awaitingProgram = 1;
  // Cancel finishes the request on the spot here: the handler ends the wait, lifts the busy state,
  // enables the client window again and closes the dialog, all before the send returns.
  WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
  EXPECT_EQ(cancelAll, 1);
  EXPECT_EQ(awaitingProgram, 0);
  EXPECT_EQ(busy, 0);
  EXPECT_TRUE(WinIsWindowEnabled(client_));
  EXPECT_EQ(InfoText(), "Operation canceled!");
  EXPECT_EQ(progressDialog, NULLHANDLE);
}

// What the error dialog shows for a result code and a kind of operation, and the answer of
// each button.
struct ErrorCase {
  LONG code;
  OperationKind kind;
  const char* header;
  // The label before the second name. It is empty for deleting and for attributes, yet field 104
  // is still expected to hold the second name in those cases.
  const char* to;
  // Codes without a text of their own differ: -197 shows a catch-all sentence, while 99 leaves the
  // field empty.
  const char* error;
  const char* button1;
  // Refers to button 1 whatever its label, so it covers Yes as well as Retry. Codes 2 and 206 grey
  // it.
  bool retryEnabled;
  bool allFilesEnabled;
};

class ErrorDialogTest : public DialogTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorDialogTest, ShowsTheCase) {
  const ErrorCase& c = GetParam();
  std::map<ULONG, std::string> texts;
  bool retry = false, allFiles = true, skip = false, cancel = false;
  // Not one of the answers 0 to 3, so a call that never delivered an answer shows up as a failure.
  LONG answer = -1;
  // The call blocks its worker until a button is pressed, while the second function works on the
  // open dialog. Everything is read into locals before the press, because the controls are gone
  // once the dialog closes.
  OnWorker(
      [&] { answer = ReportOperationError(c.code, "first.txt", "S:\\dst\\first.txt", c.kind); },
      {Answer{200, [&](HWND dialog) {
                for (ULONG id : {101u, 102u, 103u, 104u, 105u, 1u}) texts[id] = Text(dialog, id);
                retry = Enabled(dialog, 1);
                allFiles = Enabled(dialog, 106);
                skip = Enabled(dialog, 107);
                cancel = Enabled(dialog, 2);
                Press(dialog, 107);
              }}});
  EXPECT_EQ(answer, 3) << "Skip file";
  EXPECT_EQ(texts[101], c.header);
  EXPECT_EQ(texts[102], "first.txt");
  EXPECT_EQ(texts[103], c.to);
  EXPECT_EQ(texts[104], "S:\\dst\\first.txt");
  EXPECT_EQ(texts[105], c.error);
  EXPECT_EQ(texts[1], c.button1);
  EXPECT_EQ(retry, c.retryEnabled);
  EXPECT_EQ(allFiles, c.allFilesEnabled);
  EXPECT_TRUE(skip);
  EXPECT_TRUE(cancel);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorDialogTest,
    ::testing::Values(
        ErrorCase{5, kOpCopy, "Unable to copy the file :", "to :",
                  "The file already exists!\nOverwrite?", "Yes", true, true},
        ErrorCase{2, kOpCopy, "Unable to copy the file :", "to :", "File not found!", "Retry",
                  false, false},
        ErrorCase{206, kOpMove, "Unable to move the file :", "to :",
                  "Filename length exceeds the filesystem's limit!", "Retry", false, false},
        ErrorCase{32, kOpDelete, "Unable to delete the file :", "",
                  "File is locked or in use by another process!", "Retry", true, false},
        ErrorCase{-197, kOpRename, "Unable to rename the file :", "to :",
                  "Something (got no idea what) went wrong!", "Retry", true, false},
        ErrorCase{112, kOpAttributes, "Unable to set attributes for the file :", "",
                  "Disk full! Change diskette and press RETRY\nto continue on another disk",
                  "Retry", true, false},
        ErrorCase{99, kOpRelabel, "Unable to relabel :", "to :", "", "Retry", true, false}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) {
      // Test names may hold only letters, digits and underscores, so the minus sign of a negative
      // code is dropped: -197 becomes Code197.
      return "Code" + std::to_string(info.param.code < 0 ? -info.param.code : info.param.code) +
             "Kind" + std::to_string(int(info.param.kind));
    });

TEST_F(DialogTest, ErrorDialogAnswers) {
  // Button id and the answer it yields: Yes or Retry gives 0, Cancel 1, All files 2 and Skip 3.
  const std::pair<ULONG, LONG> buttons[] = {{1, 0}, {2, 1}, {106, 2}, {107, 3}};
  for (const auto& [button, expected] : buttons) {
    LONG answer = -1;
    // Code 5 on a copy is used because it leaves all four buttons enabled. The button is copied
    // into the inner lambda by name, since C++17 does not let a lambda capture a structured
    // binding directly.
    OnWorker([&] { answer = ReportOperationError(5, "a", "b", kOpCopy); },
             {Answer{200, [&, button = button](HWND dialog) { Press(dialog, button); }}});
    EXPECT_EQ(answer, expected) << button;
  }
}

TEST_F(DialogTest, EntryDialog) {
  std::string prompt;
  std::snprintf(dialogText, sizeof dialogText, "%s", "Enter selection wildcards:");
  // Starts at the opposite of what OK must leave, so the check for 0 proves that the dialog reset
  // it.
  cancelAll = 1;
  OnWorker(
      [] { WinDlgBox(HWND_DESKTOP, mainFrame, EntryDialogProc, NULLHANDLE, IDD_ENTRY, nullptr); },
      {Answer{600, [&](HWND dialog) {
                // dialogText carries the prompt in and the answer out, so the prompt is taken from
                // the control before OK overwrites it.
                prompt = Text(dialog, 101);
                EXPECT_EQ(Text(dialog, 102), "") << "the answer starts empty";
                TypeAndPress(dialog, 102, "*.txt", DID_OK);
              }}});
  EXPECT_EQ(prompt, "Enter selection wildcards:");
  EXPECT_STREQ(dialogText, "*.txt");
  EXPECT_EQ(cancelAll, 0);

  OnWorker(
      [] { WinDlgBox(HWND_DESKTOP, mainFrame, EntryDialogProc, NULLHANDLE, IDD_ENTRY, nullptr); },
      {Answer{600, [&](HWND dialog) { TypeAndPress(dialog, 102, "ignored", DID_CANCEL); }}});
  // Cancel throws away the typed text and also clears the prompt that was passed in, so a caller
  // finds an empty answer as well as the cancel flag.
  EXPECT_STREQ(dialogText, "");
  EXPECT_EQ(cancelAll, 1);
}

// Each template in both layouts: every control inside the dialog and below its title bar, the
// grouped controls inside the boxes the dialog draws, and those boxes drawn where they belong
// (dark grey left edge, white right edge). The pictures are written to the temporary
// directory for a person to look at.
struct Box {
  // Pixels from the dialog's lower left corner, with y growing upwards. The right edge is drawn in
  // column x + cx, so x 15 with cx 300 has its edges in columns 15 and 315.
  LONG x, y, cx, cy;
};
struct LayoutCase {
  ULONG dialogId;
  PFNWP proc;
  bool titleBar;
  // Both lists must hold the same boxes in the same order, because one index in grouped serves
  // either layout. The large layout is not an even scaling: a box of 300 by 20 becomes 405 by 25.
  std::vector<Box> normal, large;
  std::vector<std::pair<ULONG, int>> grouped;  // control id, box index
};

class TemplateTest : public DialogTest,
                     public ::testing::WithParamInterface<std::tuple<int, bool>> {
 protected:
  // Both settings outlast the test, so without this reset later dialogs would load in the large
  // layout.
  void TearDown() override {
    korvane::pm::SetLargeDialogUnits(false);
    largeLayout = 0;
    DialogTest::TearDown();
  }
};

// The test parameter is an index into this list, so the range given to the suite below has to grow
// with it.
std::vector<LayoutCase> LayoutCases() {
  return {
      {300,
       ProgressDialogProc,
       false,
       {{15, 108, 300, 20}, {15, 80, 300, 20}},
       {{20, 135, 405, 25}, {20, 100, 405, 25}},
       {{101, 0}, {102, 0}, {103, 1}}},
      {600, EntryDialogProc, true, {{8, 78, 254, 20}}, {{11, 98, 343, 25}}, {{102, 0}}},
      {500, ArchiveNameDialogProc, true, {}, {}, {}},
      {900, DirectoryNameDialogProc, true, {}, {}, {}},
  };
}

// Checks positions first, then the composed picture, so the dialog must already be painted. A
// failed ASSERT leaves only this function, and the caller still goes on to close its dialog.
void CheckLayout(HWND dialog, const LayoutCase& c, bool large, const std::string& name) {
  SWP frame{};
  ASSERT_TRUE(WinQueryWindowPos(dialog, &frame));
  // Height kept free at the top: the title bar, or a single pixel of border for a dialog without
  // one.
  const LONG titleBar = c.titleBar ? (large ? 23 : 19) : 1;
  const std::vector<Box>& boxes = large ? c.large : c.normal;
  for (HWND child = WinQueryWindow(dialog, QW_TOP); child != NULLHANDLE;
       child = WinQueryWindow(child, QW_NEXT)) {
    const ULONG id = WinQueryWindowUShort(child, QWS_ID);
    if (id >= 0x8000) continue;  // the frame's own title bar and system menu
    SWP swp{};
    ASSERT_TRUE(WinQueryWindowPos(child, &swp));
    SCOPED_TRACE("control " + std::to_string(id));
    EXPECT_GT(swp.x, 0);
    EXPECT_GT(swp.y, 0);
    EXPECT_LT(swp.x + swp.cx, frame.cx - 1);
    EXPECT_LE(swp.y + swp.cy, frame.cy - titleBar);
    for (const auto& [grouped, box] : c.grouped) {
      if (grouped != id) continue;
      const Box& b = boxes[box];
      // Strict on all four sides, so a control may not even touch the lines. In the box {15, 108,
      // 300, 20}, x must be at least 16 and x + cx at most 314.
      EXPECT_GT(swp.x, b.x);
      EXPECT_GT(swp.y, b.y);
      EXPECT_LT(swp.x + swp.cx, b.x + b.cx);
      EXPECT_LT(swp.y + swp.cy, b.y + b.cy);
    }
    for (const Box& b : boxes) {
      // No control may cover a box's edge.
      const bool crossesLeft =
          swp.x <= b.x && swp.x + swp.cx > b.x && swp.y < b.y + b.cy && swp.y + swp.cy > b.y;
      // Applies to ungrouped controls too. For a box at x 15, y 108 and height 20, a control at x
      // 10, y 110, sized 10 by 8, starts left of the edge, ends beyond it and overlaps its height,
      // so it fails.
      EXPECT_FALSE(crossesLeft);
    }
  }
  korvane::pm::gfx::Surface shot;
  ASSERT_TRUE(korvane::pm::ComposeWindow(dialog, shot));
  if (std::string path = korvane::testing::ScreenshotPath(name); !path.empty())
    korvane::pm::gfx::WritePng(shot, path);
  for (const Box& b : boxes) {
    // Half the height keeps the sample clear of the corners: 108 + 20 / 2 is row 118. The mask
    // drops the top byte, so only the colour is compared.
    const LONG middle = b.y + b.cy / 2;
    EXPECT_EQ(shot.Row(middle)[b.x] & 0xFFFFFF, 0x808080u) << "left edge of a sunken box";
    EXPECT_EQ(shot.Row(middle)[b.x + b.cx] & 0xFFFFFF, 0xFFFFFFu) << "right edge";
  }
  // A raised frame has its light edge on the left, the reverse of the sunken boxes. Column 3 is
  // already past the frame's lines.
  EXPECT_EQ(shot.Row(frame.cy / 2)[0] & 0xFFFFFF, 0xFFFFFFu) << "raised frame";
  EXPECT_EQ(shot.Row(frame.cy / 2)[3] & 0xFFFFFF, 0xCCCCCCu) << "pale grey inside";
}

TEST_P(TemplateTest, ControlsLandInsideTheirBoxes) {
  const auto [index, large] = GetParam();
  const LayoutCase c = LayoutCases()[static_cast<size_t>(index)];
  // Set before loading, because the template's dialog units are turned into pixels at that moment.
  // Both switches must agree, or the controls and the drawn boxes would follow different layouts.
  korvane::pm::SetLargeDialogUnits(large);
  largeLayout = large ? 1 : 0;
  const std::string name =
      "kv-ops-dialog" + std::to_string(c.dialogId) + (large ? "-large.png" : "-normal.png");
  // Must be in place before the load, since the entry dialog takes its prompt from here.
  std::snprintf(dialogText, sizeof dialogText, "%s", "Enter selection wildcards:");
  const HWND dialog = WinLoadDlg(HWND_DESKTOP, mainFrame, c.proc, NULLHANDLE, c.dialogId, nullptr);
  ASSERT_NE(dialog, NULLHANDLE);
  // Gives the progress dialog something to show: after two of four steps the arm is at 24 and the
  // counter reads "File 2 of 4".
  if (c.dialogId == 300) {
    progressTotal = 4;
    ProgressTitle(dialog, "Copying:");
    ProgressStep(dialog, "some file.txt");
    ProgressStep(dialog, "another file.txt");
  }
  // Without SWP_SIZE the two zeros are ignored and the loaded size stays.
  WinSetWindowPos(dialog, HWND_TOP, 40, 40, 0, 0, SWP_MOVE | SWP_SHOW | SWP_ZORDER);
  WinInvalidateRect(dialog, nullptr, TRUE);
  Settle(hab_);
  CheckLayout(dialog, c, large, name);
  WinDestroyWindow(dialog);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, TemplateTest,
                         ::testing::Combine(::testing::Range(0, 4), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                           return "Dialog" +
                                  std::to_string(LayoutCases()[std::get<0>(info.param)].dialogId) +
                                  (std::get<1>(info.param) ? "Large" : "Normal");
                         });

// The error dialog runs modally on the thread that asks; it is pictured while it waits.
class ErrorTemplateTest : public DialogTest, public ::testing::WithParamInterface<bool> {
 protected:
  void TearDown() override {
    korvane::pm::SetLargeDialogUnits(false);
    largeLayout = 0;
    DialogTest::TearDown();
  }
};

TEST_P(ErrorTemplateTest, ControlsLandInsideTheirBoxes) {
  const bool large = GetParam();
  korvane::pm::SetLargeDialogUnits(large);
  largeLayout = large ? 1 : 0;
  // No dialog procedure is needed, because ReportOperationError opens the dialog itself and
  // CheckLayout does not read that field.
  const LayoutCase c{200,
                     nullptr,
                     true,
                     {{7, 164, 423, 21}, {7, 97, 423, 57}, {7, 48, 423, 37}},
                     {{9, 205, 571, 26}, {9, 121, 571, 71}, {9, 60, 571, 46}},
                     {{101, 0}, {102, 1}, {103, 1}, {104, 1}, {105, 2}}};
  OnWorker(
      [] {
        ReportOperationError(5, "C:\\some\\long\\directory\\name.txt", "D:\\target\\name.txt",
                             kOpCopy);
      },
      {Answer{200, [&](HWND dialog) {
                WinSetWindowPos(dialog, HWND_TOP, 40, 40, 0, 0, SWP_MOVE);
                WinInvalidateRect(dialog, nullptr, TRUE);
                // Waits up to about 200 ms for painting to finish. It sleeps instead of
                // dispatching, because the messages belong to the thread that runs the modal
                // dialog.
                for (int round = 0; round < 100 && !korvane::pm::IsIdle(); ++round)
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
                CheckLayout(
                    dialog, c, large,
                    std::string("kv-ops-dialog200") + (large ? "-large.png" : "-normal.png"));
                // The worker stays blocked until a button is pressed, so this has to be reached
                // even when a layout check fails.
                Press(dialog, DID_CANCEL);
              }}});
}

INSTANTIATE_TEST_SUITE_P(Layouts, ErrorTemplateTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Large" : "Normal";
                         });

}  // namespace
