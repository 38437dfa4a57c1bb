// The execute dialog (dialog 400), in dialog units: the program and its arguments on top, the
// session kinds on the left, the options on the right, Execute and Cancel at the bottom.
#include "resources/resources.h"

namespace {

using korvane::pm::DialogItem;
using korvane::pm::DialogTemplate;

constexpr ULONG kStop = WS_VISIBLE | WS_TABSTOP;
constexpr ULONG kGroupStop = WS_VISIBLE | WS_TABSTOP | WS_GROUP;
constexpr ULONG kLabel = WS_VISIBLE | WS_GROUP | SS_TEXT | DT_LEFT | DT_VCENTER;

}  // namespace

const DialogTemplate& ExecuteDialogTemplate() {
  static const DialogTemplate dialog{
      400,
      "Execute program",
      FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
      0,  // created invisible; the dialog manager shows it
      40,
      60,
      240,
      112,
      nullptr,
      {
          DialogItem{WC_STATIC, "File:", 410, kLabel, 10, 92, 24, 8},
          DialogItem{WC_ENTRYFIELD, "", 401, kGroupStop | ES_MARGIN | ES_AUTOSCROLL, 38, 92, 190,
                     8},
          DialogItem{WC_STATIC, "Args:", 411, kLabel, 10, 78, 24, 8},
          DialogItem{WC_ENTRYFIELD, "", 402, kGroupStop | ES_MARGIN | ES_AUTOSCROLL, 38, 78, 142,
                     8},
          DialogItem{WC_BUTTON, "Browse", 403, kGroupStop | BS_PUSHBUTTON, 186, 75, 44, 14},
          DialogItem{WC_BUTTON, "OS/2 FullScreen", 404, kGroupStop | BS_AUTORADIOBUTTON, 10, 55,
                     100, 10},
          DialogItem{WC_BUTTON, "OS/2 Window", 405, WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 45, 100,
                     10},
          DialogItem{WC_BUTTON, "DOS FullScreen", 406, WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 35, 100,
                     10},
          DialogItem{WC_BUTTON, "DOS Window", 407, WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 25, 100,
                     10},
          DialogItem{WC_BUTTON, "Child Application", 408, kGroupStop | BS_AUTOCHECKBOX, 126, 50,
                     104, 10},
          DialogItem{WC_BUTTON, "To front", 409, kGroupStop | BS_AUTOCHECKBOX, 126, 36, 104, 10},
          DialogItem{WC_BUTTON, "Execute", 1, kGroupStop | BS_PUSHBUTTON | BS_DEFAULT, 10, 4, 60,
                     14},
          DialogItem{WC_BUTTON, "Cancel", 2, kStop | BS_PUSHBUTTON, 76, 4, 60, 14},
      }};
  return dialog;
}
