// The archive-name dialog (500), in dialog units: the name, then one button per archiver in
// the order of the archiver table and Cancel.
#include "resources/resources.h"

namespace {

using korvane::pm::DialogItem;
using korvane::pm::DialogTemplate;

constexpr ULONG kDialogId = 500;

constexpr ULONG kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

}  // namespace

const DialogTemplate& ArchiveNameDialogTemplate() {
  static const DialogTemplate dialog{
      kDialogId,
      "Korvane - Archive",
      FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
      0,
      0,
      0,
      232,
      56,
      "8.Helv",
      {
          DialogItem{WC_STATIC, "Name of the archive:", 107,
                     WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER, 8, 40, 216, 8},
          DialogItem{WC_ENTRYFIELD, "", 101,
                     WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_MARGIN | ES_AUTOSCROLL, 8, 28, 216, 8},
          DialogItem{WC_BUTTON, "Zip", 1, kButton | WS_GROUP | BS_DEFAULT, 6, 6, 33, 14},
          DialogItem{WC_BUTTON, "Arj", 104, kButton, 43, 6, 33, 14},
          DialogItem{WC_BUTTON, "Lha", 103, kButton, 80, 6, 33, 14},
          DialogItem{WC_BUTTON, "Zoo", 105, kButton, 117, 6, 33, 14},
          DialogItem{WC_BUTTON, "Arc", 106, kButton, 154, 6, 33, 14},
          DialogItem{WC_BUTTON, "Cancel", 2, kButton, 191, 6, 35, 14},
      }};
  return dialog;
}
