// The application starter: WinStartApp hands a program to the platform's starter, which never
// goes through a shell, and posts WM_APPTERMINATENOTIFY to the notify window when it ends.
#include <string>

#include "platform/dos.h"
#include "platform/programs.h"
#include "pm/core/internal.h"
#include "pm/pmstart.h"
#include "pm/pmwin.h"

namespace {

using namespace korvane::platform;

std::string Text(PCSZ text) { return text ? text : ""; }

// The start-up directory as a host directory: a drive path through the drive table, a host
// path as it stands, empty for the current directory. False when a drive path cannot be mapped.
bool StartupDirectory(PCSZ directory, std::string& host) {
  host.clear();
  if (directory == nullptr || *directory == '\0') return true;
  if (directory[0] == '/') {
    host = directory;
    return true;
  }
  return HostPathFromDrivePath(directory, host) == NO_ERROR;
}

}  // namespace

// The parameter argument is the program's parameter string; the details' own pszParameters is
// used only when that argument is NULL. On a refusal WinGetLastError answers the starter's
// reason (StartError in platform/programs.h).
HAPP WinStartApp(HWND notify, PPROGDETAILS details, PCSZ parameters, PVOID reserved, ULONG flags) {
  if (details == nullptr) {
    korvane::pm::core::SetError(PMERR_INVALID_PARAMETER);
    return NULLHANDLE;
  }
  StartRequest request;
  request.program = Text(details->pszExecutable);
  request.parameters = parameters ? parameters : Text(details->pszParameters);
  request.category = details->progt.progc;
  request.minimized = (details->swpInitial.fl & SWP_MINIMIZE) || (flags & SAF_MINIMIZED);
  if (!StartupDirectory(details->pszStartupDir, request.workingDir)) {
    korvane::pm::core::SetError(StartPathNotFound);
    return NULLHANDLE;
  }

  // The end is reported from the starter's own thread; WinPostMsg may be called from any
  // thread, and a notify window destroyed meanwhile makes it fail quietly.
  ProgramEnded ended = [notify](ULONG handle, int status) {
    if (notify != NULLHANDLE) {
      WinPostMsg(notify, WM_APPTERMINATENOTIFY, MPFROMLONG(handle),
                 MPFROMLONG(static_cast<ULONG>(status)));
    }
  };
  ULONG handle = 0;
  ULONG error = StartProgramProcess(request, ended, &handle);
  if (error != StartOk || handle == 0) {
    korvane::pm::core::SetError(error != StartOk ? error : StartDosCallFailed);
    return NULLHANDLE;
  }
  return static_cast<HAPP>(handle);
}

BOOL WinTerminateApp(HAPP app) {
  if (app == NULLHANDLE) return FALSE;
  return TerminateProgramProcess(app) ? TRUE : FALSE;
}
