// The attributes dialog (700), in dialog units: the file's name, the four attributes it can
// change, and the answers OK, Skip and Cancel.
#include "resources/resources.h"
#include "resources/windowids.h"

namespace {

using korvane::pm::DialogItem;
using korvane::pm::DialogTemplate;

constexpr ULONG kDialogId = IDD_ATTRIBUTES;

// The automatic style lets a box toggle itself when clicked, so no code has to flip its state.
constexpr ULONG kCheckBox = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr ULONG kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

}  // namespace

const DialogTemplate& AttributesDialogTemplate() {
  // Item order is also keyboard order. Archive opens the group of four boxes and OK opens the next
  // group, so the arrow keys stay within the boxes or within the buttons. The boxes run row by
  // row, in columns at 14 and 96. The buttons step by 58 and end at 174, which leaves 8 units on
  // either side of the width of 182.
  static const DialogTemplate dialog{
      kDialogId,
      "Korvane - Attributes",
      FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
      0,
      0,
      0,
      182,
      82,
      "8.Helv",
      {
          DialogItem{WC_STATIC, "", IDC_ATTR_NAME, WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER, 10,
                     56, 162, 8},
          DialogItem{WC_BUTTON, "Archive", IDC_ATTR_ARCHIVE, kCheckBox | WS_GROUP, 14, 38, 70, 10},
          DialogItem{WC_BUTTON, "System", IDC_ATTR_SYSTEM, kCheckBox, 96, 38, 70, 10},
          DialogItem{WC_BUTTON, "Read only", IDC_ATTR_READONLY, kCheckBox, 14, 25, 70, 10},
          DialogItem{WC_BUTTON, "Hidden", IDC_ATTR_HIDDEN, kCheckBox, 96, 25, 70, 10},
          DialogItem{WC_BUTTON, "OK", IDC_ATTR_OK, kButton | WS_GROUP | BS_DEFAULT, 8, 4, 50, 14},
          DialogItem{WC_BUTTON, "Skip", IDC_ATTR_SKIP, kButton, 66, 4, 50, 14},
          DialogItem{WC_BUTTON, "Cancel", IDC_ATTR_CANCEL, kButton, 124, 4, 50, 14},
      }};
  return dialog;
}
