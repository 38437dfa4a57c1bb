// The standard font dialog as the Fonts page uses it: families, the sizes offered, the preview,
// OK, Cancel and Reset, and what it writes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/pm_fixture.h"

namespace {

using namespace korvane::testing;

// Opens the standard font dialog through WinFontDlg, works it from a second thread as a user
// would, and checks both what it showed and what it wrote back. Run fills the FONTDLG, starts the
// driver and blocks in the dialog call, so the action passed in has to end the dialog with OK or
// Cancel. The helpers below read the preview and pick or press controls by id from that driver
// thread. What an action captures into a test's locals is compared after Run has joined the
// driver, when the family name is in family_ and the rest is in the returned structure.
class FontDialogTest : public DialogTest {
 protected:
  FONTDLG Run(const char* family, LONG points, ULONG flags, std::function<void(HWND)> act,
              USHORT familyRoom = 32) {
    // The dialog writes the chosen name back into this buffer, and the returned structure still
    // points to it, so it is a member and not a local of Run.
    std::snprintf(family_, sizeof family_, "%s", family);
    FONTDLG fontDlg{};
    fontDlg.cbSize = sizeof fontDlg;
    fontDlg.pszPreview = const_cast<PSZ>("Korvane");
    fontDlg.pszPtSizeList = const_cast<PSZ>("6 8 10 12 14");
    fontDlg.pszFamilyname = family_;
    // The room told to the dialog may be less than the 64 bytes really there, which lets a test
    // see where the name is cut.
    fontDlg.usFamilyBufLen = familyRoom;
    fontDlg.fxPointSize = MAKEFIXED(points, 0);
    fontDlg.fl = flags;
    fontDlg.clrFore = CLR_BLACK;
    fontDlg.clrBack = SYSCLR_WINDOW;
    // The driver has to be running before the next call, which does not return while the dialog is
    // open.
    std::thread driver = DriveWindow(DID_FONT_DIALOG, act);
    shown_ = WinFontDlg(HWND_DESKTOP, HWND_DESKTOP, &fontDlg);
    driver.join();
    return fontDlg;
  }
  char family_[64] = "";
  HWND shown_ = NULLHANDLE;
};

std::string PreviewFont(HWND dialog) {
  char font[64] = "";
  ULONG found = 0;
  // QPF_NOINHERIT asks for the font set on the sample itself, not one taken from its owner; with
  // none set the result is an empty string.
  WinQueryPresParam(WinWindowFromID(dialog, DID_SAMPLE), PP_FONTNAMESIZE, 0, &found, sizeof font,
                    font, QPF_NOINHERIT);
  return font;
}

LONG Selected(HWND dialog, ULONG id) {
  // The cast to SHORT keeps the sign, so "nothing selected" (LIT_NONE) comes out as -1 and not as
  // 65535.
  return static_cast<SHORT>(SHORT1FROMMR(
      WinSendDlgItemMsg(dialog, id, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
}

void Pick(HWND dialog, ULONG id, const std::string& text) {
  std::vector<std::string> items = ListItems(WinWindowFromID(dialog, id));
  auto found = std::find(items.begin(), items.end(), text);
  // A failed ASSERT leaves Pick but not the action that called it, so the action still goes on to
  // close the dialog.
  ASSERT_NE(found, items.end()) << text;
  WinSendDlgItemMsg(dialog, id, LM_SELECTITEM, MPFROMSHORT(found - items.begin()),
                    MPFROMSHORT(TRUE));
}

void Press(HWND dialog, ULONG id) {
  WinSendMsg(WinWindowFromID(dialog, id), BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
}

TEST_F(FontDialogTest, ChoosesAFamilyAndASize) {
  std::vector<std::string> sizes, families;
  std::string sampleText, startFont, chosenFont;
  LONG startSize = -1;
  bool resetShown = false;
  FONTDLG result = Run("Helv", 10, FNTS_CENTER | FNTS_RESETBUTTON, [&](HWND dialog) {
    sizes = ListItems(WinWindowFromID(dialog, DID_SIZE));
    families = ListItems(WinWindowFromID(dialog, DID_NAME));
    startSize = Selected(dialog, DID_SIZE);
    char text[32] = "";
    WinQueryWindowText(WinWindowFromID(dialog, DID_SAMPLE), sizeof text, text);
    sampleText = text;
    startFont = PreviewFont(dialog);
    resetShown = WinIsWindowVisible(WinWindowFromID(dialog, DID_RESET_BUTTON));
    Pick(dialog, DID_NAME, "System VIO");
    Pick(dialog, DID_SIZE, "12");
    chosenFont = PreviewFont(dialog);
    Press(dialog, DID_OK);
  });
  EXPECT_NE(shown_, NULLHANDLE);
  EXPECT_EQ(sizes, (std::vector<std::string>{"6", "8", "10", "12", "14"}));
  // Index 2 is "10" in the list 6, 8, 10, 12, 14, the size passed to Run.
  EXPECT_EQ(startSize, 2);
  ASSERT_GE(families.size(), 2u);
  EXPECT_EQ(families[0], "Helv");
  EXPECT_EQ(families[1], "System VIO");
  EXPECT_EQ(sampleText, "Korvane");
  EXPECT_EQ(startFont, "10.Helv");
  EXPECT_TRUE(resetShown);
  EXPECT_EQ(chosenFont, "12.System VIO");
  EXPECT_EQ(result.lReturn, DID_OK);
  EXPECT_STREQ(family_, "System VIO");
  EXPECT_STREQ(result.fAttrs.szFacename, "System VIO");
  EXPECT_EQ(result.fxPointSize, MAKEFIXED(12, 0));
  EXPECT_EQ(FIXEDINT(result.fxPointSize), 12);
}

TEST_F(FontDialogTest, CancelChangesNothing) {
  FONTDLG result = Run("Helv", 8, FNTS_CENTER, [&](HWND dialog) {
    EXPECT_FALSE(WinIsWindowVisible(WinWindowFromID(dialog, DID_RESET_BUTTON)));  // not asked for
    Pick(dialog, DID_SIZE, "14");
    WinPostMsg(dialog, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 1), MPFROM2SHORT(0, VK_ESC));
  });
  EXPECT_EQ(result.lReturn, DID_CANCEL);
  EXPECT_STREQ(family_, "Helv");
  EXPECT_EQ(result.fxPointSize, MAKEFIXED(8, 0));
  // Run starts from a zeroed structure, so an empty face name shows that Cancel filled in no
  // attributes.
  EXPECT_STREQ(result.fAttrs.szFacename, "");
}

TEST_F(FontDialogTest, ResetReturnsToTheStart) {
  std::string afterReset;
  FONTDLG result = Run("Helv", 10, FNTS_RESETBUTTON, [&](HWND dialog) {
    Pick(dialog, DID_NAME, "System VIO");
    Pick(dialog, DID_SIZE, "6");
    Press(dialog, DID_RESET_BUTTON);
    // A sent message returns once the dialog's thread has handled it, so this is one more round
    // trip before the preview is read.
    WinSendMsg(dialog, WM_NULL, MPVOID, MPVOID);
    afterReset = PreviewFont(dialog);
    Press(dialog, DID_OK);
  });
  EXPECT_EQ(afterReset, "10.Helv");
  EXPECT_STREQ(family_, "Helv");
  EXPECT_EQ(FIXEDINT(result.fxPointSize), 10);
}

// A family nobody has installed and a size not offered are kept and offered; a small family
// buffer is not overrun.
TEST_F(FontDialogTest, KeepsWhatTheCallerHadAndRespectsTheBuffer) {
  std::vector<std::string> sizes;
  std::string startFont;
  FONTDLG result = Run(
      "NoSuchFace", 7, 0,
      [&](HWND dialog) {
        sizes = ListItems(WinWindowFromID(dialog, DID_SIZE));
        startFont = PreviewFont(dialog);
        Pick(dialog, DID_NAME, "System VIO");
        Press(dialog, DID_OK);
      },
      5);
  // The caller's 7 is not in the list given by Run and is expected in numeric order, between 6 and
  // 8.
  EXPECT_EQ(sizes, (std::vector<std::string>{"6", "7", "8", "10", "12", "14"}));
  EXPECT_EQ(startFont, "7.NoSuchFace");
  // Room for 5 bytes holds four characters and the terminating zero, so "System VIO" is cut to
  // "Syst".
  EXPECT_STREQ(family_, "Syst");
  EXPECT_EQ(FIXEDINT(result.fxPointSize), 7);
  EXPECT_EQ(WinFontDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr), NULLHANDLE);
}

}  // namespace
