// The window system, everything the program calls: include this one header.
#pragma once

#include "pm/pmdef.h"
#include "pm/pmwin.h"
#include "pm/pmgpi.h"
#include "pm/pmctl.h"
#include "pm/pmdlg.h"
#include "pm/pmprf.h"
#include "pm/pmstart.h"
