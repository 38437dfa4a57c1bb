// The DirWindow control: the scrollable list of one-line rows under a two-part header that
// shows each panel.
#pragma once

#include "panels/dirwindow_msgs.h"
#include "pm/pm.h"

// Makes the class "DirWindow" known; 1 on success, 0 on failure.
BOOL RegisterDirWindowClass(HAB hab);
