// korvane-cmd: the command interpreter that stands in for the original desktop's CMD.EXE.
//
// Its command line is one text, as on the original platform: the starter passes the parameter
// string as a single argument; several arguments, as a person types them in a shell, are joined
// with blanks. Nothing in it is ever expanded: no variables, wildcards, back-quotes, pipes or
// command separators; double quotes group words and ">" or ">>" outside quotes send the output
// to a file. "/S" is accepted and changes nothing, since quotes are always taken word by word.
#include "platform/cmd/interpreter.h"

#include <string>

int main(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  korvane::cmd::Interpreter interpreter;
  return interpreter.RunSession(line) & 0xFF;
}
