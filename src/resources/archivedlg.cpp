// The archive-name dialog (500), in dialog units: the name, then one button per archiver in
// the order of the archiver table and Cancel.
#include "resources/windowids.h"
#include "resources/resources.h"

namespace {

using korvane::pm::DialogItem;
using korvane::pm::DialogTemplate;

// WS_GROUP is left out on purpose: only Zip adds it, so the arrow keys move through all six
// buttons as one group.
constexpr ULONG kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

}  // namespace

const DialogTemplate& ArchiveNameDialogTemplate() {
  // Each archiver button is 33 wide and starts 37 after the one before (6, 43, 80, 117, 154).
  // Cancel ends at 191 + 35 = 226, 6 short of the width of 232, so one more archiver also needs a
  // wider dialog. Zip carries BS_DEFAULT, so Enter presses it unless another button has the focus.
  static const DialogTemplate dialog{
      IDD_ARCHIVENAME,
      "Korvane - Archive",
      FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
      0,
      0,
      0,
      232,
      56,
      "8.Helv",
      {
          DialogItem{WC_STATIC, "Name of the archive:", IDC_ARCHIVE_LABEL,
                     WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER, 8, 40, 216, 8},
          DialogItem{WC_ENTRYFIELD, "", IDC_ARCHIVE_NAME,
                     WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_MARGIN | ES_AUTOSCROLL, 8, 28, 216, 8},
          DialogItem{WC_BUTTON, "Zip", IDC_ARCHIVE_ZIP, kButton | WS_GROUP | BS_DEFAULT, 6, 6, 33,
                     14},
          DialogItem{WC_BUTTON, "Arj", IDC_ARCHIVE_ARJ, kButton, 43, 6, 33, 14},
          DialogItem{WC_BUTTON, "Lha", IDC_ARCHIVE_LHA, kButton, 80, 6, 33, 14},
          DialogItem{WC_BUTTON, "Zoo", IDC_ARCHIVE_ZOO, kButton, 117, 6, 33, 14},
          DialogItem{WC_BUTTON, "Arc", IDC_ARCHIVE_ARC, kButton, 154, 6, 33, 14},
          DialogItem{WC_BUTTON, "Cancel", IDC_ARCHIVE_CANCEL, kButton, 191, 6, 35, 14},
      }};
  return dialog;
}
