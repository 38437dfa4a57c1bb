#include "resources/resources.h"

const korvane::pm::MenuTemplate& MainMenuTemplate();
const korvane::pm::DialogTemplate& AboutDialogTemplate();

void RegisterProgramResources() {
  korvane::pm::RegisterMenuTemplate(&MainMenuTemplate());
  korvane::pm::RegisterDialogTemplate(&AboutDialogTemplate());
  korvane::pm::RegisterString(IDS_NODIRECTORY, "<no directory read>");
  korvane::pm::RegisterString(IDS_OBJECTCLASS, "Object Class");
}
