// Moving, deleting and making entries. Nothing here follows a symbolic link: a link is moved
// and removed as itself.
#include "platform/dosinternal.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <utility>

using namespace korvane::platform;
using internal::ErrnoUse;
using internal::ResultFromErrno;

namespace {

bool IsDirectory(const struct stat& status) { return S_ISDIR(status.st_mode); }

void Own(int fd) {
  if (fd >= 0) close(fd);
}

// Makes sure a directory's entries are on the disk.
APIRET SyncDirectory(const std::string& host) {
  int directory = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool durable = directory >= 0 && fsync(directory) == 0;
  int error = errno;
  Own(directory);
  return durable ? NO_ERROR : ResultFromErrno(error, ErrnoUse::Transfer);
}

// Gives the entry ready (in the target's directory) the target's name. Without replacing, an
// existing target answers 5. Replacing, a file goes over a file in one rename; otherwise the old
// target is moved aside first and removed only once the new entry has its name and that is on
// the disk; if the new entry cannot take the name, the old one gets it back.
APIRET PutInPlace(const std::string& ready, bool readyIsDirectory, const internal::ResolvedPath& to,
                  bool replacing) {
  if (!replacing || !to.exists) return internal::RenameNoReplace(ready, to.host, readyIsDirectory);
  if (!readyIsDirectory && !IsDirectory(to.status)) {
    if (rename(ready.c_str(), to.host.c_str()) != 0)
      return ResultFromErrno(errno, ErrnoUse::Transfer);
    return NO_ERROR;
  }
  std::string aside = internal::Join(to.parentHost, internal::TemporaryName());
  APIRET rc = internal::RenameNoReplace(to.host, aside, IsDirectory(to.status));
  if (rc != NO_ERROR) return rc;
  rc = internal::RenameNoReplace(ready, to.host, readyIsDirectory);
  if (rc == NO_ERROR) rc = SyncDirectory(to.parentHost);
  if (rc != NO_ERROR) {
    // Put the new entry back under its temporary name if it got the target's, then the old.
    struct stat now;
    if (lstat(ready.c_str(), &now) != 0) (void)!rename(to.host.c_str(), ready.c_str());
    (void)!rename(aside.c_str(), to.host.c_str());
    return rc;
  }
  // A part of the old target that cannot be removed stays under the hidden name: the new entry
  // is in place, which is what was asked.
  internal::RemoveEntry(aside);
  return NO_ERROR;
}

// Moves across host file systems: a complete copy under a temporary name beside the target,
// on the disk before anything of the source goes, then the removal of the source. Only what is
// unchanged since its copy is removed.
APIRET MoveAcrossFileSystems(const internal::ResolvedPath& from, const internal::ResolvedPath& to,
                             bool replacing) {
  // A source that cannot be removed afterwards would leave two copies; refuse at the start.
  if (access(from.parentHost.c_str(), W_OK) != 0) return ResultFromErrno(errno, ErrnoUse::Transfer);
  bool isDirectory = IsDirectory(from.status);
  std::string temporary = internal::Join(to.parentHost, internal::TemporaryName());
  internal::TreeCopyOptions options;
  options.preserveOwner = true;
  options.ignoreAttributeFailures = true;
  internal::CopiedEntries copied;
  options.copied = &copied;
  APIRET rc = internal::CopyEntry(from.host, temporary, options);
  // Written to while it was copied: nothing moves, and the source is in use.
  if (rc == NO_ERROR && !internal::TreeUnchangedSinceCopy(from.host, copied))
    rc = ERROR_SHARING_VIOLATION;
  if (rc == NO_ERROR) {
    int directory = open(to.parentHost.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0 || syncfs(directory) != 0) rc = ResultFromErrno(errno, ErrnoUse::Transfer);
    Own(directory);
  }
  if (rc == NO_ERROR) rc = PutInPlace(temporary, isDirectory, to, replacing);
  if (rc != NO_ERROR) {
    internal::RemoveEntry(temporary);
    return rc;
  }
  internal::NoteEntryAdded(to.parentHost, to.name);
  internal::NoteDirectoryChanged(from.parentHost);
  // The new name must be on the disk too before the source goes: after a power loss the
  // copy would otherwise survive only under its temporary name. If that cannot be made sure
  // of, both stay.
  rc = SyncDirectory(to.parentHost);
  if (rc != NO_ERROR) return rc;
  if (!isDirectory) {
    // A file written to in the last moment stays, and so does its copy: the move is undone
    // where the old target was not replaced, and the source answers that it is in use.
    struct stat now;
    if (lstat(from.host.c_str(), &now) != 0) return errno == ENOENT ? NO_ERROR : ERROR_GEN_FAILURE;
    int error = 0;
    if (!internal::UnchangedSinceCopy(copied, now))
      error = EBUSY;
    else if (unlink(from.host.c_str()) != 0 && errno != ENOENT)
      error = errno;
    if (error == 0) return NO_ERROR;
    if (!replacing) unlink(to.host.c_str());
    return ResultFromErrno(error, ErrnoUse::Transfer);
  }
  // The tree is whole at its new place. Whatever of the source cannot be removed, or was
  // written to after the check above, stays with the directories that hold it; the move
  // itself is done, and answering a failure would invite replacing the whole new tree with
  // what is left of the source.
  internal::RemoveEntry(from.host, &copied);
  return NO_ERROR;
}

// The checks DosMove and MoveReplacing share; 0 when the move may go ahead.
APIRET PrepareMove(PCSZ oldName, PCSZ newName, internal::ResolvedPath& from,
                   internal::ResolvedPath& to) {
  APIRET rc = internal::ResolvePath(oldName, from);
  if (rc != NO_ERROR) return rc;
  if (!from.exists) return ERROR_FILE_NOT_FOUND;
  if (from.isRoot) return ERROR_PERMISSION_DENIED;
  rc = internal::ResolvePath(newName, to);
  if (rc != NO_ERROR) return rc;
  if (to.isRoot) return ERROR_ACCESS_DENIED;
  return NO_ERROR;
}

bool SameEntry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Only the case of the name changes: the entry gets the name as written.
APIRET RenameCase(const internal::ResolvedPath& from, const internal::ResolvedPath& to) {
  const std::string& written = to.written;
  if (written == from.name || written.empty()) return NO_ERROR;
  std::string target = internal::Join(to.parentHost, written);
  internal::NoteDirectoryChanged(from.parentHost);
  if (renameat2(AT_FDCWD, from.host.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return NO_ERROR;
  // A file system that ignores case sees the new name as taken: go through a free name.
  std::string temporary = internal::Join(from.parentHost, internal::TemporaryName());
  if (rename(from.host.c_str(), temporary.c_str()) != 0)
    return ResultFromErrno(errno, ErrnoUse::Transfer);
  APIRET rc = internal::RenameNoReplace(temporary, target, IsDirectory(from.status));
  if (rc != NO_ERROR) (void)!rename(temporary.c_str(), from.host.c_str());
  return rc;
}

bool IsCaseChange(const internal::ResolvedPath& from, const internal::ResolvedPath& to) {
  return to.parentHost == from.parentHost && internal::SameNameIgnoringCase(to.name, from.name) &&
         SameEntry(to.status, from.status);
}

// A directory moved into itself or below itself, seen through links and other drive letters.
bool MovesIntoItself(const internal::ResolvedPath& from, const internal::ResolvedPath& to) {
  return IsDirectory(from.status) && internal::DirectoryHolds(from.status, to.parentHost);
}

APIRET Move(PCSZ oldName, PCSZ newName, bool replacing) {
  internal::ResolvedPath from, to;
  APIRET rc = PrepareMove(oldName, newName, from, to);
  if (rc != NO_ERROR) return rc;
  if (to.exists) {
    if (IsCaseChange(from, to)) return RenameCase(from, to);
    if (!replacing) return ERROR_ACCESS_DENIED;
    // Two names of one file: putting one over the other would leave both or lose the file.
    if (SameEntry(from.status, to.status)) return ERROR_SHARING_VIOLATION;
    // The target holds the source: replacing it would remove what is being moved.
    if (IsDirectory(to.status) && internal::DirectoryHolds(to.status, from.parentHost))
      return ERROR_INVALID_PARAMETER;
    if (IsDirectory(to.status) && internal::IsShownDirectory(to.host))
      return ERROR_CURRENT_DIRECTORY;
    if (IsDirectory(to.status)) internal::ForgetDirectories(to.host);
  }
  if (MovesIntoItself(from, to)) return ERROR_INVALID_PARAMETER;
  bool isDirectory = IsDirectory(from.status);

  if (isDirectory) internal::ForgetDirectories(from.host);
  if (!to.exists) {
    if (renameat2(from.at, from.leaf.c_str(), to.at, to.leaf.c_str(), RENAME_NOREPLACE) == 0) {
      internal::NoteDirectoryChanged(from.parentHost);
      internal::NoteEntryAdded(to.parentHost, to.name);
      return NO_ERROR;
    }
    int error = errno;
    if (error == EXDEV) return MoveAcrossFileSystems(from, to, false);
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
      return ResultFromErrno(error, ErrnoUse::Transfer);
    // The file system does not know the flag.
    rc = internal::RenameNoReplace(from.host, to.host, isDirectory);
    if (rc == ERROR_NOT_SUPPORTED) return MoveAcrossFileSystems(from, to, false);
    internal::NoteDirectoryChanged(from.parentHost);
    internal::NoteDirectoryChanged(to.parentHost);
    return rc;
  }

  // Replacing. A file over a file is one rename; anything else first comes to a temporary
  // name beside the target, which also tells whether both are on one file system.
  if (!isDirectory && !IsDirectory(to.status)) {
    if (rename(from.host.c_str(), to.host.c_str()) == 0) {
      internal::NoteDirectoryChanged(from.parentHost);
      internal::NoteDirectoryChanged(to.parentHost);
      return NO_ERROR;
    }
    if (errno != EXDEV) return ResultFromErrno(errno, ErrnoUse::Transfer);
    return MoveAcrossFileSystems(from, to, true);
  }
  std::string ready = internal::Join(to.parentHost, internal::TemporaryName());
  rc = internal::RenameNoReplace(from.host, ready, isDirectory);
  if (rc == ERROR_NOT_SUPPORTED) return MoveAcrossFileSystems(from, to, true);
  if (rc != NO_ERROR) return rc;
  internal::NoteDirectoryChanged(from.parentHost);
  internal::NoteDirectoryChanged(to.parentHost);
  rc = PutInPlace(ready, isDirectory, to, true);
  if (rc != NO_ERROR) (void)internal::RenameNoReplace(ready, from.host, isDirectory);
  return rc;
}

}  // namespace

namespace korvane::platform {

namespace internal {

bool DirectoryHolds(const struct stat& tree, const std::string& host) {
  // The nearest directory of the path that exists, as the system resolves it, then its
  // parents as they are on the disk (not as the path spells them).
  std::string at = host;
  int fd = -1;
  while ((fd = open(at.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) < 0) {
    size_t slash = at.rfind('/');
    if (at == "/" || slash == std::string::npos) return false;
    at = slash == 0 ? "/" : at.substr(0, slash);
  }
  bool holds = false;
  struct stat status;
  while (fstat(fd, &status) == 0) {
    if (SameEntry(status, tree)) {
      holds = true;
      break;
    }
    int parent = openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat above;
    if (parent < 0 || fstat(parent, &above) != 0 || SameEntry(above, status)) {
      Own(parent);
      break;  // the top of the file system tree
    }
    close(fd);
    fd = parent;
  }
  close(fd);
  return holds;
}

namespace {
std::mutex shownMutex;
std::pair<dev_t, ino_t> shown[kShownSlots];
bool shownSet[kShownSlots];
}  // namespace

bool IsShownDirectory(const std::string& host) {
  struct stat status;
  return stat(host.c_str(), &status) == 0 && IsShownDirectory(status);
}

bool IsShownDirectory(const struct stat& status) {
  std::lock_guard<std::mutex> lock(shownMutex);
  for (int slot = 0; slot < kShownSlots; ++slot)
    if (shownSet[slot] && shown[slot] == std::make_pair(status.st_dev, status.st_ino)) return true;
  return false;
}

}  // namespace internal

APIRET SetShownDirectory(ULONG slot, PCSZ directory) {
  if (slot >= internal::kShownSlots) return ERROR_INVALID_PARAMETER;
  std::pair<dev_t, ino_t> identity{};
  bool set = directory && *directory;
  if (set) {
    internal::ResolvedPath resolved;
    APIRET rc = internal::ResolvePath(directory, resolved);
    if (rc != NO_ERROR) return rc;
    struct stat status;
    if (!resolved.exists || stat(resolved.host.c_str(), &status) != 0 || !IsDirectory(status))
      return ERROR_PATH_NOT_FOUND;
    identity = {status.st_dev, status.st_ino};
  }
  std::lock_guard<std::mutex> lock(internal::shownMutex);
  internal::shown[slot] = identity;
  internal::shownSet[slot] = set;
  return NO_ERROR;
}

APIRET MoveReplacing(PCSZ oldName, PCSZ newName) { return Move(oldName, newName, true); }

APIRET QueryInsideTree(PCSZ directory, PCSZ target, bool& inside) {
  inside = false;
  internal::ResolvedPath tree, place;
  APIRET rc = internal::ResolvePath(directory, tree);
  if (rc != NO_ERROR) return rc;
  if (!tree.exists) return ERROR_PATH_NOT_FOUND;
  rc = internal::ResolvePath(target, place);
  if (rc != NO_ERROR) return rc;
  // A link is copied and moved as itself, so it holds no tree.
  inside = IsDirectory(tree.status) && internal::DirectoryHolds(tree.status, place.host);
  return NO_ERROR;
}

}  // namespace korvane::platform

APIRET DosMove(PCSZ oldName, PCSZ newName) { return Move(oldName, newName, false); }

APIRET DosDelete(PCSZ name) {
  internal::ResolvedPath resolved;
  APIRET rc = internal::ResolvePath(name, resolved);
  if (rc != NO_ERROR) return rc;
  if (!resolved.exists) return ERROR_FILE_NOT_FOUND;
  const struct stat& status = resolved.status;
  if (S_ISDIR(status.st_mode)) return ERROR_ACCESS_DENIED;
  // Read-only means the owner cannot write, whoever runs the program.
  if (!S_ISLNK(status.st_mode) && !(status.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
  if (unlinkat(resolved.at, resolved.leaf.c_str(), 0) != 0) return ResultFromErrno(errno);
  internal::NoteDirectoryChanged(resolved.parentHost);
  return NO_ERROR;
}

APIRET DosCreateDir(PCSZ name, PVOID extendedAttributes) {
  internal::ResolvedPath resolved;
  APIRET rc = internal::ResolvePath(name, resolved);
  if (rc != NO_ERROR) return rc;
  if (resolved.exists || resolved.isRoot) return ERROR_ACCESS_DENIED;
  if (mkdirat(resolved.at, resolved.leaf.c_str(), 0777) != 0)
    return ResultFromErrno(errno, ErrnoUse::Directory);
  internal::NoteEntryAdded(resolved.parentHost, resolved.name);
  return NO_ERROR;
}

APIRET DosDeleteDir(PCSZ name) {
  internal::ResolvedPath resolved;
  APIRET rc = internal::ResolvePath(name, resolved);
  if (rc != NO_ERROR) return rc;
  if (!resolved.exists) return ERROR_PATH_NOT_FOUND;
  if (resolved.isRoot || internal::IsShownDirectory(internal::EntryPath(resolved)))
    return ERROR_CURRENT_DIRECTORY;
  if (S_ISLNK(resolved.status.st_mode)) return ERROR_ACCESS_DENIED;  // DosDelete removes links
  if (!S_ISDIR(resolved.status.st_mode)) return ERROR_PATH_NOT_FOUND;
  if (unlinkat(resolved.at, resolved.leaf.c_str(), AT_REMOVEDIR) != 0) {
    int error = errno;
    return ResultFromErrno(error == EEXIST ? ENOTEMPTY : error);
  }
  internal::ForgetDirectories(resolved.host);
  internal::NoteDirectoryChanged(resolved.parentHost);
  internal::NoteDirectoryChanged(resolved.host);
  return NO_ERROR;
}
