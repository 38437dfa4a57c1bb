// The tree walk's services: every call works relative to an open directory, so a file costs
// about the system calls the system's own cp and rm make for it.
#include "platform/dirtree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/dos.h"
#include "platform/dosinternal.h"

namespace korvane::platform {
namespace {

using internal::ErrnoUse;
using internal::ResultFromErrno;

APIRET Failure(int error) { return ResultFromErrno(error, ErrnoUse::Transfer); }

// Files up to this size are copied in one call, without looking for holes or clones.
constexpr off_t kSmallFile = 1 << 20;

// What a file system turned out not to offer, learnt on its first refusal.
std::atomic<bool> tmpfileByEmptyPath{true};  // linkat of an unnamed file without /proc

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

APIRET CopySmallData(int in, int out, off_t size) {
  off_t done = 0;
  bool rangeCopy = true;
  while (done < size) {
    ssize_t got = -1;
    if (rangeCopy) {
      got = copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(size - done), 0);
      if (got < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                      errno == EBADF)) {
        rangeCopy = false;
        continue;
      }
    } else {
      char buffer[65536];
      got = read(in, buffer, static_cast<size_t>(std::min<off_t>(size - done, sizeof buffer)));
      for (ssize_t put = 0; got > 0 && put < got;) {
        const ssize_t written = write(out, buffer + put, static_cast<size_t>(got - put));
        if (written < 0) {
          if (errno == EINTR) continue;
          return Failure(errno);
        }
        put += written;
      }
    }
    if (got < 0) {
      if (errno == EINTR) continue;
      return Failure(errno);
    }
    if (got == 0) return ERROR_SHARING_VIOLATION;  // the source shrank while it was copied
    done += got;
  }
  return NO_ERROR;
}

// The target's state before a copy: 0 free, 5 refused, 32 the source itself; replacing is
// set when an existing file may be replaced.
APIRET CheckTarget(int to, const std::string& newName, const struct stat& source, ULONG options,
                   bool& replacing) {
  replacing = false;
  struct stat existing;
  if (fstatat(to, newName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? NO_ERROR : Failure(errno);
  if (existing.st_dev == source.st_dev && existing.st_ino == source.st_ino)
    return ERROR_SHARING_VIOLATION;
  if (!(options & DCPY_EXISTING) || S_ISDIR(existing.st_mode)) return ERROR_ACCESS_DENIED;
  if (S_ISREG(existing.st_mode) && !(existing.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
  replacing = true;
  return NO_ERROR;
}

// Gives a finished unnamed file its name; never replaces anything.
APIRET LinkUnnamed(int fd, int to, const std::string& newName) {
  if (tmpfileByEmptyPath.load()) {
    if (linkat(fd, "", to, newName.c_str(), AT_EMPTY_PATH) == 0) return NO_ERROR;
    if (errno != ENOENT && errno != EPERM) return Failure(errno);
    tmpfileByEmptyPath = false;  // needs a privilege this process lacks
  }
  if (linkat(AT_FDCWD, ProcPath(fd).c_str(), to, newName.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return NO_ERROR;
  return Failure(errno);
}

// Copies the open regular file in (whose status is given) to newName in to.
APIRET CopyFile(int in, const struct stat& status, int to, const std::string& newName,
                ULONG options, bool replacing) {
  // An unnamed file leaves nothing behind whatever happens; a named one is removed on failure.
  // A copy belongs to whoever makes it, so set-user and set-group bits are not carried. An
  // unnamed file can mostly carry its final permissions from the start, since nobody can
  // open it.
  const mode_t mode = status.st_mode & 01777;
  const bool finalMode = internal::FinalModeAtCreation(mode);
  std::string temporary;
  int out = replacing
                ? -1
                : openat(to, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, finalMode ? mode & 0777 : 0600);
  const bool modeSet = out >= 0 && finalMode;
  if (out < 0) {
    temporary = internal::TemporaryName();
    out = openat(to, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  if (out < 0) {
    const int error = errno;
    close(in);
    return Failure(error);
  }
  APIRET rc = status.st_size <= kSmallFile ? CopySmallData(in, out, status.st_size)
                                           : internal::CopyFileData(in, out, status);
  // A large file that grew while it was copied is not taken for copied.
  struct stat after;
  if (rc == NO_ERROR && status.st_size > kSmallFile && fstat(in, &after) == 0 &&
      after.st_size != status.st_size)
    rc = ERROR_SHARING_VIOLATION;
  if (rc == NO_ERROR)
    rc = internal::CopyExtendedAttributes(in, out, (options & DCPY_FAILEAS) != 0, status.st_dev);
  if (rc == NO_ERROR && !modeSet && fchmod(out, mode) != 0) rc = Failure(errno);
  const struct timespec times[2] = {status.st_atim, status.st_mtim};
  if (rc == NO_ERROR && futimens(out, times) != 0) rc = Failure(errno);
  if (rc == NO_ERROR && replacing && fdatasync(out) != 0) rc = Failure(errno);
  if (rc == NO_ERROR) {
    if (temporary.empty()) {
      rc = LinkUnnamed(out, to, newName);
    } else if (replacing) {
      if (renameat(to, temporary.c_str(), to, newName.c_str()) != 0) rc = Failure(errno);
    } else if (renameat2(to, temporary.c_str(), to, newName.c_str(), RENAME_NOREPLACE) != 0) {
      rc = Failure(errno);
    }
    if (rc == NO_ERROR) temporary.clear();
  }
  close(in);
  if (close(out) != 0 && rc == NO_ERROR) rc = Failure(errno);
  if (!temporary.empty()) unlinkat(to, temporary.c_str(), 0);
  return rc;
}

// A link is made anew with the same text; a pipe or device node anew with the same numbers.
APIRET CopyOther(int from, const std::string& name, const struct stat& status, int to,
                 const std::string& newName, bool replacing) {
  const std::string temporary = internal::TemporaryName();
  const std::string& made = replacing ? temporary : newName;
  if (S_ISLNK(status.st_mode)) {
    std::vector<char> text(static_cast<size_t>(status.st_size) + 2);
    const ssize_t length = readlinkat(from, name.c_str(), text.data(), text.size() - 1);
    if (length < 0) return Failure(errno);
    text[static_cast<size_t>(length)] = 0;
    if (symlinkat(text.data(), to, made.c_str()) != 0) return Failure(errno);
  } else if (mknodat(to, made.c_str(), status.st_mode & (S_IFMT | 07777), status.st_rdev) != 0) {
    return Failure(errno);
  }
  const struct timespec times[2] = {status.st_atim, status.st_mtim};
  utimensat(to, made.c_str(), times, AT_SYMLINK_NOFOLLOW);
  if (replacing && renameat(to, temporary.c_str(), to, newName.c_str()) != 0) {
    const int error = errno;
    unlinkat(to, temporary.c_str(), 0);
    return Failure(error);
  }
  return NO_ERROR;
}

TreeEntryStamp StampOf(const struct stat& status) {
  TreeEntryStamp stamp;
  stamp.device = static_cast<ULONGLONG>(status.st_dev);
  stamp.inode = static_cast<ULONGLONG>(status.st_ino);
  stamp.size = static_cast<ULONGLONG>(status.st_size);
  stamp.modified =
      static_cast<LONGLONG>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  return stamp;
}

}  // namespace

APIRET OpenTreeDirectory(PCSZ drivePath, HTREEDIR& directory) {
  directory = kNoDirectory;
  internal::ResolvedPath resolved;
  const APIRET rc = internal::ResolvePath(drivePath, resolved);
  if (rc != NO_ERROR) return rc;
  if (!resolved.exists) return ERROR_PATH_NOT_FOUND;
  const int fd = open(resolved.host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return ResultFromErrno(errno, ErrnoUse::Directory);
  directory = fd;
  return NO_ERROR;
}

APIRET OpenTreeSubdirectory(HTREEDIR parent, const std::string& name, HTREEDIR& directory) {
  directory = kNoDirectory;
  const int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return ResultFromErrno(errno, ErrnoUse::Directory);
  directory = fd;
  return NO_ERROR;
}

void CloseTreeDirectory(HTREEDIR directory) {
  if (directory != kNoDirectory) close(directory);
}

APIRET ListTreeDirectory(HTREEDIR directory, std::vector<TreeEntry>& entries) {
  entries.clear();
  // The directory's own descriptor is read from its start; no stream around it, which would
  // cost a duplicate, its look at the descriptor and its closing for every directory.
  if (lseek(directory, 0, SEEK_SET) < 0) return ResultFromErrno(errno, ErrnoUse::Directory);
  std::vector<std::pair<ino_t, TreeEntry>> found;
  alignas(struct dirent64) char buffer[32768];
  for (;;) {
    const ssize_t length = getdents64(directory, buffer, sizeof buffer);
    if (length < 0 && errno == EINTR) continue;
    if (length < 0) return ResultFromErrno(errno, ErrnoUse::Directory);
    if (length == 0) break;
    for (ssize_t at = 0; at < length;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += entry->d_reclen;
      if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
      TreeEntry item;
      item.name = entry->d_name;
      unsigned char type = entry->d_type;
      if (type == DT_UNKNOWN) {
        struct stat status;
        if (fstatat(directory, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISLNK(status.st_mode) ? DT_LNK : DT_REG;
      }
      item.directory = type == DT_DIR;
      item.link = type == DT_LNK;
      item.file = type == DT_REG;
      found.emplace_back(entry->d_ino, std::move(item));
    }
  }
  // The order of the inodes, where the file system keeps the entries, as a search lists them.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  entries.reserve(found.size());
  for (auto& item : found) entries.push_back(std::move(item.second));
  return NO_ERROR;
}

APIRET CopyTreeEntry(HTREEDIR from, const std::string& name, HTREEDIR to,
                     const std::string& newName, ULONG options, bool listedAsFile,
                     TreeEntryStamp* copied) {
  struct stat status;
  int in = -1;
  if (listedAsFile) {
    // Opened at once; O_NONBLOCK, in case a pipe took the file's place since the listing.
    in = openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0 && errno != ELOOP) return Failure(errno);
    if (in >= 0 && fstat(in, &status) != 0) {
      const int error = errno;
      close(in);
      return Failure(error);
    }
    if (in >= 0 && !S_ISREG(status.st_mode)) {
      close(in);
      in = -1;
    }
  }
  if (in < 0) {
    if (fstatat(from, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return Failure(errno);
    if (S_ISDIR(status.st_mode)) return ERROR_ACCESS_DENIED;
    if (S_ISREG(status.st_mode)) {
      in = openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      if (in < 0) return Failure(errno);
    }
  }
  // Without leave to replace, the copy's naming itself refuses an existing target.
  bool replacing = false;
  if (options & DCPY_EXISTING) {
    const APIRET rc = CheckTarget(to, newName, status, options, replacing);
    if (rc != NO_ERROR) {
      if (in >= 0) close(in);
      return rc;
    }
  }
  if (copied) *copied = StampOf(status);
  if (in >= 0) return CopyFile(in, status, to, newName, options, replacing);
  return CopyOther(from, name, status, to, newName, replacing);
}

APIRET DeleteTreeEntry(HTREEDIR directory, const std::string& name,
                       const TreeEntryStamp* expected) {
  struct stat status;
  if (fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return ResultFromErrno(errno);
  if (expected) {
    const TreeEntryStamp now = StampOf(status);
    if (now.device != expected->device || now.inode != expected->inode ||
        now.size != expected->size || now.modified != expected->modified)
      return ERROR_SHARING_VIOLATION;
  }
  if (S_ISDIR(status.st_mode)) return ERROR_ACCESS_DENIED;
  // Read-only means the owner cannot write, whoever runs the program.
  if (S_ISREG(status.st_mode) && !(status.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
  if (unlinkat(directory, name.c_str(), 0) != 0) return ResultFromErrno(errno);
  return NO_ERROR;
}

APIRET MakeTreeSubdirectory(HTREEDIR directory, const std::string& name) {
  if (mkdirat(directory, name.c_str(), 0777) != 0) return ResultFromErrno(errno);
  return NO_ERROR;
}

APIRET RemoveTreeSubdirectory(HTREEDIR directory, const std::string& name) {
  struct stat status;
  if (fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
      internal::IsShownDirectory(status))
    return ERROR_CURRENT_DIRECTORY;
  if (unlinkat(directory, name.c_str(), AT_REMOVEDIR) != 0) {
    const int error = errno;
    return error == ENOTEMPTY || error == EEXIST ? ERROR_DIR_NOT_EMPTY : ResultFromErrno(error);
  }
  return NO_ERROR;
}

APIRET ClearTreeEntryAttributes(HTREEDIR directory, const std::string& name) {
  struct stat status;
  if (fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return ResultFromErrno(errno);
  if (S_ISLNK(status.st_mode)) return NO_ERROR;  // a link has no attributes of its own
  if (!(status.st_mode & S_IWUSR) &&
      fchmodat(directory, name.c_str(), status.st_mode | S_IWUSR, 0) != 0)
    return ResultFromErrno(errno, ErrnoUse::Transfer);
  const std::string path = ProcPath(directory) + "/" + name;
  internal::WriteStoredAttributes(path, 0);
  return NO_ERROR;
}

APIRET ClearTreeDirectoryReadOnly(HTREEDIR directory) {
  struct stat status;
  if (fstat(directory, &status) != 0) return ResultFromErrno(errno);
  if (!(status.st_mode & S_IWUSR) && fchmod(directory, (status.st_mode & 07777) | S_IWUSR) != 0)
    return ResultFromErrno(errno, ErrnoUse::Transfer);
  return NO_ERROR;
}

}  // namespace korvane::platform
