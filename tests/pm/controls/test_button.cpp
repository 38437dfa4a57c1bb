// Push buttons, check boxes and radio buttons: clicks, keys, checks and groups, the pressed
// look, and what the owner hears.
#include "support/pm_fixture.h"

#include <cstring>

namespace korvane::testing {
namespace {

class ButtonTest : public ControlTest {
 protected:
  // The size matters to the tests below: in an 80 by 24 button, (40, 12) is the middle and (200,
  // 100) lies outside. The tilde marks G as the mnemonic.
  HWND Push(ULONG style = 0, ULONG id = 7) {
    return Make(WC_BUTTON, "~Go", BS_PUSHBUTTON | style, 10, 10, 80, 24, id);
  }
};

TEST_F(ButtonTest, ClickReleasedInsidePostsCommandToOwner) {
  Watchdog dog(20);
  HWND b = Push();
  Click(b, 40, 12);
  // TRUE says the command came from the mouse; the keyboard test below expects FALSE in the same
  // place.
  EXPECT_TRUE(Sequence({Command(7, CMDSRC_PUSHBUTTON, TRUE)}));
}

TEST_F(ButtonTest, ReleaseOutsideRunsNothingAndDraggingBackRuns) {
  Watchdog dog(20);
  HWND b = Push();
  Down(b, 40, 12);
  // The button is still held when the pointer leaves, so the pressed look must go while the press
  // itself goes on. Releasing out here then posts nothing, whereas coming back to (41, 13) before
  // the release restores the look and the command.
  Move(b, 200, 100);
  EXPECT_FALSE(SHORT1FROMMR(WinSendMsg(b, BM_QUERYHILITE, MPVOID, MPVOID)));
  Up(b, 200, 100);
  EXPECT_TRUE(Sequence({}));
  Down(b, 40, 12);
  Move(b, 200, 100);
  Move(b, 41, 13);
  EXPECT_TRUE(SHORT1FROMMR(WinSendMsg(b, BM_QUERYHILITE, MPVOID, MPVOID)));
  Up(b, 41, 13);
  EXPECT_TRUE(Sequence({Command(7)}));
}

TEST_F(ButtonTest, PointerFocusUnlessNoPointerFocus) {
  Watchdog dog(20);
  struct Case {
    ULONG style;
    bool takesFocus;
  } cases[] = {{0, true}, {BS_NOPOINTERFOCUS, false}};
  for (const Case& c : cases) {
    HWND b = Push(c.style);
    // Focus is put on the owner first, so that where it ends up depends on the click alone. The
    // command is expected in both cases: the style changes who gets the focus, not whether the
    // button works.
    WinSetFocus(HWND_DESKTOP, top_);
    Click(b, 40, 12);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP) == b, c.takesFocus) << "style " << c.style;
    EXPECT_TRUE(Sequence({Command(7)}));
    // The next case puts its button in the same place, so this one has to go first.
    WinDestroyWindow(b);
  }
}

TEST_F(ButtonTest, SpaceAndEnterPressTheFocusedButtonOtherKeysGoToTheOwner) {
  Watchdog dog(20);
  HWND b = Push();
  WinSetFocus(HWND_DESKTOP, b);
  Key(VK_SPACE, ' ', 0, SCAN_SPACE);
  // The filter keeps the check to commands, whatever characters the owner hears from the same key.
  EXPECT_TRUE(Sequence({Command(7, CMDSRC_PUSHBUTTON, FALSE)}, {WM_COMMAND}));
  Key(VK_NEWLINE, '\r', 0, SCAN_ENTER);
  EXPECT_TRUE(Sequence({Command(7, CMDSRC_PUSHBUTTON, FALSE)}, {WM_COMMAND}));
  Key(VK_TAB, '\t', 0, SCAN_TAB);
  std::vector<Heard> heard = Heard_({WM_CHAR, WM_COMMAND});
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard[0].msg, (ULONG)WM_CHAR);
  // In WM_CHAR the high short of mp2 holds the virtual key, which shows that the key itself
  // arrived and not just some character message.
  EXPECT_EQ(heard[0].hi2(), VK_TAB);
  for (const Heard& h : heard) EXPECT_NE(h.msg, (ULONG)WM_COMMAND);
}

TEST_F(ButtonTest, SpaceTypedAsTextClicksOnce) {
  Watchdog dog(20);
  HWND b = Push();
  WinSetFocus(HWND_DESKTOP, b);
  // Text input takes another route than Key, without a scan code or a separate release. One space
  // must still give exactly one command, neither none nor two.
  Type(" ");
  EXPECT_TRUE(Sequence({Command(7)}, {WM_COMMAND}));
}

TEST_F(ButtonTest, HiliteIsTheProgramsWhateverTheMouseDoes) {
  Watchdog dog(20);
  HWND b = Push();
  // The answer is the state before the change, so the first call returns FALSE although it turns
  // the highlight on.
  EXPECT_FALSE(SHORT1FROMMR(WinSendMsg(b, BM_SETHILITE, MPFROMSHORT(TRUE), MPVOID)));  // old state
  EXPECT_TRUE(SHORT1FROMMR(WinSendMsg(b, BM_QUERYHILITE, MPVOID, MPVOID)));
  // A click normally ends with the highlight off. Here the program has set it, so it must survive
  // the press and the release, and the command is still posted.
  Click(b, 40, 12);
  EXPECT_TRUE(SHORT1FROMMR(WinSendMsg(b, BM_QUERYHILITE, MPVOID, MPVOID)));
  EXPECT_TRUE(Sequence({Command(7)}));
  EXPECT_TRUE(SHORT1FROMMR(WinSendMsg(b, BM_SETHILITE, MPFROMSHORT(FALSE), MPVOID)));
  EXPECT_FALSE(SHORT1FROMMR(WinSendMsg(b, BM_QUERYHILITE, MPVOID, MPVOID)));
  EXPECT_EQ(Items(b), "{\"checked\":0,\"hilite\":false}");
}

// The edge of the look: a black frame, then the bevel (white at the top and left when up, dark
// grey when pressed); the default button has a second black ring.
TEST_F(ButtonTest, BevelDefaultFrameAndPressedLook) {
  Watchdog dog(20);
  HWND normal = Push(0, 1);
  HWND def = Make(WC_BUTTON, "OK", BS_PUSHBUTTON | BS_DEFAULT, 100, 10, 80, 24, 2);
  struct Case {
    HWND b;
    bool pressed;
    // Expected colours one pixel in from the left, top and bottom edges. Rows count from the
    // bottom, so in a button 24 high row 22 is just under the top edge and row 1 just above the
    // lower one. Pressing swaps the light and dark sides; on the default button the black ring
    // takes these places and pushes the bevel inward by a pixel.
    LONG x1, top1, bottom1;
  } cases[] = {
      {normal, false, 0xFFFFFF, 0xFFFFFF, 0x808080},
      {def, false, 0x000000, 0x000000, 0x000000},
      {normal, true, 0x808080, 0x808080, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    WinSendMsg(c.b, BM_SETHILITE, MPFROMSHORT(c.pressed), MPVOID);
    gfx::Surface s = Shot(c.b);
    ASSERT_EQ(s.width, 80);
    EXPECT_EQ((LONG)s.Pixel(0, 12), 0x000000);
    EXPECT_EQ((LONG)s.Pixel(1, 12), c.x1);
    EXPECT_EQ((LONG)s.Pixel(40, 22), c.top1);
    EXPECT_EQ((LONG)s.Pixel(40, 1), c.bottom1);
    EXPECT_EQ((LONG)s.Pixel(6, 12), 0xCCCCCC);  // the face
    // The highlight is cleared because the normal button appears in the table twice and the
    // pictures after the loop need it up.
    WinSendMsg(c.b, BM_SETHILITE, MPFROMSHORT(FALSE), MPVOID);
  }
  EXPECT_EQ((LONG)Shot(def).Pixel(2, 12), 0xFFFFFF);  // the default button's bevel, inside its ring
  // BM_SETDEFAULT takes the ring away again.
  WinSendMsg(def, BM_SETDEFAULT, MPFROMSHORT(FALSE), MPVOID);
  EXPECT_EQ((LONG)Shot(def).Pixel(1, 12), 0xFFFFFF);
}

// The dotted focus mark of a check box or a radio button stands clear of the first letter: its
// left edge in the gap after the box, one blank column, then the text (which starts 18 pixels in).
TEST_F(ButtonTest, TheFocusMarkOfACheckBoxKeepsClearOfItsText) {
  Watchdog dog(20);
  for (ULONG kind : {BS_AUTOCHECKBOX, BS_AUTORADIOBUTTON}) {
    HWND b = Make(WC_BUTTON, "Text", kind, 10, 40, 100, 20, 8);
    WinSetFocus(HWND_DESKTOP, b);
    gfx::Surface s = Shot(b);
    // Counts dark pixels in one column by their red part, leaving out the two rows at the top and
    // bottom. The three columns checked below are neighbours, 16, 17 and 18, so a mark or a text
    // shifted by a single pixel fails.
    auto darkIn = [&](LONG x) {
      int n = 0;
      for (LONG y = 2; y < 18; ++y) n += ((s.Pixel(x, y) >> 16) & 0xFF) < 0x50;
      return n;
    };
    EXPECT_GT(darkIn(16), 0) << "the mark, kind " << kind;
    EXPECT_EQ(darkIn(17), 0) << "the clear column, kind " << kind;
    EXPECT_GT(darkIn(18), 0) << "the T, kind " << kind;
    WinDestroyWindow(b);
  }
}

// In a dialog the default button's dark frame goes with the focus among the push buttons, so
// that it always marks the button Enter presses; with the focus elsewhere it is back on the
// default button. Pixel (1, 12) is the second ring of the frame: black when it shows.
TEST_F(ButtonTest, TheDefaultFrameFollowsTheFocusInADialog) {
  Watchdog dog(20);
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_DLGBORDER, 0, 0};
  HWND dialog = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", WS_VISIBLE, 300, 300, 300, 100,
                                NULLHANDLE, HWND_TOP, 600, &fcd, nullptr);
  auto make = [&](PCSZ text, ULONG style, LONG x, ULONG id) {
    return WinCreateWindow(dialog, WC_BUTTON, text, WS_VISIBLE | WS_TABSTOP | style, x, 10, 80, 24,
                           dialog, HWND_TOP, id, nullptr, nullptr);
  };
  HWND ok = make("OK", BS_PUSHBUTTON | BS_DEFAULT, 10, 1);
  HWND cancel = make("Cancel", BS_PUSHBUTTON, 100, 2);
  HWND check = make("Check", BS_AUTOCHECKBOX, 190, 3);
  WinSetActiveWindow(HWND_DESKTOP, dialog);
  struct Case {
    HWND focus;
    // The third row is the telling one: the check box has the focus but is no push button, so the
    // ring must return to OK and not stay on Cancel.
    LONG okRing, cancelRing;
  } cases[] = {{ok, 0x000000, 0xFFFFFF}, {cancel, 0xFFFFFF, 0x000000}, {check, 0x000000, 0xFFFFFF}};
  for (const Case& c : cases) {
    WinSetFocus(HWND_DESKTOP, c.focus);
    // Both buttons are read for each focus, so a ring showing on both or on neither fails.
    EXPECT_EQ((LONG)Shot(ok).Pixel(1, 12), c.okRing) << "focus on " << Text(c.focus);
    EXPECT_EQ((LONG)Shot(cancel).Pixel(1, 12), c.cancelRing) << "focus on " << Text(c.focus);
  }
  // The dialog is a child of the desktop and not of the fixture's window, so the test removes it
  // itself.
  WinDestroyWindow(dialog);
}

TEST_F(ButtonTest, DisabledButtonIgnoresClicksAndDrawsHalftoneText) {
  Watchdog dog(20);
  HWND b = Make(WC_BUTTON, "WWWW", BS_PUSHBUTTON, 10, 10, 80, 24, 7);
  // Counts nearly black pixels in columns 6 to 73 and rows 6 to 17. That area stays clear of the
  // black frame, which would otherwise add the same amount to both counts and hide the difference.
  auto inkPixels = [&](HWND h) {
    gfx::Surface s = Shot(h);
    int n = 0;
    for (LONG y = 6; y < 18; ++y)
      for (LONG x = 6; x < 74; ++x) n += ((s.Pixel(x, y) >> 16) & 0xFF) < 0x50;  // near black
    return n;
  };
  // Measured on the same button before it is disabled, so the comparison does not depend on the
  // font. With 200 dark pixels enabled, fewer than 50 may remain.
  int enabledInk = inkPixels(b);
  WinEnableWindow(b, FALSE);
  int disabledInk = inkPixels(b);
  EXPECT_GT(enabledInk, 0);
  EXPECT_LT(disabledInk, enabledInk / 4);  // grey, not black
  Click(b, 40, 12);
  EXPECT_TRUE(Sequence({}));
}

TEST_F(ButtonTest, ButtonTwoReachesTheOwnerInItsCoordinates) {
  Watchdog dog(20);
  HWND b = Push();
  Down(b, 5, 6, 2);
  Up(b, 5, 6, 2);
  // The button sits at (10, 10) in its owner, so a press at (5, 6) must arrive as (15, 16).
  EXPECT_TRUE(Sequence({Message(WM_BUTTON2DOWN, 15, 16), Message(WM_BUTTON2UP, 15, 16)},
                       {WM_BUTTON2DOWN, WM_BUTTON2UP}));
  EXPECT_TRUE(Sequence({}, {WM_COMMAND}));
}

// Automatic forms change their state before they tell the owner.
TEST_F(ButtonTest, CheckBoxesClickThroughTheirStates) {
  Watchdog dog(20);
  struct Case {
    ULONG kind;
    // The check state after each of three clicks, starting from 0. The automatic kinds step by
    // themselves, 0 to 1 to 0 to 1 or 0 to 1 to 2 to 0. The other two stay at 0, since changing
    // them is the owner's task.
    std::vector<USHORT> states;
  } cases[] = {
      {BS_AUTOCHECKBOX, {1, 0, 1}},
      {BS_AUTO3STATE, {1, 2, 0}},
      {BS_CHECKBOX, {0, 0, 0}},
      {BS_3STATE, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    HWND b = Make(WC_BUTTON, "Check", c.kind, 10, 10, 100, 16, 30);
    for (USHORT state : c.states) {
      Click(b, 5, 8);
      EXPECT_EQ(SHORT1FROMMR(WinSendMsg(b, BM_QUERYCHECK, MPVOID, MPVOID)), state)
          << "kind " << c.kind;
      // One BN_CLICKED per click is expected even for the kinds whose state did not move, as that
      // is how the owner learns that it should act.
      EXPECT_TRUE(Sequence({Control(30, BN_CLICKED)}));
    }
    WinDestroyWindow(b);
  }
}

TEST_F(ButtonTest, SetCheckAnswersTheOldStateAndLimitsTwoStateBoxes) {
  Watchdog dog(20);
  HWND two = Make(WC_BUTTON, "a", BS_AUTOCHECKBOX, 10, 10, 100, 16, 30);
  HWND three = Make(WC_BUTTON, "b", BS_AUTO3STATE, 10, 40, 100, 16, 31);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(two, BM_SETCHECK, MPFROMSHORT(1), MPVOID)), 0);
  // The answer 1 is the state left by the line above. A two-state box has no state 2, so the query
  // that follows must still find 1, while the three-state box accepts 2.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(two, BM_SETCHECK, MPFROMSHORT(2), MPVOID)), 1);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(two, BM_QUERYCHECK, MPVOID, MPVOID)), 1);
  WinSendMsg(three, BM_SETCHECK, MPFROMSHORT(2), MPVOID);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(three, BM_QUERYCHECK, MPVOID, MPVOID)), 2);
  EXPECT_EQ(Items(three), "{\"checked\":2,\"hilite\":false}");
  EXPECT_TRUE(Sequence({}));  // set by the program: no notification
}

TEST_F(ButtonTest, SpaceTogglesAFocusedCheckBoxEnterGoesToTheOwner) {
  Watchdog dog(20);
  HWND b = Make(WC_BUTTON, "Check", BS_AUTOCHECKBOX, 10, 10, 100, 16, 30);
  WinSetFocus(HWND_DESKTOP, b);
  Key(VK_SPACE, ' ', 0, SCAN_SPACE);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(b, BM_QUERYCHECK, MPVOID, MPVOID)), 1);
  EXPECT_TRUE(Sequence({Control(30, BN_CLICKED)}, {WM_CONTROL}));
  Key(VK_NEWLINE, '\r', 0, SCAN_ENTER);
  // Asking for both kinds makes the first entry decisive: if Enter had clicked the box, a
  // WM_CONTROL heard before the character would stand there instead.
  std::vector<Heard> heard = Heard_({WM_CHAR, WM_CONTROL});
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard[0].msg, (ULONG)WM_CHAR);
}

class RadioTest : public ButtonTest {
 protected:
  // Two groups: 21, 22, 23 and then 24, 25; a check box between them belongs to the first.
  void SetUp() override {
    // Has to run first, because it creates the owner window the buttons are placed in.
    ButtonTest::SetUp();
    // In window order. WS_GROUP on the entries at index 0 and 4 starts the two groups, so the
    // check box with id 40, at index 3, lies inside the first.
    ULONG ids[] = {21, 22, 23, 40, 24, 25};
    for (int i = 0; i < 6; ++i) {
      ULONG kind = ids[i] == 40 ? BS_AUTOCHECKBOX : BS_AUTORADIOBUTTON;
      ULONG group = (i == 0 || i == 4) ? WS_GROUP : 0;
      // Each new window goes to the bottom so that QW_TOP / QW_NEXT meets them in this order.
      radio_[i] = WinCreateWindow(top_, WC_BUTTON, "r", kind | group | WS_VISIBLE, 10, 10 + 20 * i,
                                  100, 16, top_, HWND_BOTTOM, ids[i], nullptr, nullptr);
    }
    Drain();
  }
  // Takes the index in radio_ and not the window id: Check(3) asks the check box whose id is 40.
  USHORT Check(int i) { return SHORT1FROMMR(WinSendMsg(radio_[i], BM_QUERYCHECK, MPVOID, MPVOID)); }
  HWND radio_[6] = {};
};

TEST_F(RadioTest, ClickChecksOneAndUnchecksTheRestOfItsGroupOnly) {
  Watchdog dog(20);
  // Checked beforehand, so that a click which cleared too much would show. One is a radio button
  // of the other group, the other a check box within the same group.
  WinSendMsg(radio_[4], BM_SETCHECK, MPFROMSHORT(1), MPVOID);
  WinSendMsg(radio_[3], BM_SETCHECK, MPFROMSHORT(1), MPVOID);
  Click(radio_[0], 5, 8);
  Click(radio_[1], 5, 8);
  EXPECT_EQ(Check(0), 0);
  EXPECT_EQ(Check(1), 1);
  EXPECT_EQ(Check(2), 0);
  EXPECT_EQ(Check(3), 1);  // a check box is not a radio button
  EXPECT_EQ(Check(4), 1);  // another group
  EXPECT_TRUE(Sequence({Control(21, BN_CLICKED), Control(22, BN_CLICKED)}));
  // The message may go to any member of a group, and the answer counts from 0 at the group's
  // start. Asked of the third button, it is 1 for the second; asked of the last, it is 0 for the
  // first of the second group.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(radio_[2], BM_QUERYCHECKINDEX, MPVOID, MPVOID)), 1);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(radio_[5], BM_QUERYCHECKINDEX, MPVOID, MPVOID)), 0);
}

// The settings pages check a radio button by message and rely on the others going off.
TEST_F(RadioTest, SetCheckOnAnAutomaticRadioButtonUnchecksTheOthers) {
  Watchdog dog(20);
  WinSendMsg(radio_[0], BM_SETCHECK, MPFROMSHORT(1), MPVOID);
  WinSendMsg(radio_[2], BM_SETCHECK, MPFROMSHORT(1), MPVOID);
  EXPECT_EQ(Check(0), 0);
  EXPECT_EQ(Check(2), 1);
  // Unchecking by message does not pick a replacement, so the group is left with none checked and
  // the index query answers -1, which is 0xFFFF as a USHORT.
  WinSendMsg(radio_[2], BM_SETCHECK, MPFROMSHORT(0), MPVOID);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(radio_[0], BM_QUERYCHECKINDEX, MPVOID, MPVOID)), (USHORT)-1);
  EXPECT_TRUE(Sequence({}));
}

TEST_F(ButtonTest, OwnerMayDestroyTheButtonWhileItNotifies) {
  Watchdog dog(20);
  HWND b = Make(WC_BUTTON, "Check", BS_AUTOCHECKBOX, 10, 10, 100, 16, 30);
  // The owner destroys the button while the button's own click handling is still under way. After
  // sending BN_CLICKED that code must not rely on its window any more; the test wants the window
  // gone and exactly one notification heard.
  g_destroyOnControl = b;
  Click(b, 5, 8);
  EXPECT_FALSE(WinIsWindow(hab_, b));
  EXPECT_TRUE(Sequence({Control(30, BN_CLICKED)}));
}

TEST_F(ButtonTest, DialogCodesAndMnemonics) {
  Watchdog dog(20);
  struct Case {
    ULONG style;
    ULONG code;
  } cases[] = {
      {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_PUSHBUTTON},
      {BS_PUSHBUTTON | BS_DEFAULT, DLGC_BUTTON | DLGC_PUSHBUTTON | DLGC_DEFAULT},
      {BS_AUTOCHECKBOX, DLGC_BUTTON | DLGC_CHECKBOX},
      {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
  };
  for (const Case& c : cases) {
    HWND b = Make(WC_BUTTON, "~Save", c.style, 10, 10, 80, 24, 9);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(b, WM_QUERYDLGCODE, MPVOID, MPVOID)), c.code);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(b, WM_MATCHMNEMONIC, MPFROMSHORT('S'), MPVOID)));
    // The letter occurs in "~Save" but not after the tilde, so finding it in the text is not
    // enough for a match.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(b, WM_MATCHMNEMONIC, MPFROMSHORT('a'), MPVOID)));
    WinDestroyWindow(b);
  }
}

TEST_F(ButtonTest, TextChangesShowAndBadHandlesFailQuietly) {
  Watchdog dog(20);
  HWND b = Push();
  gfx::Surface before = Shot(b);
  WinSetWindowText(b, "Another");
  EXPECT_EQ(Text(b), "Another");
  // Compares every pixel of the two pictures, so the new text must have been drawn and not merely
  // stored.
  EXPECT_NE(Shot(b).pixels, before.pixels);
  WinDestroyWindow(b);
  // The handle is stale by now. The send must answer 0, and no late command may reach the owner.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(b, BM_CLICK, MPVOID, MPVOID)), 0u);
  EXPECT_TRUE(Sequence({}));
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

// The main window gives its drive and function buttons fonts and colours this way.
TEST_F(ButtonTest, PresentationParametersRepaint) {
  Watchdog dog(20);
  HWND b = Push();
  struct Case {
    ULONG id;
    LONG value;
    // The colour expected on the face, which shows an index being looked up (CLR_YELLOW becomes
    // 0xFFFF00) and a direct RGB value being used as it stands.
    LONG face;
  } cases[] = {
      {PP_BACKGROUNDCOLORINDEX, CLR_YELLOW, 0xFFFF00},
      {PP_BACKGROUNDCOLOR, 0x123456, 0x123456},
      {PP_BACKGROUNDCOLORINDEX, CLR_PALEGRAY, 0xCCCCCC},
  };
  for (const Case& c : cases) {
    WinSetPresParam(b, c.id, sizeof c.value, (PVOID)&c.value);
    EXPECT_EQ(Pixel(b, 6, 12), c.face) << "id " << c.id;
    // Removed before the next case, because the index and the RGB forms are separate parameters
    // and one left behind could decide the colour of the next.
    WinRemovePresParam(b, c.id);
  }
  // Width of the text as the distance between its leftmost and rightmost dark columns: ink from
  // column 30 to 49 gives 19. The four outer pixels on each side are skipped to keep the frame
  // out. A face without ink gives -1 - 80 = -81, below any real width.
  auto inkWidth = [&] {
    gfx::Surface s = Shot(b);
    LONG left = 80, right = -1;
    for (LONG y = 4; y < 20; ++y)
      for (LONG x = 4; x < 76; ++x)
        if (((s.Pixel(x, y) >> 16) & 0xFF) < 0x80) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    return right - left;
  };
  LONG small = inkWidth();
  const char* big = "14.Helv";
  // The length includes the terminating zero, so "14.Helv" is passed as 8 bytes. The larger font
  // must widen the same text without the test asking for a repaint.
  WinSetPresParam(b, PP_FONTNAMESIZE, (ULONG)strlen(big) + 1, (PVOID)big);
  EXPECT_GT(inkWidth(), small);
}

}  // namespace
}  // namespace korvane::testing
