// Writing to the information line above the panels. Alone in its file, so that tests can put
// a setter of their own in its place.
#include "programstate/globals.h"

void SetInfoLine(PCSZ text) { WinSetWindowText(infoLine, text); }
