// The table of the two panels, created once by the first settings load and released at
// shutdown.
#include <cstdlib>

#include "panels/panel.h"

Panel* panels = nullptr;

bool CreatePanelTable() {
  if (panels != nullptr) return true;
  panels = static_cast<Panel*>(std::calloc(2, sizeof(Panel)));
  return panels != nullptr;
}

void ReleasePanelTable() {
  if (panels == nullptr) return;
  for (int side = 0; side < 2; ++side) std::free(panels[side].entries);
  std::free(panels);
  panels = nullptr;
}
