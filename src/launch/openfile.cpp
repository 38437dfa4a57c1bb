// Opening a file: by its extension, then by its first bytes, then by the user functions'
// extension lists.
#include "launch/openfile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "launch/archivers.h"
#include "launch/execute.h"
#include "launch/startprogram.h"
#include "launch/userfunction.h"
#include "programstate/workerstate.h"
#include "programstate/panel.h"
#include "platform/programs.h"
#include "resources/windowids.h"
#include "programstate/globals.h"
#include "programstate/mainthread.h"

namespace {

using korvane::platform::EqualsNoCase;

// A command file's name as the first word of the interpreter's line: bare when it holds only
// characters the interpreter reads as they are, else quoted.
std::string CommandWord(const std::string& name) {
  const bool plain = !name.empty() && name.find_first_of(" \t\n\r\"><|&@:;") == std::string::npos;
  return plain ? name : korvane::platform::QuoteParameter(name);
}

// A name of the panel's directory holding "\" or ":" would read as a path or a drive where
// the starter looks for a program; "./" before it makes it this directory's file, as written.
bool NeedsDirectoryWord(PCSZ name) { return std::strpbrk(name, "\\:") != nullptr; }

// A command file started with the arguments the user types: the OS/2 kind keeps its window
// open (/K), the DOS kind ends with the file (/C).
void StartCommandFile(const std::string& word, PCSZ switches, LONG appType) {
  if (!AskForText("Enter arguments:") && cancelAll == 1) return;
  const std::string parameters =
      std::string(switches) + CommandWord(word) + " \"" + dialogText + "\"";
  StartProgram("", parameters.c_str(), appType, 0, 0);
}

}  // namespace

int OpenFile(ULONG listId, PCSZ name) {
  const int side = listId == ID_RIGHTLIST ? 1 : 0;
  // The two panels' directories, read on the main thread, which owns the panels.
  struct {
    CHAR path[CCHMAXPATH];
  } panel{}, other{};
  RunOnMainThread([&] {
    std::snprintf(panel.path, sizeof panel.path, "%s", panels[side].path);
    std::snprintf(other.path, sizeof other.path, "%s", panels[1 - side].path);
  });
  PCSZ dot = std::strrchr(name, '.');
  if (dot == nullptr) {
    // A program of this system carries no extension: one with the execute permission opens
    // like an .exe file, by its full path, since a bare name would be looked for on PATH.
    if (!korvane::platform::IsExecutableHere(name)) return 1;
    std::string path;
    if (NeedsDirectoryWord(name)) {
      path = "./";
    } else {
      path = panel.path;
      if (path.size() > 3) path += '\\';
    }
    ExecuteProgram((path + name).c_str());
    return 0;
  }
  PCSZ extension = dot + 1;
  if (EqualsNoCase(extension, "exe") || EqualsNoCase(extension, "com")) {
    ExecuteProgram(NeedsDirectoryWord(name) ? ("./" + std::string(name)).c_str() : name);
    return 0;
  }
  // A command file's name that would read as a drive or a path is written "./name" too.
  const std::string commandFile = NeedsDirectoryWord(name) ? "./" + std::string(name) : name;
  if (EqualsNoCase(extension, "cmd")) {
    StartCommandFile(commandFile, "/K /C ", kAppTypeWindowed);
    return 0;
  }
  // A shell script is this system's command file; written as a path so that the interpreter
  // runs this file and does not look for the name on PATH.
  if (EqualsNoCase(extension, "sh")) {
    StartCommandFile(std::string("./") + name, "/K /C ", kAppTypeWindowed);
    return 0;
  }
  if (EqualsNoCase(extension, "bat") || EqualsNoCase(extension, "btm")) {
    StartCommandFile(commandFile, "/C ", kAppTypeDosBit);
    return 0;
  }
  if (const int k = IdentifyArchive(name); k != 0) {
    ListArchive(name, k, 0);
    return 0;
  }
  const LONG t = FindFunctionForExtension(extension);
  if (t == -1) {
    skipEntry = 1;
    SetInfoLine("Unknown filetype/extension..");
    return 2;
  }
  RunUserFunction(listId, name, panel.path, other.path, t, nullptr, nullptr, 0);
  return 0;
}
