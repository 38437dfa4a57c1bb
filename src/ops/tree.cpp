// The tree walk: copying a directory tree into a target directory and deleting a tree. Each
// level is listed once and worked through in listing order; every failure is asked about
// where it happens, with the file or directory concerned.
#include "ops/tree.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "programstate/globals.h"
#include "ops/progress.h"
#include "ops/worker.h"
#include "platform/dos.h"

namespace {

// The answers of the error dialog.
constexpr LONG kAnswerRetry = 0;
constexpr LONG kAnswerCancel = 1;
constexpr LONG kAnswerAll = 2;

// The file name in the progress dialog changes at most this often; its counter and bar stand
// still inside a tree anyway, so only names nobody could read are left out.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);

struct Entry {
  std::string name;
  bool directory;  // a real directory: links, even to directories, are files here
};

// One walk from its top directory down.
struct Walk {
  int mode = TreeCopy;
  TreeCopyRecord* record = nullptr;      // TreeCopy: what reached the target whole
  const TreeCopyRecord* only = nullptr;  // TreeDelete: remove only what this lists
  std::string relative;                  // the entry's path below the top directory
  bool shownOnce = false;
  std::chrono::steady_clock::time_point lastShown;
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
// only the file's name changes.
void ShowFile(Walk& walk, const std::string& path) {
  const auto now = std::chrono::steady_clock::now();
  if (walk.shownOnce && now - walk.lastShown < kProgressInterval) return;
  walk.shownOnce = true;
  walk.lastShown = now;
  --progressDone;
  ProgressStep(progressDialog, path.c_str());
}

// Reads the directory's listing once. 0, or the result that stops the walk of this level.
int ListDirectory(const std::string& dir, std::vector<Entry>& entries) {
  std::string pattern = dir;
  Append(pattern, "*.*");
  HDIR handle = HDIR_CREATE;
  FILEFINDBUF3 found{};
  ULONG count = 1;
  APIRET rc = DosFindFirst(pattern.c_str(), &handle,
                           FILE_ARCHIVED | FILE_DIRECTORY | FILE_SYSTEM | FILE_HIDDEN, &found,
                           sizeof found, &count, FIL_STANDARD);
  if (rc == ERROR_NO_MORE_FILES || rc == ERROR_FILE_NOT_FOUND) return kTreeDone;
  if (rc == ERROR_INVALID_DRIVE || rc == ERROR_NOT_READY) return kTreeNoSourceDrive;
  if (rc != NO_ERROR) return kTreeNoSourceDir;
  while (rc == NO_ERROR && count == 1) {
    if (std::strcmp(found.achName, ".") != 0 && std::strcmp(found.achName, "..") != 0)
      entries.push_back({found.achName, (found.attrFile & FILE_DIRECTORY) != 0 && !found.fLink});
    count = 1;
    rc = DosFindNext(handle, &found, sizeof found, &count);
  }
  DosFindClose(handle);
  return kTreeDone;
}

// Whether path names a directory that is not a link (a link is never copied into).
bool IsRealDirectory(const std::string& path) {
  FILESTATUS3 status{};
  if (DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status) != NO_ERROR)
    return false;
  if (!(status.attrFile & FILE_DIRECTORY)) return false;
  HDIR handle = HDIR_CREATE;
  FILEFINDBUF3 found{};
  ULONG count = 1;
  if (DosFindFirst(path.c_str(), &handle,
                   MUST_HAVE_DIRECTORY | FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM, &found,
                   sizeof found, &count, FIL_STANDARD) != NO_ERROR)
    return false;
  DosFindClose(handle);
  return !found.fLink;
}

// Makes sure the copy's target directory is there; 0, or 1 after telling the user.
int PrepareTarget(const std::string& target) {
  if (IsRealDirectory(target)) return kTreeDone;
  const APIRET rc = DosCreateDir(target.c_str(), nullptr);
  if (rc == NO_ERROR) return kTreeDone;
  CHAR text[64];
  std::snprintf(text, sizeof text, "Unable to create dir: RC = %ld", static_cast<long>(rc));
  ShowNotification(mainFrame, text);
  return kTreeTargetNotMade;
}

// Copies one file (or link) of the walk, with the overwrite question for an existing target.
// True when it reached the target whole.
bool CopyOne(const std::string& dir, const std::string& target) {
  // Agreeing to overwrite once holds for the rest of this file's tries.
  bool force = false;
  if (overwriteAll) ClearEntryAttributes(target.c_str());
  APIRET rc =
      DosCopy(dir.c_str(), target.c_str(), DCPY_FAILEAS | (overwriteAll ? DCPY_EXISTING : 0));
  while (rc != NO_ERROR) {
    const LONG answer =
        ReportOperationError(static_cast<LONG>(rc), dir.c_str(), target.c_str(), kOpCopy);
    if (answer == kAnswerCancel) {
      cancelAll = 1;
      return false;
    }
    if (answer != kAnswerRetry && answer != kAnswerAll) return false;
    if (rc == ERROR_ACCESS_DENIED) force = true;
    if (answer == kAnswerAll) {
      force = true;
      overwriteAll = 1;
    }
    if (force) ClearEntryAttributes(target.c_str());
    rc = DosCopy(dir.c_str(), target.c_str(), DCPY_FAILEAS | (force ? DCPY_EXISTING : 0));
  }
  return true;
}

int WalkLevel(Walk& walk, std::string& dir, std::string& target);

// A subdirectory of the walk, with Retry, Skip file and Cancel after a failure. True when it
// was finished whole.
bool WalkSubdirectory(Walk& walk, std::string& dir, std::string& target, const Entry& entry) {
  const size_t dirLength = Append(dir, entry.name);
  const size_t targetLength = walk.mode == TreeCopy ? Append(target, entry.name) : target.size();
  const size_t relativeLength = AppendRelative(walk.relative, entry.name);
  bool whole = false;
  for (;;) {
    const int rc = WalkLevel(walk, dir, target);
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
bool WalkFile(Walk& walk, std::string& dir, std::string& target, const Entry& entry) {
  const size_t dirLength = Append(dir, entry.name);
  const size_t relativeLength = AppendRelative(walk.relative, entry.name);
  bool done = false;
  if (walk.mode == TreeCopy) {
    const size_t targetLength = Append(target, entry.name);
    ShowFile(walk, dir);
    done = CopyOne(dir, target);
    if (done && walk.record) walk.record->copied.insert(walk.relative);
    target.resize(targetLength);
  } else if (walk.only && !walk.only->copied.count(walk.relative)) {
    // Never carried over whole: this is the only copy.
    done = false;
  } else {
    ShowFile(walk, dir);
    done = DeleteWithQuestion(dir.c_str(), entry.name.c_str(), kOpDelete);
  }
  dir.resize(dirLength);
  walk.relative.resize(relativeLength);
  return done;
}

// Copies or deletes everything below dir (and, deleting, dir itself).
int WalkLevel(Walk& walk, std::string& dir, std::string& target) {
  if (walk.mode == TreeCopy) {
    const int rc = PrepareTarget(target);
    if (rc != kTreeDone) return rc;
  }
  std::vector<Entry> entries;
  const int rc = ListDirectory(dir, entries);
  if (rc != kTreeDone) return rc;
  bool leftSomething = false;
  for (const Entry& entry : entries) {
    const bool done = entry.directory ? WalkSubdirectory(walk, dir, target, entry)
                                      : WalkFile(walk, dir, target, entry);
    if (!done) leftSomething = true;
    if (cancelAll) return kTreeCancelled;
  }
  if (walk.mode == TreeCopy) {
    if (leftSomething && walk.record) walk.record->incomplete = true;
    return kTreeDone;
  }
  // What the user chose to keep stays, with the directories that hold it.
  if (leftSomething) return kTreeLeftInPlace;
  if (DosDeleteDir(dir.c_str()) != NO_ERROR) return kTreeNotRemoved;
  return kTreeDone;
}

}  // namespace

void ClearEntryAttributes(PCSZ path) {
  FILESTATUS3 status{};
  if (DosQueryPathInfo(path, FIL_STANDARD, &status, sizeof status) != NO_ERROR) return;
  status.attrFile = FILE_NORMAL;
  DosSetPathInfo(path, FIL_STANDARD, &status, sizeof status, 0);
}

bool DeleteWithQuestion(PCSZ path, PCSZ shownName, OperationKind kind) {
  APIRET rc = DosDelete(path);
  while (rc != NO_ERROR) {
    // A refusal is most often the read-only attribute: the question offers to ignore it.
    if (rc == ERROR_ACCESS_DENIED) rc = kReadOnlyRefused;
    const LONG answer = ReportOperationError(static_cast<LONG>(rc), shownName, "", kind);
    if (answer == kAnswerCancel) {
      cancelAll = 1;
      return false;
    }
    if (answer != kAnswerRetry) return false;
    if (rc == kReadOnlyRefused) ClearEntryAttributes(path);
    rc = DosDelete(path);
  }
  return true;
}

int TreeOperation(std::string& dir, std::string& target, int mode) {
  Walk walk;
  walk.mode = mode;
  if (mode == TreeCopy) {
    lastCopy = TreeCopyRecord{};
    lastCopy.source = dir;
    lastCopy.target = target;
    walk.record = &lastCopy;
  } else if (mode != TreeDelete) {
    return kTreeDone;
  }
  const int rc = WalkLevel(walk, dir, target);
  if (mode == TreeCopy && rc != kTreeDone) {
    lastCopy.incomplete = true;
    lastCopy.cancelled = rc == kTreeCancelled;
  }
  return rc;
}

int TreeDeleteCopied(std::string& dir, const TreeCopyRecord& record) {
  Walk walk;
  walk.mode = TreeDelete;
  walk.only = &record;
  std::string target;
  return WalkLevel(walk, dir, target);
}

const TreeCopyRecord& LastTreeCopy() { return lastCopy; }

void ForgetLastTreeCopy() { lastCopy = TreeCopyRecord{}; }
