// WC_SPINBUTTON: a field with up and down arrows over an array of texts (SPBM_SETARRAY, the
// texts are copied) or a range of numbers (SPBM_SETLIMITS).
//
// An arrow, pressed with the mouse (repeating while held) or as the Up or Down key, tells the
// owner WM_CONTROL (id, SPBN_UPARROW or SPBN_DOWNARROW), then moves the value by one, wrapping
// around at either end, and tells SPBN_CHANGE; the release of the mouse gives SPBN_ENDSPIN.
// mp2 of these notifications is the spin button. SPBM_SPINUP and SPBM_SPINDOWN move the value
// the same way and tell SPBN_CHANGE only; values set otherwise by message notify nothing.
//
// SPBM_QUERYVALUE: mp1 the storage, mp2 MPFROM2SHORT(size, SPBQ_*). With size 0 the storage is
// a LONG and gets the value: the index for an array, the number for a range. With a size the
// storage gets the value's text (at most size - 1 bytes and the NUL). Unless SPBQ_DONOTUPDATE,
// a text typed into an editable spin button first becomes the value when it is one (an array's
// text, case ignored, or a number in range). Answers TRUE, FALSE when the typed text is no value.
//
// The field is a child entry field (read-only with SPBS_READONLY; digits and '-' only with
// SPBS_NUMERICONLY). The arrows show unless the
// spin button has been made another's servant with SPBM_SETMASTER (a master's arrows move only
// itself).
#pragma once

#include "pm/pmdef.h"

namespace korvane::pm {

MRESULT SpinButtonWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace korvane::pm
