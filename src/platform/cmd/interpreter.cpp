#include "platform/cmd/interpreter.h"

#include "platform/dos.h"
#include "platform/programs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace korvane::cmd {

using platform::CommandWord;

namespace {

// Command files may call command files; a file that calls itself must end somewhere.
constexpr int kMaxDepth = 16;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

using platform::EndsWithNoCase;
using platform::EqualsNoCase;

bool IsCommandFileName(std::string_view name) {
  return EndsWithNoCase(name, ".cmd") || EndsWithNoCase(name, ".bat") ||
         EndsWithNoCase(name, ".btm");
}

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

void Complain(const std::string& text) { WriteAll(STDERR_FILENO, "korvane-cmd: " + text + "\n"); }

// A name the user gave for a file: a drive path becomes its host path, "NUL" the null device.
// Empty when the name is a drive path on a drive that is not ready: it must not fall back to a
// file of that odd name in the current directory.
std::string HostFileName(const std::string& name) {
  if (EqualsNoCase(name, "nul")) return "/dev/null";
  if (platform::IsDrivePath(name)) return platform::HostPathOfDrivePath(name).value_or("");
  return name;
}

std::string NotReady(const std::string& name) {
  return "drive " + name.substr(0, 2) + " is not ready";
}

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// The first word as written, for the checks that come before any splitting.
std::string_view FirstRawWord(std::string_view line) {
  size_t end = 0;
  while (end < line.size() && !IsBlank(line[end]) && line[end] != '>') ++end;
  return line.substr(0, end);
}

const char* StartErrorText(ULONG rc) {
  switch (rc) {
    case platform::StartFileNotFound: return "not found";
    case platform::StartPathNotFound: return "directory not found";
    case platform::StartAccessDenied: return "not a program that can be run";
    case platform::StartNoEmulator: return "a DOS or foreign program, and no emulator to run it";
    case platform::StartBadParameter: return "holds a character that cannot be passed";
    case platform::StartNotEnoughMemory: return "not enough memory";
    default: return "cannot be started";
  }
}

}  // namespace

int Interpreter::RunSession(std::string_view line) {
  std::vector<CommandWord> words = platform::SplitCommandLine(line, false);
  bool keep = false, once = false;
  size_t commandStart = line.size();
  size_t i = 0;
  for (; i < words.size(); ++i) {
    const std::string& w = words[i].text;
    if (EqualsNoCase(w, "/K")) {
      keep = true;
    } else if (EqualsNoCase(w, "/C")) {
      once = true;
    } else if (!EqualsNoCase(w, "/S") && !EqualsNoCase(w, "/Q")) {
      break;
    }
  }
  if (i < words.size()) commandStart = words[i].begin;
  std::string_view command = line.substr(commandStart);
  if (!command.empty()) RunLine(command);
  if (!exitRequested_ && (keep || (command.empty() && !once))) Prompt();
  return lastStatus_;
}

int Interpreter::RunLine(std::string_view line) {
  line = TrimLeft(line);
  while (!line.empty() && line.front() == '@') line = TrimLeft(line.substr(1));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // A remark is skipped before anything in it could be read as a redirection.
  std::string_view first = FirstRawWord(line);
  if (line.empty() || EqualsNoCase(first, "rem") || line.substr(0, 2) == "::" ||
      line.front() == ':') {
    return lastStatus_;
  }

  std::vector<CommandWord> parsed = platform::SplitCommandLine(line, true);
  std::vector<std::string> words;
  int outFd = -1;
  for (const auto& w : parsed) {
    if (w.kind == CommandWord::Text) {
      words.push_back(w.text);
      continue;
    }
    if (w.text.empty()) {
      Complain("no file named after \">\"");
      if (outFd >= 0) close(outFd);
      return lastStatus_ = 1;
    }
    std::string target = HostFileName(w.text);
    if (target.empty()) {
      Complain("cannot write " + w.text + ": " + NotReady(w.text));
      if (outFd >= 0) close(outFd);
      return lastStatus_ = 1;
    }
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC |
                (w.kind == CommandWord::RedirectAppend ? O_APPEND : O_TRUNC);
    int fd = open(target.c_str(), flags, 0666);
    if (fd < 0) {
      Complain("cannot write " + w.text + ": " + std::strerror(errno));
      if (outFd >= 0) close(outFd);
      return lastStatus_ = 1;
    }
    // As in every command interpreter, each redirection creates its file; the last one
    // receives the output.
    if (outFd >= 0) close(outFd);
    outFd = fd;
  }

  int status = 0;
  if (words.empty()) {
    status = 0;
  } else if (!Builtin(words, outFd >= 0 ? outFd : STDOUT_FILENO, &status)) {
    if (IsCommandFileName(words[0])) {
      std::string file = HostFileName(words[0]);
      if (file.empty()) {
        Complain("cannot read " + words[0] + ": " + NotReady(words[0]));
        status = 1;
      } else {
        status = RunCommandFile(file, outFd);
      }
    } else {
      status = RunProgram(words, outFd);
    }
  }
  if (outFd >= 0) close(outFd);
  return lastStatus_ = status;
}

bool Interpreter::Builtin(const std::vector<std::string>& words, int outFd, int* status) {
  const std::string& name = words[0];
  *status = 0;
  if (EqualsNoCase(name, "echo") || EqualsNoCase(name, "echo.")) {
    if (words.size() == 2 && (EqualsNoCase(words[1], "off") || EqualsNoCase(words[1], "on"))) {
      return true;  // commands are never echoed, so there is nothing to switch
    }
    std::string text;
    for (size_t i = 1; i < words.size(); ++i) {
      if (i > 1) text += ' ';
      text += words[i];
    }
    WriteAll(outFd, text + "\n");
    return true;
  }
  if (EqualsNoCase(name, "exit")) {
    exitRequested_ = true;
    *status = words.size() > 1 ? std::atoi(words[1].c_str()) : lastStatus_;
    return true;
  }
  if (EqualsNoCase(name, "cd") || EqualsNoCase(name, "chdir") || EqualsNoCase(name, "cd..")) {
    std::string target = EqualsNoCase(name, "cd..") ? ".." : "";
    for (size_t i = 1; i < words.size() && target.empty(); ++i) {
      if (!EqualsNoCase(words[i], "/d")) target = words[i];
    }
    if (target.empty()) {
      char here[4096];
      WriteAll(outFd, std::string(getcwd(here, sizeof here) ? here : "") + "\n");
      return true;
    }
    std::string host = HostFileName(target);
    if (host.empty()) {
      Complain("cannot change to " + target + ": " + NotReady(target));
      *status = 1;
    } else if (chdir(host.c_str()) != 0) {
      Complain("cannot change to " + target + ": " + std::strerror(errno));
      *status = 1;
    }
    return true;
  }
  if (words.size() == 1 && name.size() == 2 && name[1] == ':' && platform::IsDrivePath(name)) {
    auto host = platform::HostPathOfDrivePath(name);
    if (!host || chdir(host->c_str()) != 0) {
      Complain("drive " + name + " is not ready");
      *status = 1;
    }
    return true;
  }
  return false;
}

int Interpreter::RunProgram(const std::vector<std::string>& words, int outFd) {
  // The words go on exactly as they were read: each is quoted again so that the starter reads
  // back the same words, whatever characters they hold.
  platform::StartRequest request;
  request.program = words[0];
  for (size_t i = 1; i < words.size(); ++i) {
    if (i > 1) request.parameters += ' ';
    request.parameters += platform::QuoteParameter(words[i]);
  }
  request.terminal = platform::TerminalUse::Never;
  platform::StartPlan plan;
  ULONG rc = platform::PlanStart(request, &plan);
  int status = -1;
  if (rc == platform::StartOk) rc = platform::RunAndWait(plan, outFd, &status);
  if (rc != platform::StartOk) {
    Complain(words[0] + ": " + StartErrorText(rc));
    return rc == platform::StartFileNotFound ? 127 : 126;
  }
  return status < 0 ? 1 : status;
}

namespace {

// A line of a command file ends at a line feed outside double quotes: a quoted file name may
// hold a line feed of its own and still be one word of its command.
size_t LineEnd(const std::string& text, size_t pos) {
  bool quoted = false;
  for (size_t i = pos; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == '\n' && !quoted) return i;
  }
  return text.size();
}

}  // namespace

int Interpreter::RunCommandFile(const std::string& hostPath, int outFd) {
  if (depth_ >= kMaxDepth) {
    Complain(hostPath + ": command files nested too deeply");
    return 1;
  }
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Complain("cannot read " + hostPath + ": " + std::strerror(errno));
    return 1;
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);

  // Output sent to a file for the whole command file reaches every command in it.
  int savedOut = -1;
  if (outFd >= 0) {
    savedOut = dup(STDOUT_FILENO);
    dup2(outFd, STDOUT_FILENO);
  }
  ++depth_;
  int status = 0;
  size_t pos = 0;
  while (pos < text.size() && !exitRequested_) {
    size_t end = LineEnd(text, pos);
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    if (line.find('\0') != std::string_view::npos) {
      Complain(hostPath + ": a line holds a NUL byte and is skipped");
      continue;
    }
    if (TrimLeft(line).empty() || (!line.empty() && TrimLeft(line) == "\r")) continue;
    status = RunLine(line);
  }
  --depth_;
  if (savedOut >= 0) {
    dup2(savedOut, STDOUT_FILENO);
    close(savedOut);
  }
  return status;
}

namespace {

// One line of standard input, read a byte at a time: a program started from the prompt shares
// the input, and must find the lines typed after its own command still unread.
bool ReadInputLine(std::string& line) {
  line.clear();
  char c;
  for (;;) {
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return !line.empty();
    if (c == '\n') return true;
    line += c;
  }
}

// The prompt names the current directory as the file manager would show it.
std::string PromptText() {
  char here[4096];
  std::string host = getcwd(here, sizeof here) ? here : "";
  std::string drivePath = platform::DrivePathFromHostPath(host);
  return (drivePath.empty() ? host : drivePath) + ">";
}

}  // namespace

int Interpreter::Prompt() {
  std::string line;
  for (;;) {
    WriteAll(STDOUT_FILENO, PromptText());
    if (!ReadInputLine(line)) break;
    RunLine(line);
    if (exitRequested_) break;
  }
  return lastStatus_;
}

}  // namespace korvane::cmd
