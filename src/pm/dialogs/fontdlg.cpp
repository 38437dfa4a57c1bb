// The standard font dialog: a list of families, a list of sizes and a preview drawn with the
// chosen font and colours. The families are the window system's own names and those that
// fontconfig knows.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "pm/dialogs/dialog.h"
#include "pm/pmctl.h"
#include "pm/pmgpi.h"

namespace korvane::pm::dlg {
namespace {

// Runs a modal dialog for choosing a font family and a point size and writes the choice into the
// caller's FONTDLG. WinFontDlg prepares a FontDialogState first, making sure that the starting
// family and size occur in its two vectors, and OnInit then copies the vectors into the list boxes
// row by row. From then on the list selections hold the current choice: ShowPreview and OnOk read
// them back through ChosenFamily and ChosenSize. Reset selects the starting values again, and only
// OnOk reports DID_OK.
constexpr ULONG kTabGroup = WS_VISIBLE | WS_TABSTOP | WS_GROUP;

// In dialog units: 240 by 160 becomes 360 by 320 pixels in the normal layout. The Reset button is
// always created, and OnInit hides it unless the caller asked for it.
const DialogTemplate kFontDialog = {
    DID_FONT_DIALOG,
    "Font",
    FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
    0,
    0,
    0,
    240,
    160,
    "10.Helv",
    {
        {WC_STATIC, "~Name:", DID_NAME_TXT, WS_VISIBLE | WS_GROUP | SS_TEXT | DT_MNEMONIC, 8, 146,
         100, 8},
        {WC_LISTBOX, "", DID_NAME, kTabGroup, 8, 76, 160, 68},
        {WC_STATIC, "~Size:", DID_SIZE_TXT, WS_VISIBLE | WS_GROUP | SS_TEXT | DT_MNEMONIC, 176, 146,
         50, 8},
        {WC_LISTBOX, "", DID_SIZE, kTabGroup, 176, 76, 56, 68},
        {WC_STATIC, "Sample", DID_SAMPLE_TXT, WS_VISIBLE | SS_TEXT, 8, 64, 100, 8},
        {WC_STATIC, "", DID_SAMPLE, WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER, 8, 26, 224, 36},
        {WC_BUTTON, "OK", DID_OK, kTabGroup | BS_PUSHBUTTON | BS_DEFAULT, 8, 6, 56, 14},
        {WC_BUTTON, "Cancel", DID_CANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 70, 6, 56, 14},
        {WC_BUTTON, "~Reset", DID_RESET_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 132, 6, 56,
         14},
    }};

constexpr PCSZ kDefaultSizes = "8 10 12 14 18 24";
constexpr PCSZ kDefaultPreview = "abcdABCD";

// The installed families, read once: fontconfig's list does not change while we run.
const std::vector<std::string>& InstalledFamilies() {
  // call_once makes the first caller fill the list while others wait; afterwards it is only read.
  // The reference returned is to the shared list, so WinFontDlg takes a copy before adding to it.
  static std::once_flag once;
  static std::vector<std::string> families;
  std::call_once(once, [] {
    // The system's own names come first and stay in the list even when fontconfig cannot be
    // started.
    families = {"Helv", "System VIO"};
    if (!FcInit()) return;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
    // An empty pattern matches every font. A family with several faces may be reported several
    // times, hence the removal of duplicates below.
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    std::vector<std::string> found;
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
      FcChar8* family = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch &&
          family != nullptr) {
        // The string belongs to the font set, so it is copied before the set is destroyed.
        std::string name = reinterpret_cast<const char*>(family);
        if (name.size() < 32) found.push_back(name);  // a face name holds 31 characters
      }
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
      return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (const std::string& name : found) {
      if (std::find(families.begin(), families.end(), name) == families.end())
        families.push_back(name);
    }
  });
  return families;
}

// Row n of a list box stands for element n of families or sizes, so neither vector may change once
// OnInit has filled the lists. startFamily and startSize serve Reset and also stand in when a list
// has no selection.
struct FontDialogState {
  PFONTDLG request = nullptr;
  HWND owner = NULLHANDLE;
  std::vector<std::string> families;
  std::vector<LONG> sizes;
  std::string startFamily;
  LONG startSize = 10;
};

// Reads numbers up to the first word that is not one: "8 10 x 12" gives 8 and 10. Values outside 1
// to 999 and repeats are dropped, and the caller's order is kept.
std::vector<LONG> ParseSizes(PCSZ list) {
  std::vector<LONG> sizes;
  std::istringstream in(list ? list : kDefaultSizes);
  long size = 0;
  while (in >> size) {
    if (size > 0 && size < 1000 && std::find(sizes.begin(), sizes.end(), size) == sizes.end())
      sizes.push_back(size);
  }
  // A list without a usable number gets the same sizes as kDefaultSizes, so the result is never
  // empty.
  if (sizes.empty()) sizes = {8, 10, 12, 14, 18, 24};
  return sizes;
}

LONG Selection(HWND dialog, ULONG id) {
  // The cast to SHORT turns the 16-bit "none" reply 0xFFFF into -1, which the range checks of the
  // callers then catch.
  return static_cast<SHORT>(SHORT1FROMMR(
      WinSendDlgItemMsg(dialog, id, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
}

std::string ChosenFamily(HWND dialog, const FontDialogState& state) {
  LONG row = Selection(dialog, DID_NAME);
  return row >= 0 && row < static_cast<LONG>(state.families.size())
             ? state.families[static_cast<size_t>(row)]
             : state.startFamily;
}

LONG ChosenSize(HWND dialog, const FontDialogState& state) {
  LONG row = Selection(dialog, DID_SIZE);
  return row >= 0 && row < static_cast<LONG>(state.sizes.size())
             ? state.sizes[static_cast<size_t>(row)]
             : state.startSize;
}

// The preview takes the chosen font as its own presentation parameter, so the static draws it.
void ShowPreview(HWND dialog, const FontDialogState& state) {
  HWND sample = WinWindowFromID(dialog, DID_SAMPLE);
  // Builds the "size.family" form, for example "12.Helv". The length passed below is one more than
  // the text, to include the terminating null.
  std::string font = std::to_string(ChosenSize(dialog, state)) + "." + ChosenFamily(dialog, state);
  WinSetPresParam(sample, PP_FONTNAMESIZE, static_cast<ULONG>(font.size() + 1),
                  const_cast<char*>(font.c_str()));
}

void Choose(HWND dialog, const FontDialogState& state, const std::string& family, LONG size) {
  auto f = std::find(state.families.begin(), state.families.end(), family);
  if (f != state.families.end()) {
    SHORT row = static_cast<SHORT>(f - state.families.begin());
    WinSendDlgItemMsg(dialog, DID_NAME, LM_SELECTITEM, MPFROMSHORT(row), MPFROMSHORT(TRUE));
    // Scrolls so that two rows show above the chosen one where possible: row 7 puts row 5 on top,
    // row 1 gives max(0, -1), the first row.
    WinSendDlgItemMsg(dialog, DID_NAME, LM_SETTOPINDEX, MPFROMSHORT(std::max<SHORT>(0, row - 2)),
                      MPVOID);
  }
  auto s = std::find(state.sizes.begin(), state.sizes.end(), size);
  if (s != state.sizes.end()) {
    WinSendDlgItemMsg(dialog, DID_SIZE, LM_SELECTITEM, MPFROMSHORT(s - state.sizes.begin()),
                      MPFROMSHORT(TRUE));
  }
  // Called directly, so the preview is right whether or not the selections above sent a
  // notification. It has to come last because it reads the selections back.
  ShowPreview(dialog, state);
}

void SetColour(HWND hwnd, ULONG id, LONG colour) {
  WinSetPresParam(hwnd, id, sizeof colour, &colour);
}

MRESULT OnInit(HWND dialog, FontDialogState* state) {
  // Stored first, so that a WM_CONTROL raised while the lists are being set up already finds the
  // state.
  WinSetWindowPtr(dialog, QWL_USER, state);
  PFONTDLG request = state->request;
  for (const std::string& family : state->families) {
    WinSendDlgItemMsg(dialog, DID_NAME, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                      MPFROMP(family.c_str()));
  }
  for (LONG size : state->sizes) {
    std::string text = std::to_string(size);
    WinSendDlgItemMsg(dialog, DID_SIZE, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text.c_str()));
  }
  HWND sample = WinWindowFromID(dialog, DID_SAMPLE);
  WinSetWindowText(sample, request->pszPreview ? request->pszPreview : kDefaultPreview);
  // A colour of 0 in both means the caller left them alone: black on the dialog's grey.
  LONG fore = request->clrFore, back = request->clrBack;
  if (fore == 0 && back == 0) {
    fore = CLR_BLACK;
    back = CLR_PALEGRAY;
  }
  SetColour(sample, PP_FOREGROUNDCOLORINDEX, fore);
  SetColour(sample, PP_BACKGROUNDCOLORINDEX, back);
  if (!(request->fl & FNTS_RESETBUTTON))
    WinShowWindow(WinWindowFromID(dialog, DID_RESET_BUTTON), FALSE);
  // Needs the filled lists, since it selects by row number. WinFontDlg has put both starting
  // values into the vectors, so both are found.
  Choose(dialog, *state, state->startFamily, state->startSize);
  if (request->fl & FNTS_CENTER) CentreOverWindow(dialog, state->owner);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, DID_NAME));
  return MRFROMSHORT(TRUE);
}

void OnOk(HWND dialog, FontDialogState& state) {
  PFONTDLG request = state.request;
  std::string family = ChosenFamily(dialog, state);
  LONG size = ChosenSize(dialog, state);
  if (request->pszFamilyname != nullptr) {
    // A buffer length of 0 is taken as 32, a face name of 31 characters and its null. Longer names
    // are cut to the room given.
    size_t room = request->usFamilyBufLen ? request->usFamilyBufLen : 32;
    std::snprintf(request->pszFamilyname, room, "%s", family.c_str());
  }
  std::snprintf(request->fAttrs.szFacename, sizeof request->fAttrs.szFacename, "%s",
                family.c_str());
  request->fAttrs.usRecordLength = sizeof request->fAttrs;
  // The size goes out in two forms: for 12 points fxPointSize is the fixed-point 12.0 and
  // sNominalPointSize is 120, in tenths of a point.
  request->fxPointSize = MAKEFIXED(size, 0);
  request->sNominalPointSize = static_cast<SHORT>(size * 10);
  request->lReturn = DID_OK;
  WinDismissDlg(dialog, DID_OK);
}

MRESULT FontDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) return OnInit(dialog, static_cast<FontDialogState*>(PVOIDFROMMP(mp2)));
  auto* state = static_cast<FontDialogState*>(WinQueryWindowPtr(dialog, QWL_USER));
  if (state == nullptr) return WinDefDlgProc(dialog, msg, mp1, mp2);
  switch (msg) {
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case DID_OK: OnOk(dialog, *state); break;
        case DID_CANCEL:
          state->request->lReturn = DID_CANCEL;
          WinDismissDlg(dialog, DID_CANCEL);
          break;
        // Only the selections and the preview go back; the dialog stays open and the request is
        // untouched.
        case DID_RESET_BUTTON: Choose(dialog, *state, state->startFamily, state->startSize); break;
        default: break;
      }
      return 0;
    case WM_CONTROL:
      if ((SHORT1FROMMP(mp1) == DID_NAME || SHORT1FROMMP(mp1) == DID_SIZE) &&
          SHORT2FROMMP(mp1) == LN_SELECT) {
        ShowPreview(dialog, *state);
      } else if ((SHORT1FROMMP(mp1) == DID_NAME || SHORT1FROMMP(mp1) == DID_SIZE) &&
                 SHORT2FROMMP(mp1) == LN_ENTER) {
        // LN_ENTER on either list accepts the current choice of both, just like the OK button.
        OnOk(dialog, *state);
      }
      return 0;
    default: return WinDefDlgProc(dialog, msg, mp1, mp2);
  }
}

}  // namespace
}  // namespace korvane::pm::dlg

using namespace korvane::pm;

HWND WinFontDlg(HWND parent, HWND owner, PFONTDLG fontDlg) {
  if (fontDlg == nullptr) return NULLHANDLE;
  // Preset so that only OnOk can turn the result into DID_OK.
  fontDlg->lReturn = DID_CANCEL;
  dlg::FontDialogState state;
  state.request = fontDlg;
  state.owner = owner;
  state.families = dlg::InstalledFamilies();
  state.sizes = dlg::ParseSizes(fontDlg->pszPtSizeList);
  // A null or empty name starts with "Helv", which InstalledFamilies always lists.
  state.startFamily =
      fontDlg->pszFamilyname && *fontDlg->pszFamilyname ? fontDlg->pszFamilyname : "Helv";
  if (std::find(state.families.begin(), state.families.end(), state.startFamily) ==
      state.families.end()) {
    state.families.insert(state.families.begin(), state.startFamily);  // keep what the caller had
  }
  // Only whole points count: 10.5 starts as 10, and anything below 1 becomes 10.
  LONG size = FIXEDINT(fontDlg->fxPointSize);
  state.startSize = size > 0 ? size : 10;
  if (std::find(state.sizes.begin(), state.sizes.end(), state.startSize) == state.sizes.end()) {
    // A starting size not in the list is added and the list sorted: 11 with the default sizes
    // gives 8, 11 between 10 and 12, and so on. Otherwise the caller's order stays.
    state.sizes.push_back(state.startSize);
    std::sort(state.sizes.begin(), state.sizes.end());
  }
  dlg::PixelDialog dialog = dlg::ConvertTemplate(dlg::kFontDialog);
  if (fontDlg->pszTitle) dialog.title = fontDlg->pszTitle;
  HWND hwnd = dlg::CreateDialogWindow(parent ? parent : HWND_DESKTOP, owner, dlg::FontDialogProc,
                                      dialog, &state);
  if (hwnd == NULLHANDLE) return NULLHANDLE;
  // Returns once the dialog is dismissed. The state on this stack frame must outlive the window,
  // which is therefore destroyed here before the return.
  WinProcessDlg(hwnd);
  WinDestroyWindow(hwnd);
  return hwnd;
}
