#include "platform/programs.h"

#include "platform/dos.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace korvane::platform {

namespace {
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && EqualsNoCase(text.substr(text.size() - tail.size()), tail);
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The last component of a program text, whichever separator it was written with.
std::string_view BaseName(std::string_view path) {
  size_t cut = path.find_last_of("\\/");
  if (cut == std::string_view::npos && path.size() >= 2 && path[1] == ':') cut = 1;
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsExecutableFile(const std::string& path) {
  return IsRegularFile(path) && access(path.c_str(), X_OK) == 0;
}

std::string JoinPath(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

bool HasDisplay() {
  const char* x = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

std::string EnvOrEmpty(const char* name) {
  const char* value = getenv(name);
  return value ? std::string(value) : std::string();
}

// A program named in the environment ($TERMINAL, $VISUAL): a path as it stands, a name on PATH.
std::optional<std::string> FindProgram(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) {
    if (IsExecutableFile(name)) return name;
    return std::nullopt;
  }
  return FindOnPath(name);
}

std::optional<std::string> FindTerminal() {
  std::vector<std::string> words = SplitParameters(EnvOrEmpty("TERMINAL"));
  if (!words.empty()) {
    if (auto found = FindProgram(words[0])) return found;
  }
  if (auto found = FindOnPath("x-terminal-emulator")) return found;
  return FindOnPath("xterm");
}

// The waiter threads are detached and may still wake while the process runs its static
// destructors, so the set of live programs and its lock are never destroyed.
std::mutex& liveMutex = *new std::mutex;
std::set<pid_t>& livePrograms = *new std::set<pid_t>;

ULONG StartErrorFromErrno(int err) {
  switch (err) {
    case 0: return StartOk;
    case ENOENT: return StartFileNotFound;
    case ENOTDIR: return StartPathNotFound;
    case EACCES:
    case EPERM:
    case ENOEXEC:
    case EISDIR:
    case ETXTBSY: return StartAccessDenied;
    case ENOMEM:
    case EAGAIN: return StartNotEnoughMemory;
    default: return StartDosCallFailed;
  }
}

int StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

ULONG Spawn(const StartPlan& plan, int stdoutFd, pid_t* pid) {
  if (plan.argv.empty()) return StartFileNotFound;
  for (const auto& word : plan.argv) {
    if (word.find('\0') != std::string::npos) return StartBadParameter;
  }
  if (!plan.workingDir.empty() && !IsDirectory(plan.workingDir)) return StartPathNotFound;
  std::vector<char*> argv;
  argv.reserve(plan.argv.size() + 1);
  for (const auto& word : plan.argv) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0 && stdoutFd != STDOUT_FILENO) {
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
  }
  if (!plan.workingDir.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, plan.workingDir.c_str());
  }
  // Descriptors of the file manager (its automation socket, open files) are not the started
  // program's business, whether or not their owners remembered close-on-exec.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  // The child starts with default signal handling, whatever the file manager changed.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // The environment is the file manager's own, with the plan's variables put in.
  std::vector<char*> envp;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    bool replaced = false;
    for (const auto& set : plan.environment) {
      size_t equals = set.find('=');
      if (entry.substr(0, equals + 1) == std::string_view(set).substr(0, equals + 1)) {
        replaced = true;
      }
    }
    if (!replaced) envp.push_back(*e);
  }
  for (const auto& set : plan.environment) envp.push_back(const_cast<char*>(set.c_str()));
  envp.push_back(nullptr);

  int err = posix_spawn(pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return StartErrorFromErrno(err);
}

}  // namespace

SessionKind SessionKindFromCategory(ULONG category) {
  switch (category) {
    case 1: return SessionKind::TextFullScreen;
    case 2: return SessionKind::TextWindow;
    case 3: return SessionKind::Graphical;
    case 4: return SessionKind::DosFullScreen;
    case 7: return SessionKind::DosWindow;
    default: return SessionKind::Default;
  }
}

bool IsDosKind(SessionKind kind) {
  return kind == SessionKind::DosFullScreen || kind == SessionKind::DosWindow;
}

std::vector<CommandWord> SplitCommandLine(std::string_view line, bool redirection) {
  std::vector<CommandWord> words;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    if (IsBlank(line[i])) {
      ++i;
      continue;
    }
    CommandWord word;
    word.begin = i;
    if (redirection && line[i] == '>') {
      word.kind = CommandWord::RedirectOut;
      ++i;
      if (i < n && line[i] == '>') {
        word.kind = CommandWord::RedirectAppend;
        ++i;
      }
      while (i < n && IsBlank(line[i])) ++i;
    }
    bool quoted = false;
    while (i < n) {
      char c = line[i];
      if (quoted) {
        if (c == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            word.text += '"';
            i += 2;
          } else {
            quoted = false;
            ++i;
          }
          continue;
        }
        word.text += c;
        ++i;
        continue;
      }
      if (IsBlank(c) || (redirection && c == '>')) break;
      if (c == '"') {
        quoted = true;
      } else {
        word.text += c;
      }
      ++i;
    }
    word.end = i;
    words.push_back(std::move(word));
  }
  return words;
}

std::vector<std::string> SplitParameters(std::string_view parameters) {
  std::vector<std::string> words;
  for (auto& word : SplitCommandLine(parameters, false)) words.push_back(std::move(word.text));
  return words;
}

std::string QuoteParameter(std::string_view word) {
  std::string quoted;
  quoted.reserve(word.size() + 2);
  quoted += '"';
  for (char c : word) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

bool IsDrivePath(std::string_view text) {
  if (text.size() < 2 || text[1] != ':') return false;
  char letter = static_cast<char>(text[0] & ~0x20);
  if (letter < 'A' || letter > 'Z') return false;
  return text.size() == 2 || text[2] == '\\' || text[2] == '/';
}

std::optional<std::string> HostPathOfDrivePath(std::string_view drivePath) {
  if (!IsDrivePath(drivePath)) return std::nullopt;
  std::string host;
  APIRET rc = HostPathFromDrivePath(std::string(drivePath), host);
  if (rc == NO_ERROR) return host;
  if (rc != ERROR_PATH_NOT_FOUND && rc != ERROR_FILE_NOT_FOUND) return std::nullopt;
  // A path into directories that do not exist yet (an archive to be made in a new folder)
  // still names a place on a ready drive: it is mapped as written, "." and ".." taken out and
  // ".." never climbing above the drive's root, and the program started reports what it finds
  // there.
  DriveInfo drive = QueryDrive(static_cast<ULONG>((drivePath[0] & ~0x20) - 'A' + 1));
  if (drive.root.empty()) return std::nullopt;
  host = drive.root;
  for (const std::string& part : CleanComponents(drivePath.substr(2), "\\/")) {
    if (host.back() != '/') host += '/';
    host += part;
  }
  return host;
}

std::string HostArgument(std::string_view word) {
  if (IsDrivePath(word)) {
    if (auto host = HostPathOfDrivePath(word)) return *host;
  }
  return std::string(word);
}

// A file name handed to a program that takes files (the viewers, the editor, the emulator):
// one that begins with "-" or "+" is written "./-name", so that it cannot be read as an
// option (an editor's "-c" or "+cmd" would run commands).
std::string FileArgument(std::string_view word) {
  std::string host = HostArgument(word);
  if (!host.empty() && (host[0] == '-' || host[0] == '+')) host = "./" + host;
  return host;
}

std::optional<std::string> FindOnPath(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  std::string path = EnvOrEmpty("PATH");
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find(':', pos);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(pos, end - pos);
    pos = end + 1;
    // An empty entry would mean the current directory: never searched, so that a file in
    // the panel's directory cannot stand in for a program of the system.
    if (dir.empty() || dir[0] != '/') continue;
    std::string candidate = JoinPath(dir, name);
    if (IsExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

std::string KorvaneCmdPath() {
  std::string fromEnv = EnvOrEmpty("KORVANE_CMD");
  if (!fromEnv.empty()) return fromEnv;
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    self[n] = '\0';
    std::string beside(self);
    beside = beside.substr(0, beside.rfind('/') + 1) + "korvane-cmd";
    if (IsExecutableFile(beside)) return beside;
  }
#ifdef KORVANE_CMD_BUILD_PATH
  return KORVANE_CMD_BUILD_PATH;
#else
  return "korvane-cmd";
#endif
}

namespace {

// The archivers of the settings whose DOS names have no program of that name here.
struct ArchiverRole {
  const char* name;
  ProgramRole role;
  const char* program;  // the program on PATH that takes the role
};
const ArchiverRole kArchiverRoles[] = {
    {"arc.exe", ProgramRole::ArcArchiver, "arc"},
    {"unarj.exe", ProgramRole::ArjUnpacker, "arj"},
    {"lh.exe", ProgramRole::LhaArchiver, "lhasa"},
    {"zoo.exe", ProgramRole::ZooArchiver, "lsar"},
};

const ArchiverRole* ArchiverRoleOf(std::string_view base) {
  for (const ArchiverRole& role : kArchiverRoles)
    if (EqualsNoCase(base, role.name)) return &role;
  return nullptr;
}

// The file a program text names, by the one search of the starter: a drive path, a host path,
// or a name of the original desktop's kinds (.exe, .com, command files) as written, relative to
// the directory the program will start in; then an archiver's role; then, for any other bare
// name and for name.exe or name.com, "name" on PATH. The current directory is never searched
// for a bare name, so a file in the panel's directory cannot stand in for a program of the
// system. `role` is set instead of `found` when an archiver's role takes the name.
ULONG LocateProgramFile(std::string_view text, const std::string& workingDir, std::string* found,
                        const ArchiverRole** role) {
  found->clear();
  *role = nullptr;
  std::string_view base = BaseName(text);
  bool hasDirectory = text.find_first_of("\\/") != std::string_view::npos || IsDrivePath(text);
  bool dosExtension = EndsWithNoCase(text, ".exe") || EndsWithNoCase(text, ".com");
  bool commandFile =
      EndsWithNoCase(text, ".cmd") || EndsWithNoCase(text, ".bat") || EndsWithNoCase(text, ".btm");
  if (hasDirectory || dosExtension || commandFile) {
    std::string candidate;
    if (IsDrivePath(text)) {
      candidate = HostPathOfDrivePath(text).value_or("");
    } else if (text.front() == '/') {
      candidate = std::string(text);
    } else {
      candidate = JoinPath(workingDir.empty() ? std::string(".") : workingDir, text);
      if (!IsRegularFile(candidate) && text.find('\\') != std::string_view::npos) {
        std::string slashed(text);
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        candidate = JoinPath(workingDir.empty() ? std::string(".") : workingDir, slashed);
      }
    }
    if (!candidate.empty() && IsDirectory(candidate)) return StartAccessDenied;
    // Any other file that is there is what the text names, a pipe or a device too: what it
    // is decides later whether it can run.
    struct stat st;
    if (!candidate.empty() && stat(candidate.c_str(), &st) == 0) {
      *found = candidate;
      return StartOk;
    }
  }
  if ((*role = ArchiverRoleOf(base)) != nullptr) return StartOk;
  std::string_view name = base;
  if (dosExtension)
    name.remove_suffix(4);
  else if (hasDirectory)
    return StartFileNotFound;
  auto onPath = FindOnPath(name);
  if (!onPath) return StartFileNotFound;
  *found = *onPath;
  return StartOk;
}

bool IsShortSwitch(const std::string& word) { return word.size() == 2 && word[0] == '/'; }

// The command word of an archiver's parameters: the first word, when another word (the
// archive) follows it, without the dashes some archivers put before their commands. Empty when
// there is none, so that a lone archive named "x" is listed, never taken for "extract".
std::string CommandWordOf(const std::vector<std::string>& words) {
  if (words.size() < 2) return {};
  std::string command = words[0];
  while (!command.empty() && command.front() == '-') command.erase(0, 1);
  for (char& c : command) c = Lower(c);
  return command;
}

// The argument vector an archiver role runs, from the parameter words as the settings wrote
// them for the original archiver. StartFileNotFound when no program here does what is asked.
ULONG ArchiverArguments(ProgramRole role, const std::string& path, std::vector<std::string> words,
                        std::vector<std::string>* argv) {
  argv->assign(1, path);
  std::string command = CommandWordOf(words);
  size_t rest = command.empty() ? 0 : 1;
  switch (role) {
    case ProgramRole::ArcArchiver:
      if (!command.empty()) {
        // The command letter, then only the modifiers this arc knows; a password ("g")
        // takes the rest of the word as it stands.
        std::string kept(1, command[0]);
        const std::string& written = words[0];
        for (size_t i = 1; i < written.size(); ++i) {
          char c = Lower(written[i]);
          if (c == 'g') {
            kept += written.substr(i);
            break;
          }
          if (std::strchr("biswnoq", c)) kept += c;
        }
        argv->push_back(kept);
      }
      break;
    case ProgramRole::ArjUnpacker:
      argv->push_back(command.size() == 1 && std::strchr("exlt", command[0]) ? command : "l");
      if (argv->back() != command) rest = 0;
      break;
    case ProgramRole::LhaArchiver: {
      words.erase(std::remove_if(words.begin(), words.end(), IsShortSwitch), words.end());
      command = CommandWordOf(words);
      rest = command.empty() ? 0 : 1;
      if (!command.empty() && std::strchr("aumcd", command[0])) return StartFileNotFound;
      bool known = !command.empty() && std::strchr("lvxetp", command[0]);
      argv->push_back(known ? std::string(1, command[0]) : "l");
      if (!known) rest = 0;
      break;
    }
    case ProgramRole::ZooArchiver:
      if (!command.empty() && std::strchr("aumdcp", command[0])) return StartFileNotFound;
      if (!command.empty() && (command[0] == 'x' || command[0] == 'e')) {
        auto unpacker = FindOnPath("unar");
        if (!unpacker) return StartFileNotFound;
        (*argv)[0] = *unpacker;
        // Into the current directory itself, never into a folder of the archive's name.
        argv->push_back("-D");
      } else if (!command.empty() && command[0] != 'l' && command[0] != 'v') {
        rest = 0;
      }
      break;
    default: break;
  }
  for (size_t i = rest; i < words.size(); ++i) argv->push_back(HostArgument(words[i]));
  return StartOk;
}

}  // namespace

bool AppTypeOfRole(std::string_view programText, ULONG* flags) {
  std::string_view text = programText;
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  std::string_view base = BaseName(text);
  if (EqualsNoCase(base, "cmd.exe")) {
    *flags = FAPPTYP_WINDOWCOMPAT;
  } else if (EqualsNoCase(base, "e.exe")) {
    bool editor = !EnvOrEmpty("VISUAL").empty() || !EnvOrEmpty("EDITOR").empty();
    *flags = editor ? FAPPTYP_WINDOWCOMPAT : FAPPTYP_WINDOWAPI;
  } else if (EqualsNoCase(base, "view.exe") || EqualsNoCase(base, "pmview.exe")) {
    *flags = FAPPTYP_WINDOWAPI;
  } else {
    return false;
  }
  return true;
}

ULONG ResolveProgram(std::string_view programText, SessionKind kind, const std::string& workingDir,
                     ResolvedProgram* resolved) {
  std::string_view text = programText;
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  // A program path with blanks in it comes quoted from the command line it was taken from.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  if (text.find('\0') != std::string_view::npos) return StartBadParameter;
  *resolved = ResolvedProgram{};

  if (text.empty()) {
    if (IsDosKind(kind)) {
      auto emulator = FindOnPath("dosbox");
      if (!emulator) return StartNoEmulator;
      *resolved = {ProgramRole::DefaultDos, *emulator, "", SessionKind::DosWindow};
      return StartOk;
    }
    text = "CMD.EXE";
  }

  std::string_view base = BaseName(text);
  if (EqualsNoCase(base, "cmd.exe")) {
    std::string cmd = KorvaneCmdPath();
    if (!IsExecutableFile(cmd)) return StartFileNotFound;
    *resolved = {ProgramRole::CommandInterpreter, cmd, "", SessionKind::TextWindow};
    return StartOk;
  }
  if (EqualsNoCase(base, "e.exe")) {
    *resolved = {ProgramRole::TextViewer, "", "", SessionKind::TextWindow};
    return StartOk;
  }
  if (EqualsNoCase(base, "view.exe") || EqualsNoCase(base, "pmview.exe")) {
    auto opener = FindOnPath("xdg-open");
    if (!opener) return StartFileNotFound;
    *resolved = {ProgramRole::Opener, *opener, "", SessionKind::Graphical};
    return StartOk;
  }

  std::string found;
  const ArchiverRole* role = nullptr;
  if (ULONG rc = LocateProgramFile(text, workingDir, &found, &role)) return rc;
  if (role != nullptr) {
    auto program = FindOnPath(role->program);
    if (!program) return StartFileNotFound;
    *resolved = {role->role, *program, "", SessionKind::TextWindow};
    return StartOk;
  }

  // What the file is comes from the same look at its first bytes as DosQueryAppType's.
  ULONG type = 0;
  APIRET typeRc = QueryAppTypeOfHostPath(found, type);
  bool dosCommandFile = EndsWithNoCase(found, ".bat") || EndsWithNoCase(found, ".btm");
  if (typeRc == NO_ERROR && (type & FAPPTYP_DOS) && (type & FAPPTYP_WINDOWS)) {
    return StartNoEmulator;  // a Windows program: nothing here runs it
  }
  if (dosCommandFile || (typeRc == NO_ERROR && (type & FAPPTYP_DOS))) {
    *resolved = {ProgramRole::DosProgram, found, "", SessionKind::DosWindow};
    return StartOk;
  }
  if (EndsWithNoCase(found, ".cmd")) {
    std::string cmd = KorvaneCmdPath();
    if (!IsExecutableFile(cmd)) return StartFileNotFound;
    if (access(found.c_str(), R_OK) != 0) return StartAccessDenied;
    *resolved = {ProgramRole::CommandInterpreter, cmd, found, SessionKind::TextWindow};
    return StartOk;
  }
  if (typeRc == ERROR_BAD_EXE_FORMAT && EndsWithNoCase(found, ".exe")) {
    return StartNoEmulator;  // a program of the original desktop itself
  }
  if (typeRc != NO_ERROR || access(found.c_str(), X_OK) != 0) return StartAccessDenied;
  SessionKind own = SessionKind::TextWindow;
  if ((type & 7) == FAPPTYP_WINDOWAPI) own = SessionKind::Graphical;
  if ((type & 7) == FAPPTYP_NOTWINDOWCOMPAT) own = SessionKind::TextFullScreen;
  *resolved = {ProgramRole::HostProgram, found, "", own};
  return StartOk;
}

ULONG PlanStart(const StartRequest& request, StartPlan* plan) {
  *plan = StartPlan{};
  if (request.parameters.find('\0') != std::string::npos) return StartBadParameter;
  if (!request.workingDir.empty() && !IsDirectory(request.workingDir)) return StartPathNotFound;
  SessionKind kind = SessionKindFromCategory(request.category);
  ResolvedProgram program;
  if (ULONG rc = ResolveProgram(request.program, kind, request.workingDir, &program)) return rc;
  if (kind == SessionKind::Default) kind = program.kind;

  // Every program started from here sees the same drives: korvane-cmd and the programs it
  // starts map drive paths through the very table this process has.
  plan->environment.push_back("KORVANE_DRIVES=" + DriveTableForChildren());

  std::vector<std::string> words = SplitParameters(request.parameters);
  std::vector<std::string>& argv = plan->argv;
  bool text = kind == SessionKind::TextWindow || kind == SessionKind::TextFullScreen;
  switch (program.role) {
    case ProgramRole::CommandInterpreter: {
      // The interpreter reads the parameter string itself, quotes and redirections
      // included, so it gets it whole and untouched.
      argv.push_back(program.path);
      std::string line = request.parameters;
      if (!program.commandFile.empty()) {
        line = "/C " + QuoteParameter(program.commandFile) + (line.empty() ? "" : " " + line);
      }
      if (!line.empty()) argv.push_back(line);
      text = kind != SessionKind::Graphical;
      break;
    }
    case ProgramRole::TextViewer: {
      std::vector<std::string> editor = SplitParameters(EnvOrEmpty("VISUAL"));
      if (editor.empty()) editor = SplitParameters(EnvOrEmpty("EDITOR"));
      std::optional<std::string> editorPath;
      if (!editor.empty()) editorPath = FindProgram(editor[0]);
      if (editorPath) {
        editor[0] = *editorPath;
        argv = editor;
        for (const auto& w : words) argv.push_back(FileArgument(w));
        text = true;
      } else {
        auto opener = FindOnPath("xdg-open");
        if (!opener) return StartFileNotFound;
        argv.push_back(*opener);
        if (!words.empty()) argv.push_back(FileArgument(words[0]));
        text = false;
      }
      break;
    }
    case ProgramRole::Opener:
      // The desktop's opener takes one document; the original viewers' further words
      // (topics to look up) have no counterpart there.
      argv.push_back(program.path);
      if (!words.empty()) argv.push_back(FileArgument(words[0]));
      text = false;
      break;
    case ProgramRole::HostProgram:
      argv.push_back(program.path);
      for (const auto& w : words) argv.push_back(HostArgument(w));
      if (IsDosKind(kind)) text = true;
      break;
    case ProgramRole::ArcArchiver:
    case ProgramRole::ArjUnpacker:
    case ProgramRole::LhaArchiver:
    case ProgramRole::ZooArchiver:
      if (ULONG rc = ArchiverArguments(program.role, program.path, words, &argv)) return rc;
      break;
    case ProgramRole::DosProgram:
    case ProgramRole::DefaultDos: {
      auto emulator = FindOnPath("dosbox");
      if (!emulator) return StartNoEmulator;
      argv.push_back(*emulator);
      if (program.role == ProgramRole::DosProgram) {
        argv.push_back(program.path);
      } else {
        // The DOS command processor's line: its switches, then the command file. The
        // emulator runs that file; the rest of the line cannot be handed over without
        // being read as DOS commands, so it stays behind.
        for (const auto& w : words) {
          if (w.size() == 2 && w[0] == '/' && std::strchr("cCkKsSqQ", w[1])) continue;
          argv.push_back(FileArgument(w));
          break;
        }
      }
      text = false;
      break;
    }
  }

  plan->workingDir = request.workingDir;
  if (text && request.terminal != TerminalUse::Never &&
      (request.terminal == TerminalUse::Always || HasDisplay())) {
    std::optional<std::string> terminal = FindTerminal();
    if (terminal) {
      std::vector<std::string> wrapped{*terminal};
      if (request.minimized && BaseName(*terminal) == "xterm") wrapped.push_back("-iconic");
      wrapped.push_back("-e");
      wrapped.insert(wrapped.end(), argv.begin(), argv.end());
      argv = std::move(wrapped);
      plan->inTerminal = true;
    } else if (request.terminal == TerminalUse::Always) {
      return StartFileNotFound;
    }
  }
  return StartOk;
}

ULONG CheckStart(std::string_view program, std::string_view parameters) {
  StartRequest request;
  request.program = std::string(program);
  request.parameters = std::string(parameters);
  request.terminal = TerminalUse::Never;
  StartPlan plan;
  return PlanStart(request, &plan);
}

ULONG QueryProgramType(std::string_view programText, ULONG* flags) {
  std::string_view text = programText;
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  if (text.empty() || text.find('\0') != std::string_view::npos) return ERROR_INVALID_PARAMETER;
  if (AppTypeOfRole(text, flags)) return NO_ERROR;
  std::string found;
  const ArchiverRole* role = nullptr;
  // The locator's reasons are the file services' codes 2, 3 and 5.
  if (ULONG rc = LocateProgramFile(text, "", &found, &role)) return rc;
  if (role != nullptr) {
    if (!FindOnPath(role->program)) return ERROR_FILE_NOT_FOUND;
    *flags = FAPPTYP_WINDOWCOMPAT;  // the archivers are text programs
    return NO_ERROR;
  }
  ULONG type = 0;
  if (APIRET rc = QueryAppTypeOfHostPath(found, type)) return rc;
  *flags = type;
  return NO_ERROR;
}

std::string RelativeFileWord(std::string_view name) {
  if ((!name.empty() && name.front() == '-') || IsDrivePath(name)) return "./" + std::string(name);
  return std::string(name);
}

bool IsExecutableHere(std::string_view name) {
  return !name.empty() && IsExecutableFile("./" + std::string(name));
}

bool IsRegularFileHere(std::string_view name) {
  return !name.empty() && IsRegularFile("./" + std::string(name));
}

ULONG StartProgramProcess(const StartRequest& request, ProgramEnded ended, ULONG* handle) {
  *handle = 0;
  StartPlan plan;
  if (ULONG rc = PlanStart(request, &plan)) return rc;
  pid_t pid = 0;
  std::lock_guard<std::mutex> lock(liveMutex);
  if (ULONG rc = Spawn(plan, -1, &pid)) return rc;
  livePrograms.insert(pid);
  *handle = static_cast<ULONG>(pid);
  std::thread([pid, ended = std::move(ended)] {
    // Wait without reaping first: while the ended program is a zombie its id cannot be
    // given to another process, so TerminateProgramProcess never signals a stranger.
    siginfo_t info;
    int rc;
    do {
      rc = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    } while (rc != 0 && errno == EINTR);
    int status = -1;
    {
      std::lock_guard<std::mutex> lock(liveMutex);
      livePrograms.erase(pid);
      int waitStatus = 0;
      if (waitpid(pid, &waitStatus, 0) == pid) status = StatusOf(waitStatus);
    }
    if (ended) ended(static_cast<ULONG>(pid), status);
  }).detach();
  return StartOk;
}

bool TerminateProgramProcess(ULONG handle) {
  std::lock_guard<std::mutex> lock(liveMutex);
  pid_t pid = static_cast<pid_t>(handle);
  if (handle == 0 || livePrograms.count(pid) == 0) return false;
  return kill(pid, SIGTERM) == 0;
}

ULONG RunAndWait(const StartPlan& plan, int stdoutFd, int* status) {
  *status = -1;
  pid_t pid = 0;
  if (ULONG rc = Spawn(plan, stdoutFd, &pid)) return rc;
  int waitStatus = 0;
  pid_t got;
  do {
    got = waitpid(pid, &waitStatus, 0);
  } while (got < 0 && errno == EINTR);
  if (got == pid) *status = StatusOf(waitStatus);
  return StartOk;
}

}  // namespace korvane::platform
