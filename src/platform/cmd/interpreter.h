// korvane-cmd's interpreter: the command lines that the file manager hands to "CMD.EXE", and the
// command files it writes, run one command at a time with nothing expanded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane::cmd {

class Interpreter {
 public:
  // The whole line the interpreter was started with: leading switches (/C run and end, /K run
  // and then read commands from standard input, /S and /Q accepted), then one command.
  // Without a command, reads commands from standard input. Returns the exit status.
  int RunSession(std::string_view line);

  // One command: a built-in (cd, echo, exit, rem, a drive change), a command file (.cmd,
  // .bat, .btm) run line by line, or a program. ">" and ">>" outside quotes send its output to
  // a file. Returns its status.
  int RunLine(std::string_view line);

  int RunCommandFile(const std::string& hostPath, int outFd);

  // Reads and runs lines from standard input until "exit" or the end of input.
  int Prompt();

 private:
  // Runs a built-in command; false when `words` names none.
  bool Builtin(const std::vector<std::string>& words, int outFd, int* status);
  int RunProgram(const std::vector<std::string>& words, int outFd);

  int lastStatus_ = 0;
  bool exitRequested_ = false;
  int depth_ = 0;
};

}  // namespace korvane::cmd
