// Packing, listing and unpacking archives through the archivers of the settings. Packing and
// listing go through the command interpreter (a command file, an output redirection); every
// name and path is written as one quoted word that the interpreter reads back exactly.
#include "launch/archivers.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "programstate/globals.h"
#include "config/settings.h"
#include "launch/startprogram.h"
#include "launch/userfunction.h"
#include "platform/dos.h"
#include "platform/programs.h"

namespace {

using korvane::platform::QuoteParameter;

// Where each archiver's identifying bytes stand in the file, by its row.
struct IdentWindow {
  ULONG offset;
  ULONG length;
};
constexpr IdentWindow kIdentWindows[kArchivers] = {{0, 4}, {0, 2}, {2, 3}, {0, 3}, {0, 2}};
constexpr ULONG kIdentBytes = 5;
constexpr int kArcRow = 4;

// Every member of an arc archive begins with the mark 1A and the member's packing method, 1 to
// 9 (stored, packed, squeezed, the crunched kinds, squashed); arc itself stores a small file
// (2) and crunches a larger one (8). An Arc ident of that form, such as the default 1A 08,
// stands for all nine methods, so that an archive is known whichever way its first member was
// packed; an ident edited to anything else is compared as it stands.
constexpr unsigned char kArcMark = 0x1A;
bool IsArcMethod(unsigned char method) { return method >= 1 && method <= 9; }

bool MatchesIdent(int row, const unsigned char* bytes, const unsigned char* ident, ULONG length) {
  if (row == kArcRow && ident[0] == kArcMark && IsArcMethod(ident[1]))
    return bytes[0] == kArcMark && IsArcMethod(bytes[1]);
  return std::memcmp(bytes, ident, length) == 0;
}

// The command file of the Archive request being assembled.
struct ArchiveCommand {
  HFILE file = 0;
  bool open = false;
  bool failed = false;  // a write went wrong: the file must not be run
  std::string program, switches, archivePath;
  size_t lineLength = 0;
  int namesOnLine = 0;
};
ArchiveCommand command;

// Whether the starter could run program with these parameters; an empty program text would
// make the interpreter take the switches for the program, so it is refused as well.
bool CanStart(PCSZ program, const std::string& parameters) {
  return program[0] != '\0' &&
         korvane::platform::CheckStart(program, parameters) == korvane::platform::StartOk;
}

void ReportStartFailure(PCSZ program) {
  CHAR text[CCHMAXPATH + 32];
  std::snprintf(text, sizeof text, "Error executing %s!", program);
  ShowNotification(mainClient, text);
}

void ReportFileError(APIRET rc) {
  CHAR text[32];
  std::snprintf(text, sizeof text, "RC = %d", static_cast<int>(rc));
  ShowNotification(mainFrame, text);
}

void Write(const std::string& text) {
  if (!command.open || command.failed) return;
  ULONG written = 0;
  const APIRET rc = DosWrite(command.file, text.data(), static_cast<ULONG>(text.size()), &written);
  if (rc != NO_ERROR || written != text.size()) {
    command.failed = true;
    ReportFileError(rc != NO_ERROR ? rc : ERROR_DISK_FULL);
  }
}

void CloseCommandFile() {
  if (command.open) DosClose(command.file);
  command.open = false;
}

// Makes a panel path's drive (by its letter) and the path current.
bool MakeCurrent(PCSZ path) {
  DosSetDefaultDisk(static_cast<ULONG>((path[0] | 0x20) - 'a' + 1));
  return DosSetCurrentDir(path) == NO_ERROR;
}

}  // namespace

std::string TempFile(PCSZ fileName) {
  std::string path = settings.tempDir;
  if (path.empty() || path.back() != '\\') path += '\\';
  return path + fileName;
}

int IdentifyArchive(PCSZ name) {
  // A pipe would hold the worker until something writes to it; only a regular file is read.
  if (!korvane::platform::IsRegularFileHere(name)) return 0;
  // The name is the panel's, byte for byte: "\" and ":" in it are no separator and no drive.
  const std::string entry = korvane::platform::LiteralName(name);
  HFILE file = 0;
  ULONG action = 0;
  if (DosOpen(entry.c_str(), &file, &action, 0, FILE_NORMAL,
              OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
              OPEN_FLAGS_FAIL_ON_ERROR | OPEN_SHARE_DENYWRITE | OPEN_ACCESS_READONLY,
              nullptr) != NO_ERROR)
    return 0;
  unsigned char head[kIdentBytes] = {};
  ULONG got = 0;
  if (DosRead(file, head, sizeof head, &got) != NO_ERROR) got = 0;
  DosClose(file);
  for (int row = 0; row < kArchivers; ++row) {
    const IdentWindow window = kIdentWindows[row];
    if (window.offset + window.length > got) continue;  // only bytes read take part
    const auto* ident = reinterpret_cast<const unsigned char*>(settings.archivers[row].ident);
    if (ident[0] == 0) continue;  // a row without identifying bytes recognises nothing
    if (MatchesIdent(row, head + window.offset, ident, window.length)) return row + 1;
  }
  return 0;
}

void ListArchive(PCSZ name, int k, int waitViewer) {
  if (k < 1 || k > kArchivers) return;
  const ArchiverDef& d = settings.archivers[k - 1];
  const std::string listCommand =
      std::string(d.listCmd) + " " + d.listSwitches + " " + FileParameter(name);
  // The interpreter would only say in its own window that the lister is missing.
  const std::string arguments = std::string(d.listSwitches) + " " + FileParameter(name);
  if (!CanStart(d.listCmd, arguments)) {
    ReportStartFailure(d.listCmd);
    return;
  }
  const std::string listFile = QuoteParameter(TempFile(kArchiveListFile));
  const std::string parameters = "/S /C " + listCommand + " >" + listFile;
  if (StartProgram(kCommandInterpreter, parameters.c_str(), kAppTypeQuery, SWP_MINIMIZE, 1) != 0)
    return;
  StartProgram("e.exe", listFile.c_str(), kAppTypeQuery, 0, waitViewer);
}

bool BeginArchiveCommand(PCSZ program, PCSZ switches, PCSZ archivePath, int continuation) {
  const std::string archiveWord = QuoteParameter(archivePath);
  if (continuation == 0) {
    CloseCommandFile();
    command = ArchiveCommand{};
    // The interpreter would only say in its own window that nothing here packs this format.
    if (!CanStart(program, std::string(switches) + " " + archiveWord)) {
      ReportStartFailure(program);
      return false;
    }
    ULONG action = 0;
    const std::string path = TempFile(kArchiveCommandFile);
    const APIRET rc = DosOpen(path.c_str(), &command.file, &action, 0, FILE_NORMAL,
                              OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                              OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE, nullptr);
    if (rc != NO_ERROR) {
      ReportFileError(rc);
      return false;
    }
    command.open = true;
    command.program = program;
    command.switches = switches;
    command.archivePath = archivePath;
  } else {
    Write("\n");
  }
  const std::string line = command.program + " " + command.switches + " " + archiveWord;
  Write(line);
  command.lineLength = line.size();
  command.namesOnLine = 0;
  return !command.failed;
}

void AddArchiveName(PCSZ name) {
  if (!command.open) return;
  const std::string word = " " + FileParameter(name);
  // A line holds at least one name, however long: a line without names would have the
  // archiver run on nothing.
  if (command.namesOnLine > 0 && command.lineLength + word.size() >= kArchiveLineLimit)
    BeginArchiveCommand(command.program.c_str(), command.switches.c_str(),
                        command.archivePath.c_str(), 1);
  Write(word);
  command.lineLength += word.size();
  ++command.namesOnLine;
}

void DropArchiveCommand() { CloseCommandFile(); }

void RunArchiveCommand(int variant) {
  if (!command.open) return;
  CloseCommandFile();
  if (command.failed) return;  // a command file cut short must not run
  const std::string parameters = "/S /C " + QuoteParameter(TempFile(kArchiveCommandFile));
  StartProgram(kCommandInterpreter, parameters.c_str(), kAppTypeQuery,
               variant == 0 ? 0 : SWP_MINIMIZE, variant == 0);
}

bool ExtractArchive(PCSZ name, PCSZ sourcePath, PCSZ targetPath, LONG code) {
  const int k = IdentifyArchive(name);
  if (k == 0) return false;
  const ArchiverDef& d = settings.archivers[k - 1];
  if (d.extractCmd[0] == '\0') {
    ReportStartFailure(d.extractCmd);
    return true;
  }
  const std::string parameters =
      std::string(d.extractSwitches) + " " + QuoteParameter(EntryDrivePath(sourcePath, name));
  // The archiver unpacks into the current directory: without the target there, nothing runs,
  // rather than the files landing beside the archive.
  if (MakeCurrent(targetPath))
    StartProgram(d.extractCmd, parameters.c_str(), kAppTypeQuery, code == 20 ? SWP_MINIMIZE : 0,
                 code == 19);
  else
    SetInfoLine("Unable to set current dir!");
  MakeCurrent(sourcePath);
  return true;
}
