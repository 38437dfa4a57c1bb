// The directory-name dialog (900), in dialog units: a label, the name, OK and Cancel.
#include "resources/resources.h"

namespace {

using korvane::pm::DialogItem;
using korvane::pm::DialogTemplate;

// This template gives its ids as plain numbers, here and in the items below (906, 904, 1, 2), so
// whoever changes one must also change the code that uses the same number.
constexpr ULONG kDialogId = 900;

constexpr ULONG kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

}  // namespace

const DialogTemplate& DirectoryNameDialogTemplate() {
  // The entry field and OK each start a group, which keeps the arrow keys of the two buttons
  // between themselves. The buttons leave 30 units at either side.
  static const DialogTemplate dialog{
      kDialogId,
      "Korvane - MakeDir",
      FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
      0,
      0,
      0,
      180,
      56,
      "8.Helv",
      {
          DialogItem{WC_STATIC, "Enter directory name:", 906,
                     WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER, 8, 40, 164, 8},
          DialogItem{WC_ENTRYFIELD, "", 904,
                     WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_MARGIN | ES_AUTOSCROLL, 8, 28, 164, 8},
          DialogItem{WC_BUTTON, "OK", 1, kButton | WS_GROUP | BS_DEFAULT, 30, 6, 50, 14},
          DialogItem{WC_BUTTON, "Cancel", 2, kButton, 100, 6, 50, 14},
      }};
  return dialog;
}
