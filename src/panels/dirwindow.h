// The DirWindow control: the scrollable list of one-line rows under a two-part header that
// shows each panel.
#pragma once

#include "panels/dirwindow_msgs.h"
#include "pm/pm.h"

// Makes the class "DirWindow" known; 1 on success, 0 on failure. It also registers the class's
// answer to the automation channel's "items" request:
//   {"rows":[{"text":S,"dir":0|1,"selected":0|1},...],"top":N,"rows_visible":N,
//    "header":[LEFT,RIGHT],"active":0|1,"cursor":ROW (-1 in an empty list),"cursor_shown":0|1}
BOOL RegisterDirWindowClass(HAB hab);

// The number of row bands the list has drawn since it was made, for tests and benchmarks.
unsigned long DirWindowRowsDrawn(HWND list);
