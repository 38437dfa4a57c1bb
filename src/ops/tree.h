// The walk over a whole directory tree: copying a tree into a target directory and deleting a
// tree, with the questions and reports of every entry on the way.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ops/progress.h"
#include "platform/dirtree.h"

// Modes of TreeOperation.
constexpr int TreeCopy = 5;
constexpr int TreeDelete = 8;

// A deletion refused with access denied is reported as this code, whose text offers to ignore
// the read-only attribute.
constexpr LONG kReadOnlyRefused = 8;

// Results of TreeOperation. The caller reports 1, 4, 6 and 7 through ReportOperationError,
// which shows message 200 + the result.
constexpr int kTreeDone = 0;
constexpr int kTreeTargetNotMade = 1;  // TreeCopy: the target directory could not be made
constexpr int kTreeNoSourceDrive = 4;  // the source directory's drive is not there
constexpr int kTreeNoSourceDir = 6;    // the source directory cannot be read
constexpr int kTreeNotRemoved = 7;     // TreeDelete: the emptied directory stays
constexpr int kTreeCancelled = 8;      // cancelAll was set: the caller only stops
constexpr int kTreeLeftInPlace = 9;    // TreeDelete: entries the user skipped, or that a
                                       // move never copied (or that changed since), stay
                                       // with the directories holding them; nothing to report

// Paths below a copied directory with what the entry at each was when it was copied. Paths
// are added in the order of the walk, at the cost of appending them; the first look-up builds
// the index, and a path added again counts as it was added last.
class TreeCopiedEntries {
 public:
  void Add(const std::string& relative, const korvane::platform::TreeEntryStamp& stamp);
  // What was recorded for relative; nullptr when nothing was.
  const korvane::platform::TreeEntryStamp* Find(const std::string& relative) const;
  size_t count(const std::string& relative) const { return Find(relative) ? 1 : 0; }
  size_t size() const;

 private:
  void BuildIndex() const;
  struct Entry {
    size_t at, length;  // of the path in paths_
    korvane::platform::TreeEntryStamp stamp;
  };
  std::string paths_;  // every path, one after another
  std::vector<Entry> entries_;
  mutable std::unordered_map<std::string_view, size_t> index_;  // empty until looked up
};

// What the last copy walk carried over whole: the paths (below the copied directory, parts
// joined by "/", which no name holds) of every file and link that reached the target
// complete, with what each was when it was copied. The source deletion of a cross-drive move
// removes only these, so a file that was skipped, failed or changed since stays in the source
// together with every directory holding it.
struct TreeCopyRecord {
  std::string source;        // the directory the walk copied, as it was shown
  std::string sourceEntry;   // the same as the services were given it
  std::string target;        // the directory it copied into
  TreeCopiedEntries copied;  // and what each was
  bool incomplete = false;   // some entry was skipped or failed
  bool cancelled = false;    // the walk stopped on cancelAll
};

// Copies (TreeCopy) the tree below dir into target, making directories as needed, or deletes
// (TreeDelete, target empty) everything below dir and then dir itself. dir and target are full
// paths of any length; the walk appends a separator and an entry's name to them while it works
// on that entry and cuts it off again, so both hold their text again when it returns. The
// current drive and directories are left as they were. Symbolic links are never followed:
// a link is copied as a link and deleted as a link. Files and subdirectories are worked on in
// listing order, each subdirectory finished before the walk goes on; a read-only file, an
// existing target or any other failure is asked about where it happens (Retry, Skip file,
// Cancel, and Yes and All files for an existing target). Skip file leaves the entry, and the
// directories holding it, in place and goes on.
int TreeOperation(std::string& dir, std::string& target, int mode);
// The same for a top directory whose name a drive path cannot spell (it holds "\" or ":"):
// dirEntry and targetEntry name the two directories for the services (a literal form, see
// korvane::platform::LiteralPath), dir and target are the paths shown to the user.
int TreeOperationOn(const std::string& dirEntry, const std::string& targetEntry, std::string& dir,
                    std::string& target, int mode);

// TreeDelete restricted to what a copy walk carried over whole (see TreeCopyRecord): entries
// not in record, or changed since they were copied, stay without a question, and so do the
// directories holding them.
int TreeDeleteCopied(std::string& dir, const TreeCopyRecord& record);

// The record of the last top-level TreeCopy walk. Each such walk starts a new one.
const TreeCopyRecord& LastTreeCopy();
// Forgets it, once the source deletion of a move has used it.
void ForgetLastTreeCopy();

// Deletes a file or link, asking after a failure: a refusal becomes the read-only question,
// whose Retry clears the attributes first. shownName is what the error dialog names. Cancel
// sets cancelAll. True when the entry is gone.
bool DeleteWithQuestion(PCSZ path, PCSZ shownName, OperationKind kind);
