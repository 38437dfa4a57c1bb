// User functions: a configured command line whose placeholders are replaced by the selected
// entries, the panels' directories, an answer of the user or a chosen file, then started.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "pm/pm.h"

// The entries a command line is expanded for: none (a run without a selection), one, or for
// a function that takes the whole selection, all of them in list order.
struct EntryText {
  std::vector<std::string> names;
};

// Expands a command line. The program part runs to the first blank outside double quotes (a
// quoted program keeps its quotes and ends at its closing quote); the rest is the parameter
// text, with %f (the entries), %F (the entries with the source directory before them), %s and
// %t (the directories with a trailing backslash), %q"prompt" (the user's answer and a blank) and
// %r"spec" (a chosen file and a blank) replaced and every other %x dropped. Every name and path
// a placeholder puts in is one quoted parameter that the starter reads back exactly; several
// entries give one parameter each. 0 done, 1 the user refused a question.
int FileReq(PCSZ cmdLine, const EntryText& entries, PCSZ source, PCSZ target, std::string& program,
            std::string& parameters);

// Runs user function n for the entry name (empty: a run without a selection) of the panel of
// list listId. cancel and skip are the dispatcher's flags, or null for a run that opens a file.
// 1 the request is to stop, -1 a panel it needs shows no directory, 0 otherwise.
int RunUserFunction(ULONG listId, PCSZ name, PCSZ source, PCSZ target, LONG n,
                    std::atomic<LONG>* cancel, std::atomic<LONG>* skip, int multi);

// The row of the first user function whose extension list holds extension (compared whole and
// without regard to case; blanks count), or -1.
LONG FindFunctionForExtension(PCSZ extension);
// Whether the extension list of user function row holds extension, compared as above.
bool FunctionTakesExtension(LONG row, PCSZ extension);

// Asks for one line of text under a prompt in the entry dialog. False when the user cancelled
// or answered nothing; the answer is in dialogText.
bool AskForText(PCSZ prompt);

// The parameter word that names a file relative to the current directory, exactly, to any
// program: quoted, and with "./" before a name that would pass for an option or a drive path.
std::string FileParameter(PCSZ name);

// The drive path of the entry name of directory, as the starter maps it to exactly that file:
// directory, a backslash unless it ends in one, and name; a name holding "\" or ":" would read
// as several names or a drive, so then it is the platform's literal form.
std::string EntryDrivePath(PCSZ directory, PCSZ name);
