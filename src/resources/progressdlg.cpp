// The progress dialog (300), in dialog units: the operation and the counter in the upper box,
// the current file in the lower box, the percentage bar and Cancel under them. It has no
// title bar; the main thread loads it modeless.
#include "resources/windowids.h"
#include "resources/resources.h"

namespace {

using korvane::pm::DialogItem;
using korvane::pm::DialogTemplate;

constexpr ULONG kStatic = WS_VISIBLE | SS_TEXT | DT_VCENTER;

// A hundred increments, positions 0 to 99, on the second scale.
SLDCDATA barData{sizeof(SLDCDATA), 0, 0, 100, 0};

}  // namespace

const DialogTemplate& ProgressDialogTemplate() {
  static const DialogTemplate dialog{
      IDD_PROGRESS,
      nullptr,
      FCF_DLGBORDER,
      WS_VISIBLE,  // modeless: shown as soon as it is loaded
      0,
      0,
      220,
      68,
      "8.Helv",
      {
          DialogItem{WC_STATIC, "Copying", IDC_PROGRESS_TITLE, kStatic | DT_LEFT, 12, 55, 98, 8},
          DialogItem{WC_STATIC, "", IDC_PROGRESS_COUNTER, kStatic | DT_RIGHT, 110, 55, 98, 8},
          DialogItem{WC_STATIC, "", IDC_PROGRESS_FILE, kStatic | DT_LEFT, 12, 41, 196, 8},
          DialogItem{WC_SLIDER, "", IDC_PROGRESS_BAR,
                     WS_VISIBLE | SLS_HORIZONTAL | SLS_READONLY | SLS_OWNERDRAW | SLS_RIBBONSTRIP |
                         SLS_SNAPTOINCREMENT | SLS_PRIMARYSCALE2,
                     8, 17, 204, 22, nullptr, CLR_DEFAULT, CLR_DEFAULT, &barData},
          DialogItem{WC_BUTTON, "Cancel", IDC_PROGRESS_CANCEL,
                     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 85, 3, 50, 12},
      }};
  return dialog;
}
