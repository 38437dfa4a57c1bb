// The About box (dialog 1001), in dialog units.
#include "resources/windowids.h"
#include "resources/resources.h"

namespace {

using korvane::pm::DialogItem;
using korvane::pm::DialogTemplate;

// Holds no alignment because the uses differ: the captions block adds DT_TOP and DT_WORDBREAK for
// its four lines, while the one-line values add DT_VCENTER.
constexpr ULONG kStatic = WS_VISIBLE | SS_TEXT;

}  // namespace

const DialogTemplate& AboutDialogTemplate() {
  // Y counts up from the bottom edge. The captions form one block from 43 to 76, about 8 units a
  // line, so the values sit at 68, 60, 52 and 44 to line up with them, the version at the top. A
  // new caption line needs a matching value field and a new height.
  static const DialogTemplate dialog{
      IDD_ABOUT,
      "",
      FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
      0,  // created invisible; the dialog manager shows it
      71,
      119,
      250,
      85,
      nullptr,
      {
          DialogItem{WC_BUTTON, "Ok", IDC_ABOUT_OK,
                     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT, 65, 2, 120,
                     14},
          DialogItem{WC_STATIC, "Version:\nCopyright:\nRelease date:\nCompile time:",
                     IDC_ABOUT_CAPTIONS, kStatic | DT_LEFT | DT_TOP | DT_WORDBREAK, 11, 43, 60, 33},
          DialogItem{WC_STATIC, "", IDC_ABOUT_VERSION, kStatic | DT_LEFT | DT_VCENTER, 74, 68, 70,
                     8},
          DialogItem{WC_STATIC, "", IDC_ABOUT_AUTHORS, kStatic | DT_LEFT | DT_VCENTER, 74, 60, 165,
                     8},
          DialogItem{WC_STATIC, "", IDC_ABOUT_DATE, kStatic | DT_LEFT | DT_VCENTER, 74, 52, 70, 8},
          DialogItem{WC_STATIC, "", IDC_ABOUT_TIME, kStatic | DT_LEFT | DT_VCENTER, 74, 44, 70, 8},
      }};
  return dialog;
}
