// The name dialog (800), in dialog units: what is done to which name, the new name, and the
// answers OK, Skip and Cancel. Its callers relabel 806 and 807 for copying, cloning, moving
// and relabelling; the template's own labels are those of renaming.
#include "resources/resources.h"
#include "resources/windowids.h"

namespace {

using korvane::pm::DialogItem;
using korvane::pm::DialogTemplate;

constexpr ULONG kDialogId = IDD_NAME;

constexpr ULONG kStatic = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER;
constexpr ULONG kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

}  // namespace

const DialogTemplate& NameDialogTemplate() {
  static const DialogTemplate dialog{
      kDialogId,
      "Korvane",
      FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
      0,
      0,
      0,
      248,
      96,
      "8.Helv",
      {
          DialogItem{WC_STATIC, "Rename:", IDC_NAME_WHAT, kStatic, 8, 82, 232, 8},
          DialogItem{WC_STATIC, "", IDC_NAME_OLD, kStatic, 8, 72, 232, 8},
          DialogItem{WC_STATIC, "To:", IDC_NAME_TO, kStatic, 8, 60, 232, 8},
          DialogItem{WC_ENTRYFIELD, "", IDC_NAME_NEW,
                     WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_MARGIN | ES_AUTOSCROLL, 8, 50, 232, 8},
          DialogItem{WC_BUTTON, "OK", IDC_NAME_OK, kButton | WS_GROUP | BS_DEFAULT, 20, 8, 60, 14},
          DialogItem{WC_BUTTON, "Skip", IDC_NAME_SKIP, kButton, 94, 8, 60, 14},
          DialogItem{WC_BUTTON, "Cancel", IDC_NAME_CANCEL, kButton, 168, 8, 60, 14},
      }};
  return dialog;
}
