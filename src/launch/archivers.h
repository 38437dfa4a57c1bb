// The archivers: an archive's format by its first bytes, listing an archive into the text
// viewer, packing entries through a command file, and unpacking into another directory.
#pragma once

#include <cstddef>
#include <string>

#include "pm/pm.h"

// The temporary files, in the settings' temporary directory.
constexpr PCSZ kArchiveCommandFile = "KXAdd.Cmd";
constexpr PCSZ kArchiveListFile = "Korvex.$$$";
// What the file manager hands to the command interpreter.
constexpr PCSZ kCommandInterpreter = "c:\\os2\\CMD.EXE";
// A line of the command file stays below this many characters when its names allow.
constexpr size_t kArchiveLineLimit = 128;

// 1 to 5 (Zip, Arj, Lha, Zoo, Arc) for an archive of a format the settings know, 0 otherwise.
// name is relative to the current directory.
int IdentifyArchive(PCSZ name);

// Lists archive name (relative to the current directory) with archiver k (1 to 5) into the list
// file and shows it in the text viewer, waiting for the viewer when waitViewer is set.
void ListArchive(PCSZ name, int k, int waitViewer);

// Starts the command for packing into archivePath (a drive path): continuation 0 creates the
// command file, 1 begins another line of it. False when the file cannot be made or the
// archiver cannot pack, which has been reported.
bool BeginArchiveCommand(PCSZ program, PCSZ switches, PCSZ archivePath, int continuation);
// Adds a name (relative to the current directory) to the command, on a new line when the
// current one would reach the line limit.
void AddArchiveName(PCSZ name);
// Closes the command file and has the command interpreter run it: variant 0 waits for it, 1
// runs it minimised without waiting. DropArchiveCommand closes it without running it.
void RunArchiveCommand(int variant);
void DropArchiveCommand();

// Unpacks archive name of the source directory into the target directory (both panel paths)
// with its archiver; code 19 waits for it, 20 runs it minimised without waiting. False when
// name is no archive the settings know.
bool ExtractArchive(PCSZ name, PCSZ sourcePath, PCSZ targetPath, LONG code);

// tempDir and a file name in it, whole however long tempDir is.
std::string TempFile(PCSZ fileName);
