// Entry fields: the text limit, editing keys, selection, the clipboard, read-only fields, keys
// that belong to the owner, scrolling and the sunken margin.
#include <cstring>

#include "pm/backend/headless/headless.h"
#include "support/pm_fixture.h"

namespace korvane::testing {
namespace {

class EntryFieldTest : public ControlTest {
 protected:
  HWND Field(PCSZ text = "", ULONG style = ES_MARGIN | ES_AUTOSCROLL, LONG cx = 200,
             PVOID data = nullptr) {
    HWND h = Make(WC_ENTRYFIELD, text, style, 10, 10, cx, 20, 205, data);
    WinSetFocus(HWND_DESKTOP, h);
    Drain();
    Heard_();
    return h;
  }
  std::pair<USHORT, USHORT> Sel(HWND h) {
    MRESULT r = WinSendMsg(h, EM_QUERYSEL, MPVOID, MPVOID);
    return {SHORT1FROMMR(r), SHORT2FROMMR(r)};
  }
  std::string Clipboard() { return korvane::pm::GetBackend()->ClipboardText(); }
};

std::pair<USHORT, USHORT> Range(USHORT a, USHORT b) { return {a, b}; }

std::string Repeat(char c, int n) { return std::string((size_t)n, c); }

TEST_F(EntryFieldTest, DefaultLimitIs32CharactersForTypingSettingAndCreation) {
  Watchdog dog(20);
  HWND typed = Field();
  Type(Repeat('a', 40));
  EXPECT_EQ(Text(typed), Repeat('a', 32));
  std::vector<Heard> heard = Heard_();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), Control(205, EN_CHANGE)), 32);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), Control(205, EN_OVERFLOW)), 8);

  WinSetWindowText(typed, Repeat('b', 40).c_str());
  EXPECT_EQ(Text(typed), Repeat('b', 32));

  HWND created = Make(WC_ENTRYFIELD, Repeat('c', 40).c_str(), 0, 10, 50, 100, 20, 206);
  EXPECT_EQ(Text(created), Repeat('c', 32));
}

// The program reads a field into a buffer of limit + 1 bytes: whatever is typed, pasted or set
// must fit there whole, and a cut never leaves half a character or a mark without its base.
// Typing comes one code point at a time, so a typed mark that no longer fits is refused alone.
TEST_F(EntryFieldTest, LimitCountsBytesAndCutsOnlyBetweenWholeCharacters) {
  Watchdog dog(20);
  struct Case {
    USHORT limit;
    const char* text;
    const char* kept;   // set or pasted at once
    const char* typed;  // typed
  };
  const Case cases[] = {
      {6, "äöüß", "äöü", "äöü"},  // two bytes each
      {7, "日本語", "日本", "日本"},
      {7, "a😀b😀", "a😀b", "a😀b"},
      {4, "e\u0301e\u0301", "e\u0301", "e\u0301e"},  // e with a combining acute: three bytes
      {2, "e\u0301", "", "e"},
      {9, "\U0001F44D\U0001F3FD!", "\U0001F44D\U0001F3FD!", "\U0001F44D\U0001F3FD!"},
      {7, "\U0001F44D\U0001F3FD!", "", "\U0001F44D!"},  // thumbs up with a skin tone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HWND h = Field();
    WinSendMsg(h, EM_SETTEXTLIMIT, MPFROMSHORT(c.limit), MPVOID);
    Type(c.text);
    EXPECT_EQ(Text(h), c.typed);
    WinSetWindowText(h, c.text);
    EXPECT_EQ(Text(h), c.kept);
    WinSetWindowText(h, "");
    korvane::pm::GetBackend()->SetClipboardText(c.text);
    WinSendMsg(h, EM_PASTE, MPVOID, MPVOID);
    EXPECT_EQ(Text(h), c.kept);
    WinDestroyWindow(h);
  }
}

// A buffer too small for the text gets the characters that fit it whole.
TEST_F(EntryFieldTest, QueryIntoASmallBufferNeverEndsInHalfACharacter) {
  Watchdog dog(20);
  HWND h = Field();
  WinSendMsg(h, EM_SETTEXTLIMIT, MPFROMSHORT(64), MPVOID);
  WinSetWindowText(h, "a日本😀");  // 1 + 3 + 3 + 4 bytes
  const std::pair<LONG, const char*> cases[] = {
      {2, "a"}, {4, "a"}, {5, "a日"}, {7, "a日"}, {8, "a日本"}, {11, "a日本"}, {12, "a日本😀"}};
  for (auto [size, expected] : cases) {
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    LONG length = WinQueryWindowText(h, size, buffer);
    EXPECT_STREQ(buffer, expected) << "buffer of " << size;
    EXPECT_EQ(length, (LONG)std::strlen(expected));
  }
}

TEST_F(EntryFieldTest, RaisingAndLoweringTheLimit) {
  Watchdog dog(20);
  ENTRYFDATA data{sizeof(ENTRYFDATA), 260, 0, 0};
  HWND h = Field("", ES_MARGIN, 200, &data);
  Type(Repeat('x', 100));
  EXPECT_EQ(Text(h).size(), 100u);
  Heard_();
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(h, EM_SETTEXTLIMIT, MPFROMSHORT(10), MPVOID)));
  EXPECT_EQ(Text(h), Repeat('x', 10));
  EXPECT_TRUE(Sequence({Control(205, EN_CHANGE)}));
}

TEST_F(EntryFieldTest, FocusTypingAndBlurInOrder) {
  Watchdog dog(20);
  HWND h = Make(WC_ENTRYFIELD, "", ES_MARGIN, 10, 10, 200, 20, 205);
  WinSetFocus(HWND_DESKTOP, h);
  Type("ab");
  WinSetFocus(HWND_DESKTOP, top_);
  EXPECT_TRUE(Sequence({Control(205, EN_SETFOCUS), Control(205, EN_CHANGE), Control(205, EN_CHANGE),
                        Control(205, EN_KILLFOCUS)}));
}

struct Edit {
  const char* name;
  const char* start;
  std::vector<std::tuple<unsigned, char32_t, unsigned>> keys;  // vk, character, modifiers
  const char* typed;                                           // typed after the keys
  const char* result;
  USHORT selFirst, selEnd;
};

class EntryFieldEditTest : public EntryFieldTest, public ::testing::WithParamInterface<Edit> {};

TEST_P(EntryFieldEditTest, Keys) {
  Watchdog dog(20);
  const Edit& e = GetParam();
  HWND h = Field(e.start);
  for (auto [vk, ch, mods] : e.keys) Key(vk, ch, mods);
  if (*e.typed) Type(e.typed);
  EXPECT_EQ(Text(h), e.result);
  auto [first, end] = Sel(h);
  EXPECT_EQ(first, e.selFirst);
  EXPECT_EQ(end, e.selEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EntryFieldEditTest,
    ::testing::Values(
        Edit{"BackspaceAtEnd", "hello", {{VK_END, 0, 0}, {VK_BACKSPACE, 0, 0}}, "", "hell", 4, 4},
        Edit{"DeleteAtStart", "hello", {{VK_DELETE, 0, 0}}, "", "ello", 0, 0},
        Edit{"BackspaceAtStartDoesNothing", "hello", {{VK_BACKSPACE, 0, 0}}, "", "hello", 0, 0},
        Edit{"ShiftRightSelectsAndTypingReplaces",
             "hello",
             {{VK_RIGHT, 0, KC_SHIFT}, {VK_RIGHT, 0, KC_SHIFT}},
             "X",
             "Xllo",
             1,
             1},
        Edit{"ShiftHomeFromEnd",
             "hello",
             {{VK_END, 0, 0}, {VK_HOME, 0, KC_SHIFT}},
             "",
             "hello",
             0,
             5},
        Edit{"OverwriteMode", "hello", {{VK_INSERT, 0, 0}}, "J", "Jello", 1, 1},
        Edit{"InsertModeBackAgain",
             "hello",
             {{VK_INSERT, 0, 0}, {VK_INSERT, 0, 0}},
             "J",
             "Jhello",
             1,
             1},
        Edit{"WholeCharacterOfUtf8",
             "h\xC3\xA9llo",
             {{VK_RIGHT, 0, 0}, {VK_DELETE, 0, 0}},
             "",
             "hllo",
             1,
             1},
        Edit{"CtrlLeftByWords",
             "one two",
             {{VK_END, 0, 0}, {VK_LEFT, 0, KC_CTRL}, {VK_END, 0, KC_SHIFT}},
             "",
             "one two",
             4,
             7},
        Edit{"LeftCollapsesASelection",
             "hello",
             {{VK_END, 0, KC_SHIFT}, {VK_LEFT, 0, 0}},
             "",
             "hello",
             0,
             0},
        Edit{"DeleteRemovesTheSelection",
             "hello",
             {{VK_RIGHT, 0, 0}, {VK_END, 0, KC_SHIFT}, {VK_DELETE, 0, 0}},
             "",
             "h",
             1,
             1}),
    [](const ::testing::TestParamInfo<Edit>& info) { return std::string(info.param.name); });

// Whole characters: the cursor, the selection and deleting step over a base character with its
// marks, an emoji with its modifier or joined parts, a flag, a Hangul syllable of jamo; a byte
// that is no UTF-8 stands alone. Positions count code points.
INSTANTIATE_TEST_SUITE_P(
    WholeCharacters, EntryFieldEditTest,
    ::testing::Values(
        Edit{"RightOverACombiningAcute", "e\u0301x", {{VK_RIGHT, 0, 0}}, "", "e\u0301x", 2, 2},
        Edit{"RightOverTwoMarks", "a\u0301\u0323b", {{VK_RIGHT, 0, 0}}, "", "a\u0301\u0323b", 3, 3},
        Edit{"LeftOverTwoMarks",
             "a\u0301\u0323",
             {{VK_END, 0, 0}, {VK_LEFT, 0, 0}},
             "",
             "a\u0301\u0323",
             0,
             0},
        Edit{"BackspaceTakesTheMarksWithTheBase",
             "xe\u0301",
             {{VK_END, 0, 0}, {VK_BACKSPACE, 0, 0}},
             "",
             "x",
             1,
             1},
        Edit{"DeleteTakesTheMarksWithTheBase", "e\u0301x", {{VK_DELETE, 0, 0}}, "", "x", 0, 0},
        Edit{"ShiftRightSelectsTheWholeCharacter",
             "\u0928\u093Fx",  // Devanagari ni: a consonant and its vowel sign
             {{VK_RIGHT, 0, KC_SHIFT}},
             "",
             "\u0928\u093Fx",
             0,
             2},
        Edit{"EmojiWithSkinTone",
             "\U0001F44D\U0001F3FD!",
             {{VK_RIGHT, 0, 0}, {VK_BACKSPACE, 0, 0}},
             "",
             "!",
             0,
             0},
        Edit{"FamilyJoinedByZeroWidthJoiners",
             "\U0001F468\u200D\U0001F469\u200D\U0001F467x",
             {{VK_RIGHT, 0, 0}},
             "",
             "\U0001F468\u200D\U0001F469\u200D\U0001F467x",
             5,
             5},
        Edit{"FlagsArePairs",
             "\U0001F1EF\U0001F1F5\U0001F1E9\U0001F1EA",
             {{VK_RIGHT, 0, KC_SHIFT}},
             "",
             "\U0001F1EF\U0001F1F5\U0001F1E9\U0001F1EA",
             0,
             2},
        Edit{"HangulJamoMakeOneSyllable",
             "\u1100\u1161\u11A8",
             {{VK_RIGHT, 0, 0}},
             "",
             "\u1100\u1161\u11A8",
             3,
             3},
        Edit{"InvalidBytesStandAlone",
             "a\xFF\x80"
             "b",
             {{VK_RIGHT, 0, 0}, {VK_RIGHT, 0, 0}, {VK_DELETE, 0, 0}},
             "",
             "a\xFF"
             "b",
             2,
             2},
        Edit{
            "OverwriteReplacesTheWholeCharacter", "e\u0301x", {{VK_INSERT, 0, 0}}, "o", "ox", 1, 1},
        Edit{"AMarkTypedJoinsTheCharacterBefore", "e", {{VK_END, 0, 0}}, "\u0301", "e\u0301", 2, 2},
        Edit{"ABaseTypedBeforeALoneMarkTakesIt", "\u0301", {}, "e", "e\u0301", 2, 2},
        Edit{"CtrlRightOverAWordWithMarks",
             "cafe\u0301 bar",
             {{VK_RIGHT, 0, KC_CTRL}},
             "",
             "cafe\u0301 bar",
             6,
             6},
        Edit{"CtrlLeftOverAWordWithMarks",
             "ab \u0928\u093F\u0928",
             {{VK_END, 0, 0}, {VK_LEFT, 0, KC_CTRL}, {VK_BACKSPACE, 0, 0}},
             "",
             "ab\u0928\u093F\u0928",
             2,
             2}),
    [](const ::testing::TestParamInfo<Edit>& info) { return std::string(info.param.name); });

TEST_F(EntryFieldTest, PositionsSetFromOutsideFallBackToTheCharacterTheyPointInto) {
  Watchdog dog(20);
  HWND h = Field("ae\u0301\u0323b");  // a, e with two marks, b
  WinSendMsg(h, EM_SETSEL, MPFROM2SHORT(2, 3), MPVOID);
  EXPECT_EQ(Sel(h), Range(1, 1));
  WinSendMsg(h, EM_SETSEL, MPFROM2SHORT(3, 5), MPVOID);
  EXPECT_EQ(Sel(h), Range(1, 5));
  Key(VK_DELETE);
  EXPECT_EQ(Text(h), "a");
}

// The display takes typed text, input methods included, only while an editable field has the
// focus, and hears where its cursor is, in the top-level window's coordinates.
TEST_F(EntryFieldTest, TheDisplayTakesTextWhileAnEditableFieldHasTheFocus) {
  Watchdog dog(20);
  auto* headless = dynamic_cast<korvane::pm::HeadlessBackend*>(korvane::pm::GetBackend());
  ASSERT_NE(headless, nullptr);
  HWND h = Field("abc");
  HWND other = Field("xyz");
  HWND fixed = Field("ro", ES_MARGIN | ES_READONLY);
  WinSetFocus(HWND_DESKTOP, h);
  Key(VK_END);
  Drain();
  korvane::pm::TextInputSpot spot = headless->TextInput();
  EXPECT_EQ(spot.window, h);
  EXPECT_EQ(spot.topLevel, korvane::pm::TopLevelOf(h));
  POINTL field{0, 0};
  WinMapWindowPoints(h, spot.topLevel, &field, 1);
  LONG caretX = field.x + 2 + gfx::TextWidth(gfx::DefaultFont(), "abc");
  EXPECT_NEAR(spot.x, caretX, 2);
  EXPECT_GT(spot.y, field.y);
  EXPECT_LT(spot.y + spot.cy, field.y + 20);
  Key(VK_HOME);
  Drain();
  EXPECT_LT(headless->TextInput().x, spot.x);  // it follows the cursor

  WinSetFocus(HWND_DESKTOP, other);
  Drain();
  EXPECT_EQ(headless->TextInput().window, other);
  WinSetFocus(HWND_DESKTOP, fixed);
  Drain();
  EXPECT_EQ(headless->TextInput().window, 0u);  // a read-only field takes no text
  WinSetFocus(HWND_DESKTOP, other);
  Drain();
  WinDestroyWindow(other);
  Drain();
  EXPECT_EQ(headless->TextInput().window, 0u);
}

// What an input method composes shows at the cursor, underlined, and is no part of the text
// until the input method gives it.
TEST_F(EntryFieldTest, AnInputMethodsCompositionShowsAtTheCursorUntilItGivesTheText) {
  Watchdog dog(20);
  HWND h = Field("ab");
  Key(VK_END);
  const LONG after = 2 + gfx::TextWidth(gfx::DefaultFont(), "ab") + 2;
  auto darkAfterText = [&] {
    gfx::Surface shot = Shot(h);
    int dark = 0;
    for (LONG y = 3; y < 17; ++y)
      for (LONG x = after; x < 190; ++x) dark += (shot.Pixel(x, y) & 0xFF) < 0x80;
    return dark;
  };
  const int before = darkAfterText();
  korvane::pm::InputSink* sink = korvane::pm::GetInputSink();
  sink->Composition("xyz", 3);
  Drain();
  EXPECT_GT(darkAfterText(), before + 10);
  EXPECT_EQ(Text(h), "ab");
  sink->Composition("", 0);
  Drain();
  EXPECT_EQ(darkAfterText(), before);
  Type("日本");
  EXPECT_EQ(Text(h), "ab日本");
}

TEST_F(EntryFieldTest, ClipboardKeysAndMessages) {
  Watchdog dog(20);
  HWND h = Field("hello world");
  WinSendMsg(h, EM_SETSEL, MPFROM2SHORT(0, 5), MPVOID);
  Key('c', 'c', KC_CTRL);
  EXPECT_EQ(Clipboard(), "hello");
  EXPECT_EQ(Text(h), "hello world");
  Key(VK_DELETE, 0, KC_SHIFT);  // cut
  EXPECT_EQ(Text(h), " world");
  Key(VK_END, 0, 0);
  Key(VK_INSERT, 0, KC_SHIFT);  // paste
  EXPECT_EQ(Text(h), " worldhello");
  WinSendMsg(h, EM_SETSEL, MPFROM2SHORT(0, 6), MPVOID);
  Key(VK_INSERT, 0, KC_CTRL);  // copy
  EXPECT_EQ(Clipboard(), " world");
  Key('x', 'x', KC_CTRL);
  EXPECT_EQ(Text(h), "hello");
  Key('v', 'v', KC_CTRL);
  EXPECT_EQ(Text(h), " worldhello");
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(h, EM_COPY, MPVOID, MPVOID)));  // nothing selected
  WinSendMsg(h, EM_SETSEL, MPFROM2SHORT(0, 1), MPVOID);
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(h, EM_CUT, MPVOID, MPVOID)));
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(h, EM_PASTE, MPVOID, MPVOID)));
  EXPECT_EQ(Text(h), " worldhello");
}

TEST_F(EntryFieldTest, PasteTakesTheFirstLineAndKeepsTheLimit) {
  Watchdog dog(20);
  HWND h = Field();
  WinSendMsg(h, EM_SETTEXTLIMIT, MPFROMSHORT(8), MPVOID);
  korvane::pm::GetBackend()->SetClipboardText("first line\nsecond");
  WinSendMsg(h, EM_PASTE, MPVOID, MPVOID);
  EXPECT_EQ(Text(h), "first li");
}

TEST_F(EntryFieldTest, ReadOnlyRefusesEditsButCopies) {
  Watchdog dog(20);
  HWND h = Field("fixed", ES_MARGIN | ES_READONLY);
  Type("x");
  Key(VK_BACKSPACE);
  Key(VK_DELETE);
  EXPECT_EQ(Text(h), "fixed");
  WinSendMsg(h, EM_SETSEL, MPFROM2SHORT(0, 5), MPVOID);
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(h, EM_CUT, MPVOID, MPVOID)));
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(h, EM_COPY, MPVOID, MPVOID)));
  EXPECT_EQ(Clipboard(), "fixed");
  EXPECT_TRUE(Sequence({}, {WM_CONTROL}));
  EXPECT_TRUE(
      LONGFROMMR(WinSendMsg(h, EM_SETREADONLY, MPFROMSHORT(FALSE), MPVOID)));  // old: read-only
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(h, EM_QUERYREADONLY, MPVOID, MPVOID)));
  Key(VK_END);
  Type("!");
  EXPECT_EQ(Text(h), "fixed!");
  // The program can still set the text of a read-only field.
  WinSendMsg(h, EM_SETREADONLY, MPFROMSHORT(TRUE), MPVOID);
  WinSetWindowText(h, "new");
  EXPECT_EQ(Text(h), "new");
}

// The main window relies on path boxes passing these on.
TEST_F(EntryFieldTest, KeysTheFieldDoesNotUseGoToTheOwner) {
  Watchdog dog(20);
  struct Case {
    unsigned vk;
    char32_t ch;
    unsigned scan;
  } cases[] = {
      {VK_NEWLINE, '\r', SCAN_ENTER},
      {VK_ENTER, '\r', 0},
      {VK_TAB, '\t', SCAN_TAB},
      {VK_ESC, 0x1B, SCAN_ESC},
      {VK_UP, 0, 0},
      {VK_DOWN, 0, 0},
      {VK_F1, 0, 0},
      {VK_PAGEDOWN, 0, 0},
  };
  HWND h = Field("path");
  for (const Case& c : cases) {
    Key(c.vk, c.ch, 0, c.scan);
    std::vector<Heard> heard = Heard_({WM_CHAR});
    ASSERT_EQ(heard.size(), 2u) << "vk " << c.vk;  // the press and the release
    EXPECT_EQ(heard[0].hi2(), c.vk);
    EXPECT_FALSE(heard[0].lo1() & KC_KEYUP);
    EXPECT_EQ(heard[0].hi1() >> 8, c.scan);
  }
  EXPECT_EQ(Text(h), "path");
  // Keys the field uses stay there (the releases still go on).
  Key(VK_LEFT);
  std::vector<Heard> heard = Heard_({WM_CHAR});
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].lo1() & KC_KEYUP);
}

TEST_F(EntryFieldTest, SelectionMessagesClampToTheText) {
  Watchdog dog(20);
  HWND h = Field("abc");
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(h, EM_SETSEL, MPFROM2SHORT(1, 999), MPVOID)));
  EXPECT_EQ(Sel(h), Range(1, 3));
  WinSendMsg(h, EM_SETSEL, MPFROM2SHORT(3, 0), MPVOID);  // backwards: the cursor at the start
  EXPECT_EQ(Sel(h), Range(0, 3));
  Type("z");
  EXPECT_EQ(Text(h), "z");
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(h, EM_QUERYCHANGED, MPVOID, MPVOID)));
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(h, EM_QUERYCHANGED, MPVOID, MPVOID)));
  EXPECT_EQ(Items(h), "{\"text\":\"z\"}");
}

TEST_F(EntryFieldTest, SettingTheSameTextIsNoChange) {
  Watchdog dog(20);
  HWND h = Field("same");
  WinSetWindowText(h, "same");
  WinSetWindowText(h, "other");
  EXPECT_TRUE(Sequence({Control(205, EN_CHANGE)}));
  EXPECT_EQ(Sel(h), Range(0, 0));
}

TEST_F(EntryFieldTest, MouseSetsTheCursorAndDragsASelection) {
  Watchdog dog(20);
  HWND h = Field("abcdefgh");
  Click(h, 190, 10);  // right of the text: the end
  EXPECT_EQ(Sel(h), Range(8, 8));
  Down(h, 3, 10);  // at the start
  Move(h, 190, 10);
  Up(h, 190, 10);
  EXPECT_EQ(Sel(h), Range(0, 8));
  Click(h, 3, 10);
  Click(h, 190, 10, 1, KC_SHIFT);
  EXPECT_EQ(Sel(h), Range(0, 8));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

TEST_F(EntryFieldTest, LongTextScrollsToKeepTheCursorInView) {
  Watchdog dog(20);
  HWND h = Field("", ES_MARGIN | ES_AUTOSCROLL, 60);
  Type(Repeat('m', 30));
  EXPECT_GT(SHORT1FROMMR(WinSendMsg(h, EM_QUERYFIRSTCHAR, MPVOID, MPVOID)), 0);
  Key(VK_HOME);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(h, EM_QUERYFIRSTCHAR, MPVOID, MPVOID)), 0);
}

TEST_F(EntryFieldTest, MarginIsASunkenEdgeAroundAWhiteField) {
  Watchdog dog(20);
  HWND margin = Field("", ES_MARGIN);
  HWND plain = Make(WC_ENTRYFIELD, "", 0, 10, 50, 200, 20, 207);
  gfx::Surface m = Shot(margin), p = Shot(plain);
  EXPECT_EQ((LONG)m.Pixel(0, 10), 0x808080);    // left: dark
  EXPECT_EQ((LONG)m.Pixel(100, 19), 0x808080);  // top: dark
  EXPECT_EQ((LONG)m.Pixel(199, 10), 0xFFFFFF);  // right: light
  EXPECT_EQ((LONG)m.Pixel(100, 0), 0xFFFFFF);   // bottom: light
  EXPECT_EQ((LONG)m.Pixel(100, 10), 0xFFFFFF);  // inside
  EXPECT_EQ((LONG)p.Pixel(0, 10), 0xFFFFFF);    // no edge without ES_MARGIN
  // Presentation parameters give the field its colours.
  LONG pale = CLR_PALEGRAY;
  WinSetPresParam(plain, PP_BACKGROUNDCOLORINDEX, sizeof pale, &pale);
  EXPECT_EQ(Pixel(plain, 100, 10), 0xCCCCCC);
}

// A path box gives a 12-pixel font 11 rows inside its edge: the text keeps its top row (the
// dots of i and of capitals, the tops of d and l) below the whole upper edge, and only its
// lowest row, the underscore's, lies over the lower edge.
TEST_F(EntryFieldTest, TextTallerThanTheFieldKeepsItsTopRow) {
  Watchdog dog(20);
  const std::string text = "dir \xC3\x9C_l";
  HWND h = Make(WC_ENTRYFIELD, text.c_str(), ES_MARGIN, 10, 10, 120, 13, 205);
  const char font[] = "10.System VIO";
  WinSetPresParam(h, PP_FONTNAMESIZE, sizeof font, (PVOID)font);
  Drain();
  gfx::Surface field = Shot(h);
  const gfx::Font* vio = gfx::FindFont(font);
  gfx::Surface drawn(120, 12, 0xFFFFFF);
  gfx::PresSpaceInit init;
  init.surface = &drawn;
  init.cx = 120;
  init.cy = 12;
  init.clip = gfx::Region(RECTL{0, 0, 120, 12});
  HPS hps = gfx::CreatePresSpace(init);
  LONG width = gfx::DrawText(hps, vio, 0, vio->descender, text, 0x000000);
  gfx::DestroyPresSpace(hps);
  for (LONG x = 1; x < 119; ++x) EXPECT_EQ((LONG)field.Pixel(x, 12), 0x808080) << x;
  for (LONG y = 0; y < 12; ++y)
    for (LONG x = 0; x < width; ++x)
      EXPECT_EQ(field.Pixel(2 + x, y) == 0x000000, drawn.Pixel(x, y) == 0x000000)
          << "row " << y << ", column " << x;
}

TEST_F(EntryFieldTest, CaretShowsOnlyWithTheFocus) {
  Watchdog dog(20);
  HWND h = Field("", ES_MARGIN);
  auto darkColumns = [&] {
    gfx::Surface s = Shot(h);
    int n = 0;
    for (LONG x = 1; x < 10; ++x) n += s.Pixel(x, 10) == 0x000000;
    return n;
  };
  EXPECT_GT(darkColumns(), 0);
  WinSetFocus(HWND_DESKTOP, top_);
  EXPECT_EQ(darkColumns(), 0);
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

TEST_F(EntryFieldTest, DraggingPastTheRightEdgeScrollsAndSelects) {
  Watchdog dog(20);
  HWND h = Field("", ES_MARGIN | ES_AUTOSCROLL, 60);
  WinSetWindowText(h, std::string(30, 'w').c_str());
  Down(h, 3, 10);
  for (int i = 0; i < 40; ++i) Move(h, 70, 10);  // held beyond the edge, the pointer moving on
  Up(h, 70, 10);
  EXPECT_GT(SHORT1FROMMR(WinSendMsg(h, EM_QUERYFIRSTCHAR, MPVOID, MPVOID)), 0);
  EXPECT_EQ(Sel(h), Range(0, 30));
}

}  // namespace
}  // namespace korvane::testing
