// The table of the two panels, created once by the first settings load and released at
// shutdown.
#include <new>

#include "programstate/panel.h"

Panel* panels = nullptr;
std::atomic<HWND> sourceList = NULLHANDLE;

bool CreatePanelTable() {
  if (panels != nullptr) return true;
  // Value-initialised: every counter, flag and text starts at zero, every entry store empty.
  panels = new (std::nothrow) Panel[2]();
  return panels != nullptr;
}

void ReleasePanelTable() {
  if (panels == nullptr) return;
  delete[] panels;
  panels = nullptr;
}
