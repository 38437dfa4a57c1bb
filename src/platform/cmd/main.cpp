// korvane-cmd: the command interpreter that stands in for the original desktop's CMD.EXE.
//
// Its command line is one text, as on the original platform: the starter passes the parameter
// string as a single argument; several arguments, as a person types them in a shell, are joined
// with blanks. Nothing in it is ever expanded: no variables, wildcards, back-quotes, pipes or
// command separators; double quotes group words and ">" or ">>" outside quotes send the output
// to a file. "/S" is accepted and changes nothing, since quotes are always taken word by word.
#include "platform/cmd/interpreter.h"

#include <cstdio>
#include <string>

namespace {

const char kHelp[] =
    "Usage: korvane-cmd [/C | /K] [/S] [/Q] [command]\n"
    "Korvane's command interpreter: runs one command line, a command file or, without a\n"
    "command, the lines read from standard input. Nothing is expanded; double quotes group\n"
    "words and > or >> send the output to a file. Drive paths (C:\\dir\\file) are mapped\n"
    "through $KORVANE_DRIVES.\n\n"
    "  /C      run the command, then end with its status\n"
    "  /K      run the command, then read commands from standard input until exit\n"
    "  /S, /Q  accepted, changing nothing\n"
    "  --help  show this text and end\n\n"
    "Commands: cd, echo, exit [status], rem, a drive change (D:), command files (.cmd, .bat,\n"
    ".btm) and programs. See korvane-cmd(1).\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "/?")) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  korvane::cmd::Interpreter interpreter;
  return interpreter.RunSession(line) & 0xFF;
}
