// Characters a control's face lacks come from a face that has them, in every control that
// shows text: a CJK character and an emoji show neither as nothing nor as the mark that stands
// for a character no installed face has; such a character shows that mark.
#include "support/pm_fixture.h"

namespace korvane::testing {
namespace {

class ForeignTextTest : public ControlTest {
 protected:
  // The picture of a control of the class showing the text.
  gfx::Surface Showing(PCSZ cls, ULONG style, const std::string& text) {
    const bool menu = cls == WC_MENU;
    HWND h = Make(cls, menu ? "" : text.c_str(), style, 10, 10, 120, 24);
    if (menu) {
      MENUITEM item{};
      item.iPosition = MIT_END;
      item.afStyle = MIS_TEXT;
      item.id = 7;
      WinSendMsg(h, MM_INSERTITEM, MPFROMP(&item), MPFROMP(text.c_str()));
    }
    gfx::Surface picture = Shot(h);
    WinDestroyWindow(h);
    return picture;
  }
};

TEST_F(ForeignTextTest, EveryControlDrawsCharactersItsFaceLacks) {
  Watchdog dog(30);
  struct Kind {
    PCSZ cls;
    ULONG style;
    const char* name;
  } kinds[] = {
      {WC_STATIC, WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER, "static"},
      {WC_BUTTON, WS_VISIBLE | BS_PUSHBUTTON, "push button"},
      {WC_ENTRYFIELD, WS_VISIBLE | ES_MARGIN, "entry field"},
      {WC_TITLEBAR, WS_VISIBLE, "title bar"},
      {WC_MENU, WS_VISIBLE | MS_ACTIONBAR, "menu"},
  };
  const std::string noFaceHasIt = "x\xF4\x8F\xBF\xBD";  // U+10FFFD, a private character
  for (const Kind& k : kinds) {
    const gfx::Surface plain = Showing(k.cls, k.style, "x");
    const gfx::Surface unknown = Showing(k.cls, k.style, noFaceHasIt);
    EXPECT_FALSE(unknown.pixels == plain.pixels) << k.name << ": no mark for a missing glyph";
    for (const char* foreign : {"x\xE8\xAA\x9E", "x\xF0\x9F\x98\x80", "x\xD7\xA9"}) {
      const gfx::Surface shown = Showing(k.cls, k.style, foreign);
      EXPECT_FALSE(shown.pixels == plain.pixels) << k.name << ": " << foreign << " drew nothing";
      EXPECT_FALSE(shown.pixels == unknown.pixels)
          << k.name << ": " << foreign << " drew the missing-glyph mark";
    }
  }
}

}  // namespace
}  // namespace korvane::testing
