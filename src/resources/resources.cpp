/*
 * Gathers the menu, dialogs, messages and strings and registers them with the window layer under
 * their ids. Each builder returns a reference to a static object that it fills on its first call,
 * and the address of that object is what gets registered. The messages and settings dialogs
 * register themselves through functions of their own.
 */
#include "resources/resources.h"

// These functions are declared here and not in a header, so a builder renamed in its own file is
// noticed only when linking.
const korvane::pm::MenuTemplate& MainMenuTemplate();
const korvane::pm::DialogTemplate& AboutDialogTemplate();
const korvane::pm::DialogTemplate& ErrorDialogTemplate();
const korvane::pm::DialogTemplate& ProgressDialogTemplate();
const korvane::pm::DialogTemplate& ArchiveNameDialogTemplate();
const korvane::pm::DialogTemplate& EntryDialogTemplate();
const korvane::pm::DialogTemplate& DirectoryNameDialogTemplate();
const korvane::pm::DialogTemplate& NameDialogTemplate();
const korvane::pm::DialogTemplate& AttributesDialogTemplate();
void RegisterMessageTable();
const korvane::pm::DialogTemplate& ExecuteDialogTemplate();
void RegisterSettingsTemplates();

void RegisterProgramResources() {
  korvane::pm::RegisterMenuTemplate(&MainMenuTemplate());
  korvane::pm::RegisterDialogTemplate(&AboutDialogTemplate());
  korvane::pm::RegisterDialogTemplate(&ErrorDialogTemplate());
  korvane::pm::RegisterDialogTemplate(&ProgressDialogTemplate());
  korvane::pm::RegisterDialogTemplate(&ArchiveNameDialogTemplate());
  korvane::pm::RegisterDialogTemplate(&EntryDialogTemplate());
  korvane::pm::RegisterDialogTemplate(&DirectoryNameDialogTemplate());
  korvane::pm::RegisterDialogTemplate(&NameDialogTemplate());
  korvane::pm::RegisterDialogTemplate(&AttributesDialogTemplate());
  RegisterMessageTable();
  korvane::pm::RegisterDialogTemplate(&ExecuteDialogTemplate());
  RegisterSettingsTemplates();
  korvane::pm::RegisterString(IDS_NODIRECTORY, "<no directory read>");
  korvane::pm::RegisterString(IDS_OBJECTCLASS, "Object Class");
}
