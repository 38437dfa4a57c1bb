// WC_STATIC.
#include "pm/controls/static.h"

#include <string>

#include "pm/controls/ctlcommon.h"
#include "pm/core/internal.h"

namespace korvane::pm {

namespace {

using namespace ctl;

struct StaticData {
  ULONG handle = 0;  // SM_SETHANDLE
};

StaticData* DataOf(HWND hwnd) { return WindowData<StaticData>(hwnd); }

ULONG KindOf(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE) & 0x000F; }

// Text lines: each line end starts a line; with DT_WORDBREAK long lines wrap at blanks.
void PaintText(HWND hwnd, HPS hps, const RECTL& box, ULONG style, LONG fg, LONG bg, bool enabled) {
  std::string text = TextOf(hwnd);
  const gfx::Font* font = PresFont(hwnd);
  ULONG flags = style & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_WORDBREAK |
                         DT_MNEMONIC | DT_HALFTONE | DT_UNDERSCORE | DT_STRIKEOUT);
  if (!enabled) flags |= DT_HALFTONE;
  bool multiLine = (flags & DT_WORDBREAK) || text.find('\n') != std::string::npos;
  if (!multiLine) {
    RECTL r = box;
    WinDrawText(hps, (LONG)text.size(), text.c_str(), &r, fg, bg, flags);
    return;
  }
  // Count the lines first so that the block as a whole can be centred or put at the bottom.
  LONG lineHeight = LinePitch(font);
  ULONG lineFlags = flags & ~(DT_VCENTER | DT_BOTTOM);
  auto forEachLine = [&](auto&& fn) {
    size_t pos = 0;
    LONG n = 0;
    while (pos < text.size()) {
      RECTL r = box;
      LONG used = WinDrawText(hps, (LONG)(text.size() - pos), text.c_str() + pos, &r, fg, bg,
                              lineFlags | DT_QUERYEXTENT);
      if (used <= 0) break;
      fn(n, pos, (size_t)used);
      pos += (size_t)used;
      ++n;
    }
    return n;
  };
  LONG lines = forEachLine([](LONG, size_t, size_t) {});
  LONG height = box.yTop - box.yBottom, top = box.yTop;
  if (flags & DT_VCENTER)
    top = box.yTop - (height - lines * lineHeight) / 2;
  else if (flags & DT_BOTTOM)
    top = box.yBottom + lines * lineHeight;
  forEachLine([&](LONG n, size_t pos, size_t used) {
    RECTL r{box.xLeft, top - (n + 1) * lineHeight, box.xRight, top - n * lineHeight};
    if (r.yTop <= box.yBottom || r.yBottom >= box.yTop + lineHeight) return;
    // Centred in its line, as a one-line text is in a box of one line's height.
    WinDrawText(hps, (LONG)used, text.c_str() + pos, &r, fg, bg, lineFlags | DT_VCENTER);
  });
}

void PaintGroupBox(HWND hwnd, HPS hps, const RECTL& box, LONG fg, LONG bg, bool enabled) {
  std::string text = TextOf(hwnd);
  const gfx::Font* font = PresFont(hwnd);
  // The frame runs through the middle of the caption's line.
  LONG frameTop = text.empty() ? box.yTop : box.yTop - font->lineHeight / 2;
  RECTL frame{box.xLeft, box.yBottom, box.xRight, frameTop};
  // Etched: a dark line with a white one just inside it and below it.
  Frame(hps, RECTL{frame.xLeft + 1, frame.yBottom, frame.xRight, frame.yTop - 1}, kWhite, kWhite);
  Frame(hps, RECTL{frame.xLeft, frame.yBottom + 1, frame.xRight - 1, frame.yTop}, kDarkGray,
        kDarkGray);
  if (text.empty()) return;
  LONG width = gfx::TextWidth(font, text) + 4;
  RECTL caption{box.xLeft + 6, box.yTop - font->lineHeight,
                std::min(box.xLeft + 6 + width, box.xRight - 2), box.yTop};
  Fill(hps, caption, bg);
  RECTL r{caption.xLeft + 2, caption.yBottom, caption.xRight, caption.yTop};
  WinDrawText(hps, (LONG)text.size(), text.c_str(), &r, fg, bg,
              DT_LEFT | DT_VCENTER | DT_MNEMONIC | (enabled ? 0 : DT_HALFTONE));
}

MRESULT Paint(HWND hwnd) {
  HPS hps = BeginPaint(hwnd, nullptr);
  if (!hps) return 0;
  RECTL box = ClientRect(hwnd);
  ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
  LONG fg = Foreground(hwnd, kBlack), bg = Background(hwnd, kPaleGray);
  bool enabled = WinIsWindowEnabled(hwnd);
  switch (style & 0x000F) {
    case SS_TEXT:
      Fill(hps, box, bg);
      PaintText(hwnd, hps, box, style, fg, bg, enabled);
      break;
    case SS_GROUPBOX: PaintGroupBox(hwnd, hps, box, fg, bg, enabled); break;
    case SS_FGNDRECT: Fill(hps, box, fg); break;
    case SS_HALFTONERECT: Fill(hps, box, kDarkGray); break;
    case SS_BKGNDRECT: Fill(hps, box, bg); break;
    case SS_FGNDFRAME: Frame(hps, box, fg, fg); break;
    case SS_HALFTONEFRAME: Frame(hps, box, kDarkGray, kDarkGray); break;
    case SS_BKGNDFRAME: Frame(hps, box, bg, bg); break;
    default: Fill(hps, box, bg); break;  // icons and bitmaps: nothing of their own yet
  }
  WinEndPaint(hps);
  return 0;
}

MRESULT Create(HWND hwnd) {
  AttachWindowData(hwnd, new StaticData);
  return MRFROMLONG(FALSE);
}

MRESULT Destroy(HWND hwnd) {
  FreeWindowData<StaticData>(hwnd);
  return 0;
}

// A new text (WinSetWindowText) is stored by the default procedure and shown at once.
MRESULT SetWindowParams(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  MRESULT result = WinDefWindowProc(hwnd, WM_SETWINDOWPARAMS, mp1, mp2);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return result;
}

}  // namespace

MRESULT StaticWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  StaticData* d = DataOf(hwnd);
  switch (msg) {
    case WM_CREATE: return Create(hwnd);
    case WM_DESTROY: return Destroy(hwnd);
    case WM_PAINT: return Paint(hwnd);
    case WM_SETWINDOWPARAMS: return SetWindowParams(hwnd, mp1, mp2);
    case WM_PRESPARAMCHANGED:
    case WM_ENABLE: WinInvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_HITTEST: return MRFROMLONG(HT_TRANSPARENT);
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_STATIC);
    // TRUE when the typed character (mp1) is the text's mnemonic; dialogs then move the focus
    // to the control after this one.
    case WM_MATCHMNEMONIC:
      if (KindOf(hwnd) != SS_TEXT && KindOf(hwnd) != SS_GROUPBOX) return MRFROMLONG(FALSE);
      return MRFROMLONG(MatchesMnemonic(TextOf(hwnd), SHORT1FROMMP(mp1)));
    case SM_SETHANDLE:  // answers TRUE
      if (d) d->handle = LONGFROMMP(mp1);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    case SM_QUERYHANDLE: return MRFROMLONG(d ? d->handle : 0);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

KORVANE_CLASS_INSTALLER(InstallStaticClass) {
  RegisterStandardClass(WC_STATIC, StaticWindowProc, CS_HITTEST | CS_SIZEREDRAW, sizeof(void*));
}

}  // namespace korvane::pm
