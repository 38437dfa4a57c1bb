// Plain byte access to files: DosOpen, DosRead, DosWrite, DosClose.
#include "platform/dosinternal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace korvane::platform;
using internal::ResultFromErrno;

// Maps open, read, write and close calls onto Linux descriptors; the HFILE handed out is the
// descriptor number itself. DosOpen resolves the name first, and what it finds decides between
// opening, truncating and creating, which action reports back. Reading may deliver less than was
// asked for, while writing goes on until everything is out or an error stops it. Host errors leave
// through ResultFromErrno.
APIRET DosOpen(PCSZ fileName, PHFILE file, PULONG action, ULONG initialSize, ULONG attributes,
               ULONG openFlags, ULONG openMode, PVOID extendedAttributes) {
  if (!file) return ERROR_INVALID_PARAMETER;
  ULONG ifExists = openFlags & 0x000F;
  ULONG ifNew = openFlags & 0x0F00;
  ULONG access = openMode & 0x0003;
  // The access bits can also read 3, which is no valid mode and is refused here.
  if (ifExists > OPEN_ACTION_REPLACE_IF_EXISTS || access > OPEN_ACCESS_READWRITE ||
      (ifNew != OPEN_ACTION_FAIL_IF_NEW && ifNew != OPEN_ACTION_CREATE_IF_NEW))
    return ERROR_INVALID_PARAMETER;
  internal::ResolvedPath resolved;
  APIRET rc = internal::ResolvePath(fileName, resolved);
  if (rc != NO_ERROR) return rc;
  if (resolved.isRoot) return ERROR_ACCESS_DENIED;

  int flags = O_CLOEXEC;
  flags |= access == OPEN_ACCESS_READONLY    ? O_RDONLY
           : access == OPEN_ACCESS_WRITEONLY ? O_WRONLY
                                             : O_RDWR;
  // Writing never goes through a symbolic link: the file the program names is the one
  // changed, never what a link put in its place points to.
  if (access != OPEN_ACCESS_READONLY || ifExists == OPEN_ACTION_REPLACE_IF_EXISTS)
    flags |= O_NOFOLLOW;
  ULONG done;
  if (resolved.exists) {
    if (ifExists == OPEN_ACTION_FAIL_IF_EXISTS) return ERROR_OPEN_FAILED;
    if (S_ISDIR(resolved.status.st_mode)) return ERROR_ACCESS_DENIED;
    if (ifExists == OPEN_ACTION_REPLACE_IF_EXISTS) {
      if (access == OPEN_ACCESS_READONLY) return ERROR_INVALID_PARAMETER;
      flags |= O_TRUNC;
      done = FILE_TRUNCATED;
    } else {
      done = FILE_EXISTED;
    }
  } else {
    if (ifNew != OPEN_ACTION_CREATE_IF_NEW) return ERROR_OPEN_FAILED;
    // ftruncate below needs a descriptor open for writing, so a new file is opened for both even
    // when only reading was asked for.
    if (access == OPEN_ACCESS_READONLY) flags = (flags & ~O_ACCMODE) | O_RDWR;
    // If the name appears after it was resolved, O_EXCL makes the open fail instead of taking over
    // that file.
    flags |= O_CREAT | O_EXCL;
    done = FILE_CREATED;
  }
  mode_t mode = (attributes & FILE_READONLY) ? 0444 : 0666;
  int fd = openat(resolved.at, resolved.leaf.c_str(), flags, mode);
  // O_NOFOLLOW reports a link as ELOOP, which would otherwise come out as ERROR_PATH_NOT_FOUND.
  if (fd < 0) return ResultFromErrno(errno == ELOOP ? EACCES : errno);
  if (done == FILE_CREATED && initialSize > 0 && ftruncate(fd, initialSize) != 0) {
    // Saved first, since close and unlinkat can overwrite errno. The new file is removed so that a
    // failed call leaves none behind.
    int error = errno;
    close(fd);
    unlinkat(resolved.at, resolved.leaf.c_str(), 0);
    return ResultFromErrno(error);
  }
  if (done == FILE_CREATED && (attributes & (FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED)))
    internal::WriteStoredAttributes(internal::EntryPath(resolved), attributes);
  if (done == FILE_CREATED) internal::NoteEntryAdded(resolved.parentHost, resolved.name);
  *file = static_cast<HFILE>(fd);
  if (action) *action = done;
  return NO_ERROR;
}

APIRET DosRead(HFILE file, PVOID buffer, ULONG length, PULONG bytesRead) {
  if (!bytesRead || (!buffer && length)) return ERROR_INVALID_PARAMETER;
  ssize_t got;
  do {
    // At the end of the file this gives 0, which is passed on as NO_ERROR with no bytes read.
    got = read(static_cast<int>(file), buffer, length);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    *bytesRead = 0;
    return ResultFromErrno(errno);
  }
  *bytesRead = static_cast<ULONG>(got);
  return NO_ERROR;
}

APIRET DosWrite(HFILE file, const void* buffer, ULONG length, PULONG bytesWritten) {
  if (!bytesWritten || (!buffer && length)) return ERROR_INVALID_PARAMETER;
  ULONG done = 0;
  const char* bytes = static_cast<const char*>(buffer);
  while (done < length) {
    // A short write continues where it stopped: if 4096 of 10000 bytes went out, the next call
    // offers the remaining 5904.
    ssize_t put = write(static_cast<int>(file), bytes + done, length - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      *bytesWritten = done;
      return ResultFromErrno(errno);
    }
    done += static_cast<ULONG>(put);
  }
  *bytesWritten = done;
  return NO_ERROR;
}

APIRET DosClose(HFILE file) {
  // A failed close is reported and not repeated, as Linux frees the descriptor even when close is
  // interrupted and the number may already be in use again.
  if (close(static_cast<int>(file)) != 0) return ResultFromErrno(errno);
  return NO_ERROR;
}
