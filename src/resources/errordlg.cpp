// The error dialog (200), in dialog units, top to bottom: the header, the first name, "to :"
// and the second name, the error text (two lines), and the answers.
#include "resources/windowids.h"
#include "resources/resources.h"

namespace {

using korvane::pm::DialogItem;
using korvane::pm::DialogTemplate;

// Vertical alignment is left to the items, since the error text needs DT_TOP with DT_WORDBREAK and
// the one-line names need DT_VCENTER.
constexpr ULONG kStatic = WS_VISIBLE | SS_TEXT | DT_LEFT;
constexpr ULONG kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

}  // namespace

const DialogTemplate& ErrorDialogTemplate() {
  // Y counts up, so the header at 83 is the top line and the buttons at 4 the bottom one. The
  // error text is 17 high, room for two lines of 8 units, which limits how long a text of the
  // message table may be. "All files" starts disabled and cannot be chosen until code enables it;
  // Retry is the default.
  static const DialogTemplate dialog{
      IDD_ERROR,
      "Korvane - Error!",
      FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
      0,
      0,
      0,
      293,
      96,
      "8.Helv",
      {
          DialogItem{WC_STATIC, "", IDC_ERROR_HEADER, kStatic | DT_VCENTER, 8, 83, 277, 8},
          DialogItem{WC_STATIC, "", IDC_ERROR_FIRSTNAME, kStatic | DT_VCENTER, 8, 68, 277, 8},
          DialogItem{WC_STATIC, "to :", IDC_ERROR_TO, kStatic | DT_VCENTER, 8, 59, 277, 8},
          DialogItem{WC_STATIC, "", IDC_ERROR_SECONDNAME, kStatic | DT_VCENTER, 8, 50, 277, 8},
          DialogItem{WC_STATIC, "", IDC_ERROR_TEXT, kStatic | DT_TOP | DT_WORDBREAK, 8, 25, 277,
                     17},
          DialogItem{WC_BUTTON, "Retry", IDC_ERROR_RETRY, kButton | WS_GROUP | BS_DEFAULT, 10, 4,
                     60, 14},
          DialogItem{WC_BUTTON, "All files", IDC_ERROR_ALLFILES, kButton | WS_DISABLED, 80, 4, 60,
                     14},
          DialogItem{WC_BUTTON, "Skip file", IDC_ERROR_SKIP, kButton, 150, 4, 60, 14},
          DialogItem{WC_BUTTON, "Cancel", IDC_ERROR_CANCEL, kButton, 220, 4, 60, 14},
      }};
  return dialog;
}
