// Running user functions: the command line is expanded for the selected entries and started
// with the session, window and waiting choices of the function's flags.
#include "launch/userfunction.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "programstate/globals.h"
#include "config/settings.h"
#include "launch/entrydialog.h"
#include "launch/startprogram.h"
#include "programstate/workerstate.h"
#include "panels/dirwindow_msgs.h"
#include "programstate/panel.h"
#include "platform/dos.h"
#include "platform/programs.h"
#include "resources/windowids.h"
#include "programstate/mainthread.h"

namespace {

using korvane::platform::QuoteParameter;

// The most a function that takes the whole selection may put together: the names and one
// blank after each.
constexpr size_t kMultiLimit = 255;

std::string WithSeparator(PCSZ directory) {
  std::string text = directory ? directory : "";
  if (text.empty() || text.back() != '\\') text += '\\';
  return text;
}

// %f: each entry as a parameter of its own; no entry gives one empty parameter.
std::string EntryParameters(const EntryText& entries) {
  if (entries.names.empty()) return "\"\"";
  std::string text;
  for (const std::string& name : entries.names) {
    if (!text.empty()) text += ' ';
    text += FileParameter(name.c_str());
  }
  return text;
}

// %F: each entry with the source directory before it; nothing at all without an entry.
std::string FullEntryParameters(const EntryText& entries, PCSZ source) {
  std::string text;
  for (const std::string& name : entries.names) {
    if (!text.empty()) text += ' ';
    text += QuoteParameter(EntryDrivePath(source, name.c_str()));
  }
  return text;
}

// The text between the double quote at `open` and the next one (or the end of the line), and
// the position after the character that follows the closing quote.
std::string QuotedRun(std::string_view line, size_t open, size_t* next) {
  const size_t start = open + 1;
  size_t close = line.find('"', start);
  if (close == std::string_view::npos) close = line.size();
  *next = close + 2 < line.size() ? close + 2 : line.size();
  return std::string(line.substr(start, close - start));
}

// The program part: up to a blank outside quotes, or up to and with a closing quote.
size_t ReadProgramPart(std::string_view line, std::string& program) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      program += c;
      if (quoted) return i + 1;
      quoted = true;
    } else if (c == ' ' && !quoted) {
      return i + 1;
    } else {
      program += c;
    }
  }
  return line.size();
}

// The panels belong to the main thread; these read them there.
bool PanelLoaded(int side) {
  bool loaded = false;
  RunOnMainThread([&] { loaded = panels != nullptr && panels[side].loaded != 0; });
  return loaded;
}

void MakePanelCurrent(const Panel& panel) {
  RunOnMainThread([&] {
    DosSetDefaultDisk(static_cast<ULONG>(panel.drive));
    DosSetCurrentDir(panel.path);
  });
}

// The whole selection of the source panel, from the top, each row deselected as it is taken.
// False when the names would pass the limit (the caller says so); the rows taken stay
// deselected.
bool TakeSelection(const Panel& panel, EntryText& entries) {
  size_t length = 0;
  for (LONG row =
           ROWFROMMR(WinSendMsg(panel.list, DWM_QUERYNEXTSELECTED, MPFROMROW(kNoRow), MPVOID));
       row != kNoRow;
       row = ROWFROMMR(WinSendMsg(panel.list, DWM_QUERYNEXTSELECTED, MPFROMROW(row), MPVOID))) {
    if (row >= panel.entries.Count()) break;
    PCSZ name = panel.entries[row].name;
    if (name[0] == kDirMarker) ++name;
    const size_t size = std::strlen(name);
    if (size + length > kMultiLimit) return false;
    entries.names.emplace_back(name);
    length += size + 1;
    WinSendMsg(panel.list, DWM_SETSELECTION, MPFROMROW(row), MPFROMSHORT(0));
  }
  return true;
}

// The application type that starts a program full screen: a DOS program in a full-screen DOS
// session, a window-compatible one in a full-screen session; what else stays as it was.
LONG FullScreenType(PCSZ program, LONG appType) {
  ULONG type = 0;
  if (DosQueryAppType(program, &type) != NO_ERROR) return appType;
  type &= ~static_cast<ULONG>(kAppType32Bit);
  if (type & kAppTypeDosBit) return kAppTypeDosFullScreen;
  if (type == static_cast<ULONG>(kAppTypeWindowed)) return kAppTypeFullScreen;
  return kAppTypeQuery;
}

}  // namespace

std::string FileParameter(PCSZ name) {
  return QuoteParameter(korvane::platform::RelativeFileWord(name ? name : ""));
}

std::string EntryDrivePath(PCSZ directory, PCSZ name) {
  const std::string entry = name ? name : "";
  if (entry.find_first_of("\\:") == std::string::npos) return WithSeparator(directory) + entry;
  return korvane::platform::LiteralPath(directory ? directory : "", entry);
}

bool AskForText(PCSZ prompt) {
  std::snprintf(dialogText, sizeof dialogText, "%s", prompt ? prompt : "");
  WinDlgBox(HWND_DESKTOP, mainFrame, EntryDialogProc, NULLHANDLE, IDD_ENTRY, nullptr);
  return cancelAll == 0 && dialogText[0] != '\0';
}

int FileReq(PCSZ cmdLine, const EntryText& entries, PCSZ source, PCSZ target, std::string& program,
            std::string& parameters) {
  program.clear();
  parameters.clear();
  const std::string_view line = cmdLine ? cmdLine : "";
  size_t i = ReadProgramPart(line, program);
  while (i < line.size()) {
    const char c = line[i];
    if (c != '%') {
      parameters += c;
      ++i;
      continue;
    }
    if (i + 1 >= line.size()) break;  // a percent sign at the end stands for nothing
    const char kind = line[i + 1];
    switch (kind) {
      case 'f': parameters += EntryParameters(entries); break;
      case 'F': parameters += FullEntryParameters(entries, source); break;
      case 's': parameters += QuoteParameter(WithSeparator(source)); break;
      case 't': parameters += QuoteParameter(WithSeparator(target)); break;
      case 'q':
      case 'r': {
        if (i + 2 >= line.size() || line[i + 2] != '"') {
          i += 3;  // the letter and the character after it go with the sign
          continue;
        }
        const std::string question = QuotedRun(line, i + 2, &i);
        if (kind == 'q') {
          if (!AskForText(question.c_str())) return 1;
          parameters += dialogText;
          parameters += ' ';
        } else {
          CHAR chosen[CCHMAXPATH] = "";
          if (FileDialog("Qustom function - FileReq", question.c_str(), chosen) != 0 ||
              chosen[0] == '\0')
            return 1;
          parameters += QuoteParameter(chosen);
          parameters += ' ';
        }
        continue;
      }
      default: break;  // any other letter, a second percent sign included, vanishes
    }
    i += 2;
  }
  return 0;
}

int RunUserFunction(ULONG listId, PCSZ name, PCSZ source, PCSZ target, LONG n,
                    std::atomic<LONG>* cancel, std::atomic<LONG>* skip, int multi) {
  if (panels == nullptr || n < 0 || n >= settings.userFunctionCount ||
      static_cast<size_t>(n) >= settings.userFunctions.size())
    return 0;
  const UserFunction& f = settings.userFunctions[static_cast<size_t>(n)];
  const int sourceSide = listId == ID_RIGHTLIST ? 1 : 0;
  const int targetSide = 1 - sourceSide;
  if (f.ReqSource && !PanelLoaded(sourceSide)) {
    SetInfoLine("Availible source dir required!");
    return -1;
  }
  if (f.ReqTarget && !PanelLoaded(targetSide)) {
    SetInfoLine("Availible target dir required!");
    return -1;
  }

  EntryText entries;
  if (f.Multi == 1) {
    bool taken = false;
    RunOnMainThread([&] { taken = TakeSelection(panels[sourceSide], entries); });
    if (!taken) {
      ShowNotification(mainClient, "Argument string too long!\nToo many files selected!");
      return 1;
    }
  } else if (name != nullptr && name[0] != '\0') {
    entries.names.emplace_back(name[0] == kDirMarker ? name + 1 : name);
  }
  std::string program, parameters;
  if (FileReq(f.CmdLine, entries, source, target, program, parameters) == 1) return 1;

  LONG appType = kAppTypeQuery;
  if (f.CDtoTarget == 1) MakePanelCurrent(panels[targetSide]);
  if (f.StartCMD == 1) {
    parameters = "/C " + program + " " + parameters;
    program = "C:\\OS2\\CMD.EXE";
    appType = kAppTypeWindowed;
  }
  const int wait = (multi == 1 ? f.Async : f.AlwaysAsync) != 0;
  if (f.Fullscreen == 1) appType = FullScreenType(program.c_str(), appType);
  CHAR text[64];
  std::snprintf(text, sizeof text, "Executing %s", f.Name);
  SetInfoLine(text);
  StartProgram(program.c_str(), parameters.c_str(), appType, f.ToFront == 0 ? SWP_MINIMIZE : 0,
               wait);
  if (f.CDtoTarget == 1) MakePanelCurrent(panels[sourceSide]);
  if (f.ReqSelection == 0 && cancel != nullptr && skip != nullptr) {
    *cancel = 1;
    *skip = 1;
  }
  if (f.RereadTrgt == 1) panels[targetSide].widthChanged = 1;
  if (f.RereadSrc == 1) panels[sourceSide].widthChanged = 1;
  return 0;
}

bool FunctionTakesExtension(LONG row, PCSZ extension) {
  if (row < 0 || row >= settings.userFunctionCount ||
      row >= static_cast<LONG>(settings.userFunctions.size()))
    return false;
  const std::string_view wanted = extension ? extension : "";
  const std::string& list = settings.userFunctions[static_cast<size_t>(row)].Ext;
  size_t start = 0;
  while (!list.empty() && start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    if (korvane::platform::EqualsNoCase(std::string_view(list).substr(start, comma - start),
                                        wanted))
      return true;
    start = comma + 1;
  }
  return false;
}

LONG FindFunctionForExtension(PCSZ extension) {
  const LONG count =
      std::min<LONG>(settings.userFunctionCount, static_cast<LONG>(settings.userFunctions.size()));
  for (LONG row = 0; row < count; ++row)
    if (FunctionTakesExtension(row, extension)) return row;
  return -1;
}
