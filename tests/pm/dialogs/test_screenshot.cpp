// The About box as the program paints it with 3-D boxes on, in the normal and the large layout,
// rendered on the headless desktop and compared with committed reference pictures. It shows
// that the template's controls land inside the pixel boxes in both layouts, and the look:
// pale-grey dialog, raised frame, sunken box, bold title bar. On a difference both pictures are
// written next to each other for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/pm_fixture.h"
#include "pm/core/internal.h"
#include "pm/gfx/gfx.h"

#ifndef KV_REFERENCE_DIR
#error "KV_REFERENCE_DIR names the folder of the reference pictures"
#endif

namespace {

using namespace korvane::pm;

const DialogTemplate kAboutBox = {
    1001,
    "Korvane general information",
    FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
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
         WS_VISIBLE | SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK, 11, 43, 60, 33, "10.Helv"},
        {WC_STATIC, "1.00", 1005, WS_VISIBLE | SS_TEXT, 74, 68, 70, 8, "10.Helv", CLR_BLACK},
        {WC_STATIC, "The Korvane developers", 1006, WS_VISIBLE | SS_TEXT, 74, 60, 165, 8, "10.Helv",
         CLR_BLACK},
        {WC_STATIC, "Mar  6 1994", 1007, WS_VISIBLE | SS_TEXT, 74, 52, 70, 8, "10.Helv", CLR_BLACK},
        {WC_STATIC, "02:04:14", 1008, WS_VISIBLE | SS_TEXT, 74, 44, 70, 8, "10.Helv", CLR_BLACK},
    }};

// The program's 3-D box: left and top edges in the first colour, right and bottom in the second.
void Draw3DBox(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, bool raised) {
  HPS hps = WinGetPS(hwnd);
  POINTL p{x, y};
  GpiSetColor(hps, raised ? CLR_WHITE : CLR_DARKGRAY);
  GpiMove(hps, &p);
  p = {x, y + cy};
  GpiLine(hps, &p);
  p = {x + cx, y + cy};
  GpiLine(hps, &p);
  GpiSetColor(hps, raised ? CLR_DARKGRAY : CLR_WHITE);
  p = {x + cx, y};
  GpiLine(hps, &p);
  p = {x, y};
  GpiLine(hps, &p);
  WinReleasePS(hps);
}

// The common dialog painting with a title bar, then the About box's one sunken box.
MRESULT AboutProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  RECTL invalid{};
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &invalid);
  WinFillRect(hps, &invalid, CLR_PALEGRAY);
  WinEndPaint(hps);
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  bool large = LargeDialogUnits();
  Draw3DBox(hwnd, 0, 0, swp.cx - 1, swp.cy - (large ? 23 : 19), true);
  if (large)
    Draw3DBox(hwnd, 13, 106, 471, 88, false);
  else
    Draw3DBox(hwnd, 10, 85, 354, 70, false);
  return 0;
}

void Settle(HAB hab) {
  QMSG qmsg;
  for (int round = 0; round < 50; ++round) {
    while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &qmsg);
    if (IsIdle()) break;
  }
}

class ScreenshotTest : public korvane::testing::DialogTest,
                       public ::testing::WithParamInterface<bool> {};

TEST_P(ScreenshotTest, AboutBoxWithThreeDBoxes) {
  bool large = GetParam();
  SetLargeDialogUnits(large);
  RegisterDialogTemplate(&kAboutBox);
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, AboutProc, NULLHANDLE, 1001, nullptr);
  ASSERT_NE(dialog, NULLHANDLE);
  WinSetWindowPos(dialog, HWND_TOP, 40, 40, 0, 0, SWP_MOVE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, 1));
  WinInvalidateRect(dialog, nullptr, TRUE);
  Settle(hab_);

  gfx::Surface shot;
  ASSERT_TRUE(ComposeWindow(dialog, shot));
  WinDestroyWindow(dialog);

  std::string name = large ? "aboutbox-large.png" : "aboutbox-normal.png";
  std::string reference = std::string(KV_REFERENCE_DIR) + "/" + name;
  const char* update = std::getenv("KORVANE_UPDATE_REFERENCES");
  if (update != nullptr && *update == '1') {
    ASSERT_TRUE(gfx::WritePng(shot, reference));
    GTEST_SKIP() << "wrote " << reference;
  }
  gfx::Surface expected;
  bool haveReference = gfx::ReadPng(reference, expected);
  long differing = 0;
  if (haveReference && expected.width == shot.width && expected.height == shot.height) {
    for (size_t i = 0; i < shot.pixels.size(); ++i)
      differing += (shot.pixels[i] & 0xFFFFFF) != (expected.pixels[i] & 0xFFFFFF);
  }
  if (!haveReference || expected.width != shot.width || expected.height != shot.height ||
      differing != 0) {
    // The picture of this run is kept only where KORVANE_SCREENSHOT_DIR says.
    std::string out = korvane::testing::ScreenshotPath("kv-" + name);
    if (!out.empty()) gfx::WritePng(shot, out);
    ADD_FAILURE() << name << ": " << (haveReference ? "" : "no reference; ") << shot.width << " x "
                  << shot.height << " against " << expected.width << " x " << expected.height
                  << ", " << differing << " pixels differ. This run: "
                  << (out.empty() ? "(set KORVANE_SCREENSHOT_DIR to keep it)" : out)
                  << ", reference: " << reference;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ScreenshotTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Large" : "Normal";
                         });

}  // namespace
