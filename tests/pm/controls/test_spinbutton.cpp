// Spin buttons over an array of texts and over numbers: setting and querying the value, the
// arrows by mouse and keys with their notifications in order, wrapping, read-only fields.
#include "support/pm_fixture.h"

#include <cstring>

namespace korvane::testing {
namespace {

// The tests rely on places in this table: "White" at 0, "Cyan" at 6 and "Pale gray" at 15. Spin()
// passes the length as a literal 16, so adding or removing a text means changing that number too.
const char* kColours[] = {"White",      "Black",     "Blue",     "Red",
                          "Pink",       "Green",     "Cyan",     "Yellow",
                          "Dark gray",  "Dark blue", "Dark red", "Dark pink",
                          "Dark green", "Dark cyan", "Brown",    "Pale gray"};

class SpinButtonTest : public ControlTest {
 protected:
  // Empties the record of notifications before returning, so that a later Sequence() sees only
  // what the test itself caused.
  HWND Spin(ULONG style = SPBS_MASTER | SPBS_READONLY) {
    HWND h = Make(WC_SPINBUTTON, "", style, 10, 10, 105, 18, 806);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(h, SPBM_SETARRAY, MPFROMP(kColours), MPFROMLONG(16))));
    Heard_();
    return h;
  }
  // Asks with a length of 0, which makes the control write a LONG instead of text. The start value
  // -99 is no index or limit used here, so a query that writes nothing fails the comparison.
  LONG Index(HWND h) {
    LONG v = -99;
    WinSendMsg(h, SPBM_QUERYVALUE, MPFROMP(&v), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
    return v;
  }
  std::string ValueText(HWND h) {
    char buffer[64];
    // Filling the buffer first means a text that came back without its terminator would drag Z
    // characters along and not compare equal.
    memset(buffer, 'Z', sizeof buffer);
    WinSendMsg(h, SPBM_QUERYVALUE, MPFROMP(buffer), MPFROM2SHORT(sizeof buffer, SPBQ_DONOTUPDATE));
    return buffer;
  }
  HWND Field(HWND h) { return WinQueryWindow(h, QW_TOP); }
  // The middle of the up and the down arrow.
  void ClickArrow(HWND h, bool up) { Click(h, 105 - 7, up ? 14 : 4); }
};

TEST_F(SpinButtonTest, ArrayValueByIndexAndByText) {
  Watchdog dog(20);
  HWND h = Spin();
  EXPECT_EQ(Index(h), 0);
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(h, SPBM_SETCURRENTVALUE, MPFROMLONG(15), MPVOID)));
  EXPECT_EQ(Index(h), 15);
  EXPECT_EQ(ValueText(h), "Pale gray");
  EXPECT_EQ(Text(Field(h)), "Pale gray");
  // The valid indices are 0 to 15, so 16 and -1 lie just outside on either side. A refused value
  // must leave the old one, hence the second check for 15.
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(h, SPBM_SETCURRENTVALUE, MPFROMLONG(16), MPVOID)));
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(h, SPBM_SETCURRENTVALUE, MPFROMLONG(-1), MPVOID)));
  EXPECT_EQ(Index(h), 15);
  // Five bytes hold four characters and the terminator, so "Pale gray" is cut to "Pale" rather
  // than written past the end.
  char small[5];
  WinSendMsg(h, SPBM_QUERYVALUE, MPFROMP(small), MPFROM2SHORT(sizeof small, SPBQ_DONOTUPDATE));
  EXPECT_STREQ(small, "Pale");
  EXPECT_EQ(Items(h), "{\"index\":15,\"value\":\"Pale gray\"}");
  EXPECT_TRUE(Sequence({}));  // set by message: nothing to tell
}

TEST_F(SpinButtonTest, TheArrayIsCopied) {
  Watchdog dog(20);
  HWND h = Make(WC_SPINBUTTON, "", SPBS_MASTER | SPBS_READONLY, 10, 10, 60, 18, 313);
  char digits[10][2];
  const char* texts[10];
  for (int i = 0; i < 10; ++i) {
    digits[i][0] = (char)('0' + i);
    digits[i][1] = 0;
    texts[i] = digits[i];
  }
  WinSendMsg(h, SPBM_SETARRAY, MPFROMP(texts), MPFROMLONG(10));
  WinSendMsg(h, SPBM_SETCURRENTVALUE, MPFROMLONG(7), MPVOID);
  // Overwrites the caller's strings after the control got them. A control that had kept only the
  // pointers would no longer find "7" here.
  memset(digits, 'x', sizeof digits);
  EXPECT_EQ(ValueText(h), "7");
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(h, SPBM_SETARRAY, MPVOID, MPFROMLONG(3))));
}

// The fonts page: up from the last colour wraps to the first, down from the first to the last.
TEST_F(SpinButtonTest, ArrowsNotifyInOrderAndWrap) {
  Watchdog dog(20);
  HWND h = Spin();
  // Starting at the last index makes one press enough to wrap: up goes from 15 to 0, and the later
  // press down goes from 0 back to 15.
  WinSendMsg(h, SPBM_SETCURRENTVALUE, MPFROMLONG(15), MPVOID);
  ClickArrow(h, true);
  EXPECT_EQ(ValueText(h), "White");
  // The first press also puts the focus into the field.
  EXPECT_TRUE(Sequence({Control(806, SPBN_SETFOCUS), Control(806, SPBN_UPARROW),
                        Control(806, SPBN_CHANGE), Control(806, SPBN_ENDSPIN)},
                       {WM_CONTROL}));
  // The field already has the focus from the first press, so no SPBN_SETFOCUS is expected this
  // time.
  ClickArrow(h, false);
  EXPECT_EQ(ValueText(h), "Pale gray");
  EXPECT_TRUE(Sequence(
      {Control(806, SPBN_DOWNARROW), Control(806, SPBN_CHANGE), Control(806, SPBN_ENDSPIN)},
      {WM_CONTROL}));
}

TEST_F(SpinButtonTest, UpAndDownKeysSpinOtherKeysGoToTheOwner) {
  Watchdog dog(20);
  HWND h = Spin();
  WinSetFocus(HWND_DESKTOP, h);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Field(h));
  // Drops what the focus change caused, because the sequence below lists only the spins.
  Heard_();
  Key(VK_UP);
  Key(VK_UP);
  Key(VK_DOWN);
  // Two steps up and one down from 0 end at 1. Unlike a mouse press, the keys produce no
  // SPBN_ENDSPIN.
  EXPECT_EQ(Index(h), 1);
  EXPECT_TRUE(
      Sequence({Control(806, SPBN_UPARROW), Control(806, SPBN_CHANGE), Control(806, SPBN_UPARROW),
                Control(806, SPBN_CHANGE), Control(806, SPBN_DOWNARROW), Control(806, SPBN_CHANGE)},
               {WM_CONTROL}));
  Key(VK_TAB, '\t');
  std::vector<Heard> heard = Heard_({WM_CHAR});
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard[0].hi2(), VK_TAB);
}

TEST_F(SpinButtonTest, ReadOnlyFieldTakesNoTyping) {
  Watchdog dog(20);
  HWND h = Spin();
  WinSetFocus(HWND_DESKTOP, h);
  Type("Red");
  EXPECT_EQ(ValueText(h), "White");
  EXPECT_EQ(Text(Field(h)), "White");
}

TEST_F(SpinButtonTest, EditableArrayTakesATypedValue) {
  Watchdog dog(20);
  HWND h = Spin(SPBS_MASTER);
  WinSetFocus(HWND_DESKTOP, h);
  // The field shows "White", so the caret goes to the end and five backspaces empty it before the
  // new text is typed.
  Key(VK_END);
  for (int i = 0; i < 5; ++i) Key(VK_BACKSPACE);
  Type("cyan");
  LONG v = -1;
  // The lower-case "cyan" matches entry 6 regardless of case, and SPBQ_UPDATEIFVALID then puts the
  // table's own spelling into the field.
  EXPECT_TRUE(
      LONGFROMMR(WinSendMsg(h, SPBM_QUERYVALUE, MPFROMP(&v), MPFROM2SHORT(0, SPBQ_UPDATEIFVALID))));
  EXPECT_EQ(v, 6);
  EXPECT_EQ(Text(Field(h)), "Cyan");
  // The extra letter leaves a text that matches no entry, so the query fails and v keeps its
  // earlier 6.
  Type("x");
  EXPECT_FALSE(
      LONGFROMMR(WinSendMsg(h, SPBM_QUERYVALUE, MPFROMP(&v), MPFROM2SHORT(0, SPBQ_UPDATEIFVALID))));
  EXPECT_EQ(v, 6);
}

TEST_F(SpinButtonTest, NumericLimits) {
  Watchdog dog(20);
  HWND h = Make(WC_SPINBUTTON, "", SPBS_MASTER | SPBS_NUMERICONLY, 10, 10, 80, 18, 500);
  // The upper limit comes first, then the lower. The next call is refused because its upper limit
  // 1 is below its lower limit 2, and the range 8 to 12 stays in force.
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(h, SPBM_SETLIMITS, MPFROMLONG(12), MPFROMLONG(8))));
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(h, SPBM_SETLIMITS, MPFROMLONG(1), MPFROMLONG(2))));
  EXPECT_EQ(Index(h), 8);
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(h, SPBM_SETCURRENTVALUE, MPFROMLONG(12), MPVOID)));
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(h, SPBM_SETCURRENTVALUE, MPFROMLONG(13), MPVOID)));
  WinSendMsg(h, SPBM_SPINUP, MPFROMLONG(1), MPVOID);
  EXPECT_EQ(Index(h), 8);  // wrapped
  // Spinning down by 2 from 8 wraps once: 8, then 12, then 11.
  WinSendMsg(h, SPBM_SPINDOWN, MPFROMLONG(2), MPVOID);
  EXPECT_EQ(Index(h), 11);
  EXPECT_EQ(ValueText(h), "11");
  // Typing: digits only.
  WinSetFocus(HWND_DESKTOP, h);
  Key(VK_END);
  Key(VK_BACKSPACE);
  Key(VK_BACKSPACE);
  // The field was emptied of "11" first. The x is dropped while the digits on both sides of it are
  // kept, which leaves "10".
  Type("1x0");
  EXPECT_EQ(Text(Field(h)), "10");
  LONG typed = 0;
  EXPECT_TRUE(LONGFROMMR(
      WinSendMsg(h, SPBM_QUERYVALUE, MPFROMP(&typed), MPFROM2SHORT(0, SPBQ_UPDATEIFVALID))));
  EXPECT_EQ(typed, 10);
  LONG upper = 0, lower = 0;
  WinSendMsg(h, SPBM_QUERYLIMITS, MPFROMP(&upper), MPFROMP(&lower));
  EXPECT_EQ(upper, 12);
  EXPECT_EQ(lower, 8);
}

TEST_F(SpinButtonTest, OwnerMayDestroyItWhileItNotifies) {
  Watchdog dog(20);
  HWND h = Spin();
  g_destroyOnControl = h;
  // The window disappears in the middle of its own arrow press. The mouse capture must not outlive
  // it, or later mouse input would still be bound to a dead window.
  ClickArrow(h, true);
  EXPECT_FALSE(WinIsWindow(hab_, h));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

TEST_F(SpinButtonTest, ArrowsArePaintedRaised) {
  Watchdog dog(20);
  HWND h = Spin();
  gfx::Surface s = Shot(h);
  EXPECT_EQ((LONG)s.Pixel(105 - 16, 12), 0xFFFFFF);  // the up arrow's lit left edge (16 wide)
  EXPECT_EQ((LONG)s.Pixel(105 - 1, 12), 0x000000);   // its dark right edge
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

TEST_F(SpinButtonTest, HeldArrowRepeats) {
  Watchdog dog(20);
  HWND h = Spin();
  // Only the button press is sent. The release comes after the loop, so the second and third steps
  // can come only from repetition.
  Down(h, 105 - 7, 14);
  QMSG q;
  int ups = 0;
  // WinGetMsg blocks until a message arrives, so if the arrow never repeated, the watchdog would
  // have to end the test.
  while (ups < 3 && WinGetMsg(hab_, &q, NULLHANDLE, 0, 0)) {
    WinDispatchMsg(hab_, &q);
    for (const Heard& heard : Heard_({WM_CONTROL})) ups += heard == Control(806, SPBN_UPARROW);
  }
  Up(h, 105 - 7, 14);
  // The checks are lower bounds because one more repeat may slip in before the release is handled.
  EXPECT_GE(ups, 3);
  EXPECT_GE(Index(h), 3);
  std::vector<Heard> rest = Heard_({WM_CONTROL});
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest.back(), Control(806, SPBN_ENDSPIN));
}

}  // namespace
}  // namespace korvane::testing
