// Replacing an existing target without ever losing it: what the copy and move steps do after
// the user's Yes, and the free names they and the rename step pass through.
#pragma once

#include <string>

#include "platform/dos.h"

// The error shown when a directory would be copied or moved into itself or below itself.
constexpr LONG kIntoItself = 98;

// Copies source to target; with replace an existing target is overwritten, a read-only one
// too (its attributes are given back when the copy fails). The old target stays whole until
// the new one is complete. made tells what the copy of a file is, as a search would find it
// (made.cchName is 0 when it cannot tell).
APIRET CopyFileOver(const std::string& source, const std::string& target, bool replace,
                    FILEFINDBUF3& made);

// Moves source (a service path) to name in the directory targetDirectory. An existing target
// of the same kind (file or directory) is replaced without ever being missing before its
// replacement is in place (MoveReplacing); a failure leaves it as it was. A target of the
// other kind is never replaced (answers 5).
APIRET MoveOver(const std::string& source, const std::string& targetDirectory,
                const std::string& name);

// Gives the bare entry name (in the current directory) a free hidden name of the same
// directory and answers it in freeName; never replaces anything.
APIRET MoveToFreeName(const std::string& directory, const std::string& name, std::string& freeName);

// True when target (a drive path, existing or not) is the directory source itself or lies
// below it, through whatever links or drive letters.
bool LeadsIntoItself(const std::string& source, const std::string& target);
