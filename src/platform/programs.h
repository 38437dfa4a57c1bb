// Starting other programs: the roles that the original desktop's program names take on Linux,
// the session kinds, the splitting of a parameter string into arguments, and a starter that
// never goes through a shell.
//
// The program hands over a program text ("c:\os2\CMD.EXE", "e.exe", "unzip.exe", "D:\tools\x",
// or empty for the default command processor) and one parameter string, built as the original
// platform's programs expected it. What runs:
//
//   CMD.EXE, any case and path   korvane-cmd, our own command interpreter, which receives the
//                                parameter string whole as its single argument
//   empty program text           korvane-cmd for the OS/2 kinds; the DOS emulator for DOS kinds
//   e.exe                        $VISUAL, else $EDITOR, in a terminal; else xdg-open
//   view.exe, pmview.exe         xdg-open
//   the archivers of the settings, when no file of that name exists as written:
//     zip.exe, unzip.exe,        zip, unzip, zipinfo, arj and arc on PATH, through the rule
//     zipinfo.exe, arj.exe       for name.exe below
//     arc.exe                    arc; modifiers of the command word that this arc does not
//                                know ("z" of "az") are left out
//     unarj.exe                  arj with the same command (e, x, l, t); without one, "l"
//     lh.exe                     lhasa for listing and unpacking (l, v, x, e, t; without a
//                                command, "l"); the DOS switches "/s" and "/e" are left out.
//                                Packing (a, u, m) has no packer and is refused
//     zoo.exe                    the general unpacker: lsar lists (l, v, or no command), unar
//                                unpacks (x, e) into the current directory; packing is refused
//   a drive path or host path    that file; a DOS executable goes to the DOS emulator
//   name.exe, name.com           the file as written, else "name" on PATH
//   a bare name                  the name on PATH (never the current directory)
//
// Text programs run in a terminal window when there is a display to show one ($TERMINAL, else
// x-terminal-emulator, else xterm); without a display or a terminal they run directly, with the
// starter's own standard streams. Graphical programs run as they are. DOS programs need dosbox
// on PATH; without it they fail with StartNoEmulator.
#pragma once

#include "platform/types.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::platform {

// The starter's session categories, by the numbers the program passes.
enum class SessionKind : ULONG {
  Default = 0,         // the program's own kind decides
  TextFullScreen = 1,  // on Linux the same as a text window
  TextWindow = 2,
  Graphical = 3,
  DosFullScreen = 4,
  DosWindow = 7,
};

// Any category number the program may pass; numbers without a Linux meaning are Default.
SessionKind SessionKindFromCategory(ULONG category);
bool IsDosKind(SessionKind kind);

// Why a start failed. The values are the window system's own error numbers for a refused start
// where one fits, and the file services' result codes otherwise.
enum StartError : ULONG {
  StartOk = 0,
  StartFileNotFound = 2,  // the program is nowhere to be found
  StartPathNotFound = 3,  // the working directory does not exist
  StartAccessDenied = 5,  // found, but not a program that may be run
  StartNotEnoughMemory = 8,
  StartDosCallFailed = 0x1200,  // the process could not be created
  StartBadParameter = 0x1208,   // a text the system cannot carry (a NUL byte)
  StartNoEmulator = 0x1530,     // a DOS program and no DOS emulator installed, or a program
                                // of a kind that nothing here runs (Windows, the original desktop)
};

// ---------------------------------------------------------------------------------------------
// Parameter strings

// One word of a command line. Redirections are told apart only by the command interpreter;
// for a directly started program ">" is an ordinary character.
struct CommandWord {
  enum Kind { Text, RedirectOut, RedirectAppend };
  Kind kind = Text;
  std::string text;  // without its quotes
  size_t begin = 0;  // where the word starts and ends in the line
  size_t end = 0;
};

// Splits a command line by the original platform's rule: words are separated by blanks and
// tabs outside double quotes; a double quote opens or closes a quoted run and is removed; inside
// a quoted run two double quotes stand for one (the only way to carry a quote inside a word).
// Nothing else is special: no variables, no wildcards, no escapes, no command separators. With
// `redirection`, ">" and ">>" outside quotes start a redirection whose target is the rest of the
// word or, when nothing follows, the next word.
std::vector<CommandWord> SplitCommandLine(std::string_view line, bool redirection);

// Comparisons that ignore the case of ASCII letters only, as program names are compared.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool EndsWithNoCase(std::string_view text, std::string_view tail);

// The words of a parameter string, for a program started directly.
std::vector<std::string> SplitParameters(std::string_view parameters);

// The text that SplitParameters reads back as exactly `word`, one argument whatever it holds.
// Placeholders that put file names into a parameter string should quote with this.
std::string QuoteParameter(std::string_view word);

// ---------------------------------------------------------------------------------------------
// Program texts

// A drive path ("C:\OS2\CMD.EXE", "d:/x", "E:") as a host path, through the drive table; a path
// below directories that do not exist yet is mapped as written. Empty when the drive is not
// mapped. The one place where the starter and korvane-cmd turn drive paths into host paths.
std::optional<std::string> HostPathOfDrivePath(std::string_view drivePath);
bool IsDrivePath(std::string_view text);

// A word for a host program: a drive path becomes its host path, anything else stays.
std::string HostArgument(std::string_view word);

// A word that names a file for a program that takes files: as HostArgument, and a name that
// begins with "-" or "+" gets "./" before it so that it cannot pass for an option or an
// editor's "+command".
std::string FileArgument(std::string_view word);

// The first executable regular file called `name` in the directories of PATH.
std::optional<std::string> FindOnPath(std::string_view name);

// Where korvane-cmd is: $KORVANE_CMD when set, else beside the running executable, else where
// this build put it.
std::string KorvaneCmdPath();

enum class ProgramRole {
  CommandInterpreter,  // korvane-cmd
  TextViewer,          // e.exe
  Opener,              // view.exe, pmview.exe: the desktop's opener
  HostProgram,         // a Linux program
  DosProgram,          // a DOS executable, for the emulator
  DefaultDos,          // the empty program text of a DOS kind
  ArcArchiver,         // arc.exe: arc
  ArjUnpacker,         // unarj.exe: arj's own commands
  LhaArchiver,         // lh.exe: lhasa
  ZooArchiver,         // zoo.exe: lsar and unar
};

// The application type (FAPPTYP_ bits) of a program text that names one of the roles above
// (CMD.EXE, e.exe, view.exe, pmview.exe), which exist as no file; false for any other text.
// DosQueryAppType answers these from here, so that the type the program asks for before a
// start agrees with what the start does.
bool AppTypeOfRole(std::string_view programText, ULONG* flags);

struct ResolvedProgram {
  ProgramRole role = ProgramRole::HostProgram;
  std::string path;                            // the host file to run
  std::string commandFile;                     // a command file that the interpreter is to run
  SessionKind kind = SessionKind::TextWindow;  // what the program is, when the caller left it open
};

// Resolves a program text, relative paths against `workingDir` (a host directory; empty = the
// current directory). Returns StartOk or the reason it cannot run.
ULONG ResolveProgram(std::string_view programText, SessionKind kind, const std::string& workingDir,
                     ResolvedProgram* resolved);

// The application type of a program text as the starter would run it: the roles above, then
// the file found by the same search as ResolveProgram's, from the current directory. What
// DosQueryAppType answers. NO_ERROR, or the file services' code: 2 found nowhere, 5 a
// directory, 191 a file that is no program, 87 an empty text.
ULONG QueryProgramType(std::string_view programText, ULONG* flags);

// ---------------------------------------------------------------------------------------------
// Starting

enum class TerminalUse {
  Auto,    // a terminal window for text programs when there is a display
  Never,   // text programs run directly, with the starter's standard streams
  Always,  // a terminal window for text programs, even without a display
};

struct StartRequest {
  std::string program;     // the program text
  std::string parameters;  // the parameter string, exactly as the program built it
  std::string workingDir;  // host directory; empty = the current directory
  ULONG category = 0;      // the session category
  bool minimized = false;  // SWP_MINIMIZE was asked for; honoured where the terminal can
  TerminalUse terminal = TerminalUse::Auto;
};

// What a request would run: the argument vector, the first element a host path.
struct StartPlan {
  std::vector<std::string> argv;
  std::string workingDir;
  std::vector<std::string> environment;  // "NAME=value": replaces what the child inherits
  bool inTerminal = false;
};

ULONG PlanStart(const StartRequest& request, StartPlan* plan);

// Whether the starter could run this program with these parameters (an archiver asked to pack
// a format it only unpacks cannot), without starting anything. StartOk or the reason.
ULONG CheckStart(std::string_view program, std::string_view parameters);

// A file name relative to the current directory as the word that names that file to any
// program: a name that would pass for an option ("-r") or for a drive path ("c:\x", a legal
// name on Linux) gets "./" before it; every other name stays exactly as it is.
std::string RelativeFileWord(std::string_view name);

// True when name, relative to the current directory, is a regular file with the execute
// permission: a program of this system, whatever its name.
bool IsExecutableHere(std::string_view name);

// True when name, relative to the current directory, is a regular file: one that can be opened
// and read without waiting, unlike a pipe (which waits for a writer) or a device.
bool IsRegularFileHere(std::string_view name);

// Called once, on a thread of the starter's own, when a started program has ended. `status` is
// its exit code, 128 plus the signal that ended it, or -1 when something else in the process
// collected the child first. It may come as soon as StartProgramProcess has returned.
using ProgramEnded = std::function<void(ULONG handle, int status)>;

// Starts a program without waiting for it. The handle (never 0) names it until `ended` has
// been called. Returns StartOk or the reason nothing was started; `ended` is then never called.
ULONG StartProgramProcess(const StartRequest& request, ProgramEnded ended, ULONG* handle);

// Asks a started program to end (SIGTERM). False when the handle names no running program.
bool TerminateProgramProcess(ULONG handle);

// Runs a plan and waits for it; `stdoutFd` >= 0 becomes the program's standard output. For
// korvane-cmd, which runs its commands one after another. Returns StartOk and the status.
ULONG RunAndWait(const StartPlan& plan, int stdoutFd, int* status);

}  // namespace korvane::platform
