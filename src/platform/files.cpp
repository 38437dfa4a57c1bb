// Moving, deleting and making entries. Nothing here follows a symbolic link: a link is moved
// and removed as itself.
#include "platform/dosinternal.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

using namespace korvane::platform;
using internal::ErrnoUse;
using internal::ResultFromErrno;

namespace {

std::string RealPath(const std::string& host) {
  char buffer[PATH_MAX];
  if (realpath(host.c_str(), buffer)) return buffer;
  return host;
}

bool Inside(const std::string& inner, const std::string& outer) {
  if (inner == outer) return true;
  std::string prefix = outer == "/" ? "/" : outer + "/";
  return inner.rfind(prefix, 0) == 0;
}

// Moves across host file systems: a complete copy under a temporary name beside the target,
// on the disk before anything of the source goes, then the removal of the source.
APIRET MoveAcrossFileSystems(const internal::ResolvedPath& from, const internal::ResolvedPath& to) {
  // A source that cannot be removed afterwards would leave two copies; refuse at the start.
  if (access(from.parentHost.c_str(), W_OK) != 0) return ResultFromErrno(errno, ErrnoUse::Transfer);
  bool isDirectory = S_ISDIR(from.status.st_mode);
  std::string temporary = internal::Join(to.parentHost, internal::TemporaryName());
  internal::TreeCopyOptions options;
  options.preserveOwner = true;
  options.ignoreAttributeFailures = true;
  internal::CopiedEntries copied;
  options.copied = &copied;
  APIRET rc = internal::CopyEntry(from.host, temporary, options);
  if (rc == NO_ERROR) {
    int directory = open(to.parentHost.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0 || syncfs(directory) != 0) rc = ResultFromErrno(errno, ErrnoUse::Transfer);
    if (directory >= 0) close(directory);
  }
  if (rc == NO_ERROR) rc = internal::RenameNoReplace(temporary, to.host, isDirectory);
  if (rc != NO_ERROR) {
    internal::RemoveEntry(temporary);
    return rc;
  }
  internal::NoteEntryAdded(to.parentHost, to.name);
  internal::NoteDirectoryChanged(from.parentHost);
  // The new name must be on the disk too before the source goes: after a power loss the
  // copy would otherwise survive only under its temporary name. If that cannot be made sure
  // of, both stay.
  {
    int directory = open(to.parentHost.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool durable = directory >= 0 && fsync(directory) == 0;
    int error = errno;
    if (directory >= 0) close(directory);
    if (!durable) return ResultFromErrno(error, ErrnoUse::Transfer);
  }
  if (!isDirectory) {
    // A single entry is undone whole when its source cannot be removed.
    if (unlink(from.host.c_str()) != 0) {
      int error = errno;
      if (error == ENOENT) return NO_ERROR;
      unlink(to.host.c_str());
      return ResultFromErrno(error, ErrnoUse::Transfer);
    }
    return NO_ERROR;
  }
  // The tree is whole at its new place. Whatever of the source cannot be removed stays as a
  // duplicate; reporting a failure here would invite the caller to delete the new tree and
  // try again, which would lose what is already gone from the source. Only what was copied
  // goes: a file written into the tree meanwhile stays, with the directories that hold it.
  internal::RemoveEntry(from.host, &copied);
  return NO_ERROR;
}

}  // namespace

APIRET DosMove(PCSZ oldName, PCSZ newName) {
  internal::ResolvedPath from, to;
  APIRET rc = internal::ResolvePath(oldName, from);
  if (rc != NO_ERROR) return rc;
  if (!from.exists) return ERROR_FILE_NOT_FOUND;
  if (from.isRoot) return ERROR_PERMISSION_DENIED;
  rc = internal::ResolvePath(newName, to);
  if (rc != NO_ERROR) return rc;
  if (to.isRoot) return ERROR_ACCESS_DENIED;

  if (to.exists) {
    bool sameEntry =
        to.parentHost == from.parentHost && internal::SameNameIgnoringCase(to.name, from.name) &&
        to.status.st_ino == from.status.st_ino && to.status.st_dev == from.status.st_dev;
    if (!sameEntry) return ERROR_ACCESS_DENIED;
    // Only the case of the name changes.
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
    rc = internal::RenameNoReplace(temporary, target, S_ISDIR(from.status.st_mode));
    if (rc != NO_ERROR) (void)!rename(temporary.c_str(), from.host.c_str());
    return rc;
  }

  if (S_ISDIR(from.status.st_mode) && Inside(RealPath(to.parentHost), RealPath(from.host)))
    return ERROR_INVALID_PARAMETER;  // a directory cannot move into itself

  if (renameat2(AT_FDCWD, from.host.c_str(), AT_FDCWD, to.host.c_str(), RENAME_NOREPLACE) == 0) {
    internal::NoteDirectoryChanged(from.parentHost);
    internal::NoteEntryAdded(to.parentHost, to.name);
    return NO_ERROR;
  }
  int error = errno;
  if (error == EXDEV) return MoveAcrossFileSystems(from, to);
  if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
    rc = internal::RenameNoReplace(from.host, to.host, S_ISDIR(from.status.st_mode));
    if (rc == ERROR_NOT_SUPPORTED) return MoveAcrossFileSystems(from, to);
    internal::NoteDirectoryChanged(from.parentHost);
    internal::NoteDirectoryChanged(to.parentHost);
    return rc;
  }
  return ResultFromErrno(error, ErrnoUse::Transfer);
}

APIRET DosDelete(PCSZ name) {
  internal::ResolvedPath resolved;
  APIRET rc = internal::ResolvePath(name, resolved);
  if (rc != NO_ERROR) return rc;
  if (!resolved.exists) return ERROR_FILE_NOT_FOUND;
  const struct stat& status = resolved.status;
  if (S_ISDIR(status.st_mode)) return ERROR_ACCESS_DENIED;
  // Read-only means the owner cannot write, whoever runs the program.
  if (!S_ISLNK(status.st_mode) && !(status.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
  if (unlink(resolved.host.c_str()) != 0) return ResultFromErrno(errno);
  internal::NoteDirectoryChanged(resolved.parentHost);
  return NO_ERROR;
}

APIRET DosCreateDir(PCSZ name, PVOID extendedAttributes) {
  internal::ResolvedPath resolved;
  APIRET rc = internal::ResolvePath(name, resolved);
  if (rc != NO_ERROR) return rc;
  if (resolved.exists || resolved.isRoot) return ERROR_ACCESS_DENIED;
  if (mkdir(resolved.host.c_str(), 0777) != 0) return ResultFromErrno(errno, ErrnoUse::Directory);
  internal::NoteEntryAdded(resolved.parentHost, resolved.name);
  return NO_ERROR;
}

APIRET DosDeleteDir(PCSZ name) {
  internal::ResolvedPath resolved;
  APIRET rc = internal::ResolvePath(name, resolved);
  if (rc != NO_ERROR) return rc;
  if (!resolved.exists) return ERROR_PATH_NOT_FOUND;
  if (resolved.isRoot || internal::IsSomeCurrentDirectory(resolved.host))
    return ERROR_CURRENT_DIRECTORY;
  if (S_ISLNK(resolved.status.st_mode)) return ERROR_ACCESS_DENIED;  // DosDelete removes links
  if (!S_ISDIR(resolved.status.st_mode)) return ERROR_PATH_NOT_FOUND;
  if (rmdir(resolved.host.c_str()) != 0) {
    int error = errno;
    return ResultFromErrno(error == EEXIST ? ENOTEMPTY : error);
  }
  internal::NoteDirectoryChanged(resolved.parentHost);
  internal::NoteDirectoryChanged(resolved.host);
  return NO_ERROR;
}
