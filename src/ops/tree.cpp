// The tree walk: copying a directory tree into a target directory and deleting a tree. Each
// level is listed once and worked through in listing order; every failure is asked about
// where it happens, with the file or directory concerned.
#include "ops/tree.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "programstate/globals.h"
#include "ops/operation.h"
#include "ops/progress.h"
#include "ops/worker.h"
#include "platform/dirtree.h"
#include "platform/dos.h"

namespace {

using korvane::platform::HTREEDIR;
using korvane::platform::kNoDirectory;
using korvane::platform::TreeEntry;

// One walk from its top directory down.
struct Walk {
  int mode = TreeCopy;
  TreeCopyRecord* record = nullptr;      // TreeCopy: what reached the target whole
  const TreeCopyRecord* only = nullptr;  // TreeDelete: remove only what this lists
  std::string relative;                  // the entry's path below the top directory
};

// The directories one level of the walk works in: the source, and for TreeCopy the target.
struct Level {
  HTREEDIR source = kNoDirectory;
  HTREEDIR target = kNoDirectory;
  ~Level() {
    korvane::platform::CloseTreeDirectory(source);
    korvane::platform::CloseTreeDirectory(target);
  }
};

// Only the worker walks trees, one at a time.
TreeCopyRecord lastCopy;

// Appends a separator and name to path; answers the length to cut it back to.
size_t Append(std::string& path, const std::string& name) {
  const size_t length = path.size();
  if (path.empty() || path.back() != '\\') path += '\\';
  path += name;
  return length;
}

size_t AppendRelative(std::string& relative, const std::string& name) {
  const size_t length = relative.size();
  if (!relative.empty()) relative += '/';  // no name holds a slash, so no path is ambiguous
  relative += name;
  return length;
}

// The file's step in the progress dialog: the counter and the bar stay at the top-level entry,
// only the file's name changes (at most once a redraw interval).
void ShowFile(const std::string& path) {
  --progressDone;
  ProgressStep(progressDialog, path.c_str());
}

void NotifyTargetNotMade(APIRET rc) {
  CHAR text[64];
  std::snprintf(text, sizeof text, "Unable to create dir: RC = %ld", static_cast<long>(rc));
  ShowNotification(mainFrame, text);
}

// Opens the copy's top target directory, making it when it is not there; 0, or 1 after
// telling the user. A link is never copied into.
int OpenTopTarget(const std::string& entry, HTREEDIR& target) {
  if (korvane::platform::OpenTreeDirectory(entry.c_str(), target) == NO_ERROR) return kTreeDone;
  APIRET rc = DosCreateDir(entry.c_str(), nullptr);
  if (rc == NO_ERROR) rc = korvane::platform::OpenTreeDirectory(entry.c_str(), target);
  if (rc == NO_ERROR) return kTreeDone;
  NotifyTargetNotMade(rc);
  return kTreeTargetNotMade;
}

// The same for a subdirectory of the target.
int OpenSubTarget(HTREEDIR parent, const std::string& name, HTREEDIR& target) {
  APIRET rc = korvane::platform::MakeTreeSubdirectory(parent, name);
  if (rc == ERROR_ACCESS_DENIED) rc = NO_ERROR;  // there already; opening tells what it is
  if (rc == NO_ERROR) rc = korvane::platform::OpenTreeSubdirectory(parent, name, target);
  if (rc == NO_ERROR) return kTreeDone;
  NotifyTargetNotMade(rc);
  return kTreeTargetNotMade;
}

int SourceFailure(APIRET rc) {
  return rc == ERROR_INVALID_DRIVE || rc == ERROR_NOT_READY ? kTreeNoSourceDrive : kTreeNoSourceDir;
}

// Copies one file (or link) of the walk, with the overwrite question for an existing target.
// True when it reached the target whole.
bool CopyOne(const Level& level, const TreeEntry& entry, const std::string& dir,
             const std::string& target, korvane::platform::TreeEntryStamp& copied) {
  const std::string& name = entry.name;
  // Agreeing to overwrite once holds for the rest of this file's tries.
  bool force = false;
  if (overwriteAll) korvane::platform::ClearTreeEntryAttributes(level.target, name);
  APIRET rc = korvane::platform::CopyTreeEntry(level.source, name, level.target, name,
                                               DCPY_FAILEAS | (overwriteAll ? DCPY_EXISTING : 0),
                                               entry.file, &copied);
  while (rc != NO_ERROR) {
    const LONG answer =
        ReportOperationError(static_cast<LONG>(rc), dir.c_str(), target.c_str(), kOpCopy);
    if (answer == kAnswerCancel) {
      cancelAll = 1;
      return false;
    }
    if (answer != kAnswerRetry && answer != kAnswerAllFiles) return false;
    if (rc == ERROR_ACCESS_DENIED) force = true;
    if (answer == kAnswerAllFiles) {
      force = true;
      overwriteAll = 1;
    }
    if (force) korvane::platform::ClearTreeEntryAttributes(level.target, name);
    rc = korvane::platform::CopyTreeEntry(level.source, name, level.target, name,
                                          DCPY_FAILEAS | (force ? DCPY_EXISTING : 0), false,
                                          &copied);
  }
  return true;
}

// The question loop of a deletion: a refusal becomes the read-only question, whose Retry
// clears the attributes before the next try.
template <typename Remove, typename Clear>
bool DeleteAsking(Remove remove, Clear clear, PCSZ shownName, OperationKind kind) {
  APIRET rc = remove();
  while (rc != NO_ERROR) {
    if (rc == ERROR_ACCESS_DENIED) rc = kReadOnlyRefused;
    const LONG answer = ReportOperationError(static_cast<LONG>(rc), shownName, "", kind);
    if (answer == kAnswerCancel) {
      cancelAll = 1;
      return false;
    }
    if (answer != kAnswerRetry) return false;
    if (rc == kReadOnlyRefused) clear();
    rc = remove();
  }
  return true;
}

int WalkLevel(Walk& walk, Level& level, std::string& dir, std::string& target);

// One try at a subdirectory: opens it (and its target), walks it and, deleting, removes it.
int WalkSubdirectoryOnce(Walk& walk, const Level& parent, const std::string& name, std::string& dir,
                         std::string& target) {
  Level level;
  if (walk.mode == TreeCopy) {
    const int rc = OpenSubTarget(parent.target, name, level.target);
    if (rc != kTreeDone) return rc;
  }
  APIRET rc = korvane::platform::OpenTreeSubdirectory(parent.source, name, level.source);
  if (rc != NO_ERROR) return SourceFailure(rc);
  const int result = WalkLevel(walk, level, dir, target);
  if (result != kTreeDone || walk.mode != TreeDelete) return result;
  korvane::platform::CloseTreeDirectory(level.source);
  level.source = kNoDirectory;
  rc = korvane::platform::RemoveTreeSubdirectory(parent.source, name);
  return rc == NO_ERROR ? kTreeDone : kTreeNotRemoved;
}

// A subdirectory of the walk, with Retry, Skip file and Cancel after a failure. True when it
// was finished whole.
bool WalkSubdirectory(Walk& walk, const Level& parent, std::string& dir, std::string& target,
                      const TreeEntry& entry) {
  const size_t dirLength = Append(dir, entry.name);
  const size_t targetLength = walk.mode == TreeCopy ? Append(target, entry.name) : target.size();
  const size_t relativeLength = AppendRelative(walk.relative, entry.name);
  bool whole = false;
  for (;;) {
    const int rc = WalkSubdirectoryOnce(walk, parent, entry.name, dir, target);
    if (rc == kTreeDone) {
      whole = true;
      break;
    }
    if (rc == kTreeCancelled || rc == kTreeLeftInPlace) break;
    const LONG answer = ReportOperationError(rc, dir.c_str(), target.c_str(),
                                             walk.mode == TreeCopy ? kOpCopy : kOpDelete);
    if (answer == kAnswerCancel) cancelAll = 1;
    if (answer != kAnswerRetry) break;
  }
  dir.resize(dirLength);
  target.resize(targetLength);
  walk.relative.resize(relativeLength);
  return whole;
}

// A file (or link) of the walk. True when it was copied or deleted.
bool WalkFile(Walk& walk, const Level& level, std::string& dir, std::string& target,
              const TreeEntry& entry) {
  const size_t dirLength = Append(dir, entry.name);
  const size_t relativeLength = AppendRelative(walk.relative, entry.name);
  bool done = false;
  if (walk.mode == TreeCopy) {
    const size_t targetLength = Append(target, entry.name);
    ShowFile(dir);
    korvane::platform::TreeEntryStamp copied;
    done = CopyOne(level, entry, dir, target, copied);
    if (done && walk.record) walk.record->copied.Add(walk.relative, copied);
    target.resize(targetLength);
  } else {
    // A move's deletion removes only what its copy carried over whole and what is still as
    // it was then: anything else is the only copy.
    const korvane::platform::TreeEntryStamp* expected = nullptr;
    if (walk.only) expected = walk.only->copied.Find(walk.relative);
    bool changed = false;
    const auto remove = [&] {
      const APIRET rc = korvane::platform::DeleteTreeEntry(level.source, entry.name, expected);
      changed = expected && rc == ERROR_SHARING_VIOLATION;
      return changed ? NO_ERROR : rc;  // left without a question
    };
    if (!walk.only || expected) ShowFile(dir);
    done = (!walk.only || expected) &&
           DeleteAsking(
               remove,
               [&] {
                 // The directory's own read-only attribute refuses the deletion as well.
                 korvane::platform::ClearTreeEntryAttributes(level.source, entry.name);
                 korvane::platform::ClearTreeDirectoryReadOnly(level.source);
               },
               entry.name.c_str(), kOpDelete) &&
           !changed;
  }
  dir.resize(dirLength);
  walk.relative.resize(relativeLength);
  return done;
}

// Copies or deletes everything in the level's source directory, in listing order.
int WalkLevel(Walk& walk, Level& level, std::string& dir, std::string& target) {
  std::vector<TreeEntry> entries;
  const APIRET rc = korvane::platform::ListTreeDirectory(level.source, entries);
  if (rc != NO_ERROR) return SourceFailure(rc);
  bool leftSomething = false;
  for (const TreeEntry& entry : entries) {
    const bool done = entry.directory ? WalkSubdirectory(walk, level, dir, target, entry)
                                      : WalkFile(walk, level, dir, target, entry);
    if (!done) leftSomething = true;
    if (cancelAll) return kTreeCancelled;
  }
  if (walk.mode == TreeCopy) {
    if (leftSomething && walk.record) walk.record->incomplete = true;
    return kTreeDone;
  }
  // What the user chose to keep stays, with the directories that hold it.
  return leftSomething ? kTreeLeftInPlace : kTreeDone;
}

// The walk from its top: the target made, the source opened, the levels walked and, deleting,
// the top directory removed.
int WalkTop(Walk& walk, const std::string& dirEntry, const std::string& targetEntry,
            std::string& dir, std::string& target) {
  Level level;
  if (walk.mode == TreeCopy) {
    const int rc = OpenTopTarget(targetEntry, level.target);
    if (rc != kTreeDone) return rc;
  }
  const APIRET rc = korvane::platform::OpenTreeDirectory(dirEntry.c_str(), level.source);
  if (rc != NO_ERROR) return SourceFailure(rc);
  const int result = WalkLevel(walk, level, dir, target);
  if (result != kTreeDone || walk.mode != TreeDelete) return result;
  korvane::platform::CloseTreeDirectory(level.source);
  level.source = kNoDirectory;
  return DosDeleteDir(dirEntry.c_str()) == NO_ERROR ? kTreeDone : kTreeNotRemoved;
}

}  // namespace

void TreeCopiedEntries::Add(const std::string& relative,
                            const korvane::platform::TreeEntryStamp& stamp) {
  index_.clear();  // its views into the paths may move
  entries_.push_back(Entry{paths_.size(), relative.size(), stamp});
  paths_ += relative;
}

void TreeCopiedEntries::BuildIndex() const {
  if (!index_.empty() || entries_.empty()) return;
  index_.reserve(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i)
    index_[std::string_view(paths_).substr(entries_[i].at, entries_[i].length)] = i;
}

const korvane::platform::TreeEntryStamp* TreeCopiedEntries::Find(
    const std::string& relative) const {
  BuildIndex();
  const auto found = index_.find(relative);
  return found == index_.end() ? nullptr : &entries_[found->second].stamp;
}

size_t TreeCopiedEntries::size() const {
  BuildIndex();
  return index_.size();
}

bool DeleteWithQuestion(PCSZ path, PCSZ shownName, OperationKind kind) {
  return DeleteAsking([&] { return DosDelete(path); }, [&] { ClearAttributes(path); }, shownName,
                      kind);
}

int TreeOperationOn(const std::string& dirEntry, const std::string& targetEntry, std::string& dir,
                    std::string& target, int mode) {
  Walk walk;
  walk.mode = mode;
  if (mode == TreeCopy) {
    lastCopy = TreeCopyRecord{};
    lastCopy.source = dir;
    lastCopy.sourceEntry = dirEntry;
    lastCopy.target = target;
    walk.record = &lastCopy;
  } else if (mode != TreeDelete) {
    return kTreeDone;
  }
  const int rc = WalkTop(walk, dirEntry, targetEntry, dir, target);
  if (mode == TreeCopy && rc != kTreeDone) {
    lastCopy.incomplete = true;
    lastCopy.cancelled = rc == kTreeCancelled;
  }
  return rc;
}

int TreeOperation(std::string& dir, std::string& target, int mode) {
  const std::string dirEntry = dir, targetEntry = target;
  return TreeOperationOn(dirEntry, targetEntry, dir, target, mode);
}

int TreeDeleteCopied(std::string& dir, const TreeCopyRecord& record) {
  Walk walk;
  walk.mode = TreeDelete;
  walk.only = &record;
  std::string target;
  return WalkTop(walk, record.sourceEntry, target, dir, target);
}

const TreeCopyRecord& LastTreeCopy() { return lastCopy; }

void ForgetLastTreeCopy() { lastCopy = TreeCopyRecord{}; }
