// The error dialog (200), in dialog units, top to bottom: the header, the first name, "to :"
// and the second name, the error text (two lines), and the answers.
#include "resources/resources.h"

namespace {

using korvane::pm::DialogItem;
using korvane::pm::DialogTemplate;

constexpr ULONG kDialogId = 200;

constexpr ULONG kStatic = WS_VISIBLE | SS_TEXT | DT_LEFT;
constexpr ULONG kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

}  // namespace

const DialogTemplate& ErrorDialogTemplate() {
  static const DialogTemplate dialog{
      kDialogId,
      "Korvane - Error!",
      FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
      0,
      0,
      0,
      293,
      96,
      "8.Helv",
      {
          DialogItem{WC_STATIC, "", 101, kStatic | DT_VCENTER, 8, 83, 277, 8},
          DialogItem{WC_STATIC, "", 102, kStatic | DT_VCENTER, 8, 68, 277, 8},
          DialogItem{WC_STATIC, "to :", 103, kStatic | DT_VCENTER, 8, 59, 277, 8},
          DialogItem{WC_STATIC, "", 104, kStatic | DT_VCENTER, 8, 50, 277, 8},
          DialogItem{WC_STATIC, "", 105, kStatic | DT_TOP | DT_WORDBREAK, 8, 25, 277, 17},
          DialogItem{WC_BUTTON, "Retry", 1, kButton | WS_GROUP | BS_DEFAULT, 10, 4, 60, 14},
          DialogItem{WC_BUTTON, "All files", 106, kButton | WS_DISABLED, 80, 4, 60, 14},
          DialogItem{WC_BUTTON, "Skip file", 107, kButton, 150, 4, 60, 14},
          DialogItem{WC_BUTTON, "Cancel", 2, kButton, 220, 4, 60, 14},
      }};
  return dialog;
}
