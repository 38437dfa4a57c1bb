// The execute dialog (dialog 400), in dialog units: the program and its arguments on top, the
// session kinds on the left, the options on the right, Execute and Cancel at the bottom.
#include "resources/windowids.h"
#include "resources/resources.h"

namespace {

using korvane::pm::DialogItem;
using korvane::pm::DialogTemplate;

// Tab stop without a group start: Cancel uses it to stay in the group that Execute opens.
constexpr ULONG kStop = WS_VISIBLE | WS_TABSTOP;
constexpr ULONG kGroupStop = WS_VISIBLE | WS_TABSTOP | WS_GROUP;
// A label starts a group too, so that it closes the group of the control before it.
constexpr ULONG kLabel = WS_VISIBLE | WS_GROUP | SS_TEXT | DT_LEFT | DT_VCENTER;

}  // namespace

const DialogTemplate& ExecuteDialogTemplate() {
  // The four session kinds must stay together in the list. The first has WS_GROUP and WS_TABSTOP,
  // the other three neither, so Tab enters the set once, the arrow keys move inside it, and
  // checking one clears the others. The group ends at Child Application, whose own WS_GROUP keeps
  // it out; an item put between them without WS_GROUP would join the radio group. Browse is
  // centred on the argument field: 75 + 7 and 78 + 4 both give 82.
  static const DialogTemplate dialog{
      IDD_EXECUTE,
      "Execute program",
      FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
      0,  // created invisible; the dialog manager shows it
      40,
      60,
      240,
      112,
      nullptr,
      {
          DialogItem{WC_STATIC, "File:", IDC_EXEC_FILELABEL, kLabel, 10, 92, 24, 8},
          DialogItem{WC_ENTRYFIELD, "", IDC_EXEC_FILE, kGroupStop | ES_MARGIN | ES_AUTOSCROLL, 38,
                     92, 190, 8},
          DialogItem{WC_STATIC, "Args:", IDC_EXEC_ARGSLABEL, kLabel, 10, 78, 24, 8},
          DialogItem{WC_ENTRYFIELD, "", IDC_EXEC_ARGS, kGroupStop | ES_MARGIN | ES_AUTOSCROLL, 38,
                     78, 142, 8},
          DialogItem{WC_BUTTON, "Browse", IDC_EXEC_BROWSE, kGroupStop | BS_PUSHBUTTON, 186, 75, 44,
                     14},
          DialogItem{WC_BUTTON, "OS/2 FullScreen", IDC_EXEC_OS2FULL,
                     kGroupStop | BS_AUTORADIOBUTTON, 10, 55, 100, 10},
          DialogItem{WC_BUTTON, "OS/2 Window", IDC_EXEC_OS2WINDOW, WS_VISIBLE | BS_AUTORADIOBUTTON,
                     10, 45, 100, 10},
          DialogItem{WC_BUTTON, "DOS FullScreen", IDC_EXEC_DOSFULL, WS_VISIBLE | BS_AUTORADIOBUTTON,
                     10, 35, 100, 10},
          DialogItem{WC_BUTTON, "DOS Window", IDC_EXEC_DOSWINDOW, WS_VISIBLE | BS_AUTORADIOBUTTON,
                     10, 25, 100, 10},
          DialogItem{WC_BUTTON, "Child Application", IDC_EXEC_CHILD, kGroupStop | BS_AUTOCHECKBOX,
                     126, 50, 104, 10},
          DialogItem{WC_BUTTON, "To front", IDC_EXEC_TOFRONT, kGroupStop | BS_AUTOCHECKBOX, 126, 36,
                     104, 10},
          DialogItem{WC_BUTTON, "Execute", IDC_EXEC_OK, kGroupStop | BS_PUSHBUTTON | BS_DEFAULT, 10,
                     4, 60, 14},
          DialogItem{WC_BUTTON, "Cancel", IDC_EXEC_CANCEL, kStop | BS_PUSHBUTTON, 76, 4, 60, 14},
      }};
  return dialog;
}
