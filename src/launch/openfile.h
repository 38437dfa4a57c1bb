// Opening a file by its extension: programs and command files are started, archives listed,
// and other files handed to the user function whose extension list names their extension.
#pragma once

#include "pm/pm.h"

// Opens file name (relative to the current directory, which is the panel's) of the panel of
// list listId. 0 done or handed on, 1 no extension, 2 an extension without a use.
int OpenFile(ULONG listId, PCSZ name);
