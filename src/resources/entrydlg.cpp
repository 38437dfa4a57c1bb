// The entry dialog (600), in dialog units: a prompt above one entry field, OK and Cancel.
#include "resources/windowids.h"
#include "resources/resources.h"

namespace {

using korvane::pm::DialogItem;
using korvane::pm::DialogTemplate;

constexpr ULONG kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

}  // namespace

const DialogTemplate& EntryDialogTemplate() {
  // The template holds no question of its own: the title is only the program's name and the prompt
  // is empty, so the text has to be set after loading. It must fit one line of 164 units, as the
  // prompt has no DT_WORDBREAK. OK is the default button.
  static const DialogTemplate dialog{
      IDD_ENTRY,
      "Korvane",
      FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
      0,
      0,
      0,
      180,
      66,
      "8.Helv",
      {
          DialogItem{WC_STATIC, "", IDC_ENTRY_PROMPT, WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER,
                     8, 52, 164, 8},
          DialogItem{WC_ENTRYFIELD, "", IDC_ENTRY_ANSWER,
                     WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_MARGIN | ES_AUTOSCROLL, 8, 40, 164, 8},
          DialogItem{WC_BUTTON, "OK", DID_OK, kButton | WS_GROUP | BS_DEFAULT, 30, 6, 50, 14},
          DialogItem{WC_BUTTON, "Cancel", DID_CANCEL, kButton, 100, 6, 50, 14},
      }};
  return dialog;
}
