// Copying files and trees. A target is written under a temporary name beside it and gets its
// name only when it is whole, so a failed, full or interrupted copy leaves the old target as it
// was and nothing half-written behind.
#include "platform/dosinternal.h"
#include "platform/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <vector>

namespace korvane::platform {
namespace {

using internal::ErrnoUse;
using internal::ResultFromErrno;

std::atomic<void (*)(void*)> chunkHook{nullptr};
std::atomic<void*> chunkHookContext{nullptr};

constexpr size_t kChunk = 64u << 20;        // per copy_file_range call
constexpr size_t kBuffer = 4u << 20;        // the read/write fallback's buffer
constexpr off_t kSequentialFrom = 1 << 20;  // files this large are announced as read in order

APIRET Failure(int error) { return ResultFromErrno(error, ErrnoUse::Transfer); }

// Plain read/write for what copy_file_range cannot do (other file systems, old kernels).
APIRET CopyByBuffer(int source, int target, off_t from, off_t to) {
  static thread_local std::vector<char> buffer(kBuffer);
  off_t at = from;
  while (at < to) {
    size_t want = static_cast<size_t>(std::min<off_t>(to - at, kBuffer));
    ssize_t got = pread(source, buffer.data(), want, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Failure(errno);
    }
    if (got == 0) return ERROR_SHARING_VIOLATION;  // the source shrank under us
    ssize_t done = 0;
    while (done < got) {
      ssize_t put =
          pwrite(target, buffer.data() + done, static_cast<size_t>(got - done), at + done);
      if (put < 0) {
        if (errno == EINTR) continue;
        return Failure(errno);
      }
      done += put;
    }
    at += got;
    internal::RunCopyChunkHook();
  }
  return NO_ERROR;
}

// What a file system was found unable to do, so that it is not asked again for every file.
struct Incapable {
  std::mutex mutex;
  std::set<dev_t> devices;
  bool Has(dev_t device) {
    std::lock_guard<std::mutex> lock(mutex);
    return devices.count(device) != 0;
  }
  void Add(dev_t device) {
    std::lock_guard<std::mutex> lock(mutex);
    devices.insert(device);
  }
};
Incapable cannotClone, cannotCopyRanges, cannotListAttributes;

bool CanClone(dev_t device) { return !cannotClone.Has(device); }
void NoteCannotClone(dev_t device) { cannotClone.Add(device); }
bool CanCopyRanges(dev_t device) { return !cannotCopyRanges.Has(device); }
// Only a refusal of the file system itself is kept; one between two file systems is not.
void NoteCannotCopyRanges(dev_t device, int error) {
  if (error == ENOSYS || error == EOPNOTSUPP || error == EINVAL) cannotCopyRanges.Add(device);
}

APIRET CopyRange(int source, int target, off_t from, off_t to, bool& rangeCopyWorks,
                 int& rangeError) {
  off_t at = from;
  while (at < to && rangeCopyWorks) {
    loff_t in = at, out = at;
    size_t want = static_cast<size_t>(std::min<off_t>(to - at, static_cast<off_t>(kChunk)));
    ssize_t done = copy_file_range(source, &in, target, &out, want, 0);
    if (done < 0) {
      int error = errno;
      if (error == EINTR) continue;
      if (error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
          error == EBADF || error == ETXTBSY) {
        rangeCopyWorks = false;
        rangeError = error;
        break;
      }
      return Failure(error);
    }
    if (done == 0) return ERROR_SHARING_VIOLATION;
    at += done;
    internal::RunCopyChunkHook();
  }
  if (at < to) return CopyByBuffer(source, target, at, to);
  return NO_ERROR;
}

bool IsUserAttribute(const char* name) { return std::strncmp(name, "user.", 5) == 0; }

using internal::Join;

struct TreeCopier {
  internal::TreeCopyOptions options;
  dev_t device = 0;
  std::map<std::pair<dev_t, ino_t>, std::string> linked;  // hard links met so far

  void Own(int dirFd, const char* name, const struct stat& status, int flags) {
    if (options.preserveOwner) (void)!fchownat(dirFd, name, status.st_uid, status.st_gid, flags);
  }

  APIRET SetTimes(int dirFd, const char* name, const struct stat& status) {
    struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (utimensat(dirFd, name, times, AT_SYMLINK_NOFOLLOW) != 0 && errno != ENOTSUP)
      return Failure(errno);
    return NO_ERROR;
  }

  APIRET File(int sourceDir, const char* name, const struct stat& status, int targetDir,
              const char* targetName, const std::string& targetHost) {
    if (status.st_nlink > 1) {
      auto key = std::make_pair(status.st_dev, status.st_ino);
      auto seen = linked.find(key);
      if (seen != linked.end()) {
        if (linkat(AT_FDCWD, seen->second.c_str(), targetDir, targetName, 0) == 0) return NO_ERROR;
      }
      linked[key] = targetHost;
    }
    int in = openat(sourceDir, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return Failure(errno);
    int out = openat(targetDir, targetName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
      int error = errno;
      close(in);
      return Failure(error);
    }
    APIRET rc = internal::CopyFileData(in, out, status);
    if (rc == NO_ERROR)
      rc =
          internal::CopyExtendedAttributes(in, out, options.ignoreAttributeFailures, status.st_dev);
    if (rc == NO_ERROR && options.preserveOwner) (void)!fchown(out, status.st_uid, status.st_gid);
    // A copy that does not keep the owner belongs to whoever makes it, so set-user and
    // set-group bits are not carried, as for a single file.
    mode_t mode = status.st_mode & (options.preserveOwner ? 07777 : 01777);
    if (rc == NO_ERROR && fchmod(out, mode) != 0) rc = Failure(errno);
    struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (rc == NO_ERROR && futimens(out, times) != 0) rc = Failure(errno);
    if (rc == NO_ERROR) {
      // A file that vanished while it was copied is not taken for copied.
      internal::RunCopyChunkHook();
      struct stat now;
      if (fstatat(sourceDir, name, &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_ino != status.st_ino ||
          now.st_dev != status.st_dev)
        rc = ERROR_FILE_NOT_FOUND;
      else if (now.st_size != status.st_size)
        rc = ERROR_SHARING_VIOLATION;  // it changed size while it was copied
    }
    close(in);
    if (close(out) != 0 && rc == NO_ERROR) rc = Failure(errno);
    return rc;
  }

  APIRET Directory(int sourceDir, const char* name, const struct stat& status, int targetDir,
                   const char* targetName, const std::string& targetHost) {
    if (status.st_dev != device) return ERROR_DRIVE_LOCKED;  // another mount inside
    int in = openat(sourceDir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return Failure(errno);
    if (mkdirat(targetDir, targetName, 0700) != 0) {
      int error = errno;
      close(in);
      return Failure(error);
    }
    int out = openat(targetDir, targetName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (out < 0) {
      int error = errno;
      close(in);
      return Failure(error);
    }
    APIRET rc = NO_ERROR;
    int listing = dup(in);
    DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!dir) {
      rc = Failure(errno);
      if (listing >= 0) close(listing);
    } else {
      while (rc == NO_ERROR) {
        errno = 0;
        struct dirent* entry = readdir(dir);
        if (!entry) {
          if (errno != 0) rc = Failure(errno);
          break;
        }
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
        struct stat child;
        if (fstatat(in, entry->d_name, &child, AT_SYMLINK_NOFOLLOW) != 0) {
          rc = Failure(errno);  // vanished while being copied
          break;
        }
        rc = Entry(in, entry->d_name, child, out, entry->d_name, Join(targetHost, entry->d_name));
      }
      closedir(dir);
    }
    // The directory's own permissions and times come last: filling it changes its times,
    // and a read-only directory could not be filled.
    if (rc == NO_ERROR)
      rc =
          internal::CopyExtendedAttributes(in, out, options.ignoreAttributeFailures, status.st_dev);
    if (rc == NO_ERROR && options.preserveOwner) (void)!fchown(out, status.st_uid, status.st_gid);
    if (rc == NO_ERROR && fchmod(out, status.st_mode & 07777) != 0) rc = Failure(errno);
    struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (rc == NO_ERROR && futimens(out, times) != 0) rc = Failure(errno);
    close(in);
    close(out);
    return rc;
  }

  APIRET Entry(int sourceDir, const char* name, const struct stat& status, int targetDir,
               const char* targetName, const std::string& targetHost) {
    if (options.copied) (*options.copied)[{status.st_dev, status.st_ino}] = status;
    if (S_ISDIR(status.st_mode))
      return Directory(sourceDir, name, status, targetDir, targetName, targetHost);
    if (S_ISREG(status.st_mode))
      return File(sourceDir, name, status, targetDir, targetName, targetHost);
    if (S_ISLNK(status.st_mode)) {
      std::vector<char> text(static_cast<size_t>(status.st_size) + 2);
      ssize_t length = readlinkat(sourceDir, name, text.data(), text.size() - 1);
      if (length < 0) return Failure(errno);
      text[static_cast<size_t>(length)] = 0;
      if (symlinkat(text.data(), targetDir, targetName) != 0) return Failure(errno);
      Own(targetDir, targetName, status, AT_SYMLINK_NOFOLLOW);
      return SetTimes(targetDir, targetName, status);
    }
    // Pipes, sockets and device nodes are made anew, never opened.
    if (mknodat(targetDir, targetName, status.st_mode & (S_IFMT | 07777), status.st_rdev) != 0)
      return Failure(errno);
    Own(targetDir, targetName, status, AT_SYMLINK_NOFOLLOW);
    return SetTimes(targetDir, targetName, status);
  }
};

}  // namespace

namespace testing {
void SetCopyChunkHook(void (*hook)(void* context), void* context) {
  chunkHookContext.store(context);
  chunkHook.store(hook);
}
}  // namespace testing

namespace internal {

std::string Join(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

bool FinalModeAtCreation(mode_t mode) {
  static const mode_t mask = [] {
    mode_t old = umask(022);
    umask(old);
    return old;
  }();
  return (mode & S_IWUSR) && (mode & ~mask) == mode && !(mode & 01000);
}

void RunCopyChunkHook() {
  if (auto hook = chunkHook.load()) hook(chunkHookContext.load());
}

std::string TemporaryName() {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  char name[64];
  std::snprintf(name, sizeof name, ".~kv%x-%x-%x.tmp", static_cast<unsigned>(getpid()),
                counter.fetch_add(1), salt);
  return name;
}

APIRET CopyFileData(int source, int target, const struct stat& status) {
  off_t size = status.st_size;
  // A file system that cannot clone once cannot clone at all: it is not asked again.
  if (size > 0 && CanClone(status.st_dev)) {
    if (ioctl(target, FICLONE, source) == 0) {
      RunCopyChunkHook();
      return NO_ERROR;
    }
    if (errno == EOPNOTSUPP || errno == ENOTTY || errno == EINVAL || errno == EXDEV)
      NoteCannotClone(status.st_dev);
  }
  // The kernel reads further ahead for a file read from start to end.
  if (size > kSequentialFrom) posix_fadvise(source, 0, 0, POSIX_FADV_SEQUENTIAL);
  bool rangeCopyWorks = CanCopyRanges(status.st_dev);
  int rangeError = 0;
  // A file with as many blocks as bytes has no holes to look for, and its copy reaches its
  // size by being written; a file holding no data reads as zero bytes.
  bool mayHaveHoles = static_cast<off_t>(status.st_blocks) * 512 < size;
  if (!mayHaveHoles) {
    APIRET rc = CopyRange(source, target, 0, size, rangeCopyWorks, rangeError);
    if (rangeError) NoteCannotCopyRanges(status.st_dev, rangeError);
    return rc;
  }
  off_t at = 0;
  while (at < size) {
    // Only the data is copied; holes stay holes, so a sparse file stays sparse.
    off_t data = lseek(source, at, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) break;  // nothing but a hole to the end
      data = at;
    }
    if (data >= size) break;
    off_t hole = lseek(source, data, SEEK_HOLE);
    if (hole < 0 || hole > size) hole = size;
    APIRET rc = CopyRange(source, target, data, hole, rangeCopyWorks, rangeError);
    if (rangeError) NoteCannotCopyRanges(status.st_dev, rangeError);
    if (rc != NO_ERROR) return rc;
    at = hole;
  }
  if (ftruncate(target, size) != 0) return Failure(errno);
  return NO_ERROR;
}

APIRET CopyExtendedAttributes(int source, int target, bool ignoreFailures, dev_t device,
                              ULONG* carried) {
  if (carried != nullptr) *carried = 0;
  if (cannotListAttributes.Has(device)) return NO_ERROR;
  ssize_t length = flistxattr(source, nullptr, 0);
  if (length < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP)) cannotListAttributes.Add(device);
  if (length <= 0) return NO_ERROR;
  std::vector<char> names(static_cast<size_t>(length));
  length = flistxattr(source, names.data(), names.size());
  if (length <= 0) return NO_ERROR;
  std::vector<char> value;
  for (size_t at = 0; at < static_cast<size_t>(length); at += std::strlen(&names[at]) + 1) {
    const char* name = &names[at];
    ssize_t size = fgetxattr(source, name, nullptr, 0);
    if (size < 0) continue;
    value.resize(static_cast<size_t>(size) + 1);
    size = fgetxattr(source, name, value.data(), value.size());
    if (size < 0) continue;
    if (fsetxattr(target, name, value.data(), static_cast<size_t>(size), 0) != 0) {
      if (IsUserAttribute(name) && !ignoreFailures) return ERROR_EAS_NOT_SUPPORTED;
    } else if (carried != nullptr) {
      *carried |= StoredAttributesOf(name, value.data(), static_cast<size_t>(size));
    }
  }
  return NO_ERROR;
}

APIRET CopyEntry(const std::string& source, const std::string& target,
                 const TreeCopyOptions& options) {
  struct stat status;
  if (lstat(source.c_str(), &status) != 0) return Failure(errno);
  std::string targetDirectory, targetName;
  size_t slash = target.rfind('/');
  targetDirectory = slash == 0 ? "/" : target.substr(0, slash);
  targetName = target.substr(slash + 1);
  size_t sourceSlash = source.rfind('/');
  std::string sourceDirectory = sourceSlash == 0 ? "/" : source.substr(0, sourceSlash);
  std::string sourceName = source.substr(sourceSlash + 1);
  int sourceDir = open(sourceDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (sourceDir < 0) return Failure(errno);
  int targetDir = open(targetDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (targetDir < 0) {
    int error = errno;
    close(sourceDir);
    return Failure(error);
  }
  TreeCopier copier;
  copier.options = options;
  copier.device = status.st_dev;
  APIRET rc =
      copier.Entry(sourceDir, sourceName.c_str(), status, targetDir, targetName.c_str(), target);
  close(sourceDir);
  close(targetDir);
  return rc;
}

namespace {

// Removes name in the open directory dirFd; see RemoveEntry.
APIRET RemoveAt(int dirFd, const char* name, const CopiedEntries* only) {
  struct stat status;
  if (fstatat(dirFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? NO_ERROR : Failure(errno);
  // Something that was not copied (it arrived meanwhile, or replaced what was copied), or
  // that was written to after its copy, is data that exists nowhere else.
  if (only && !UnchangedSinceCopy(*only, status)) return ERROR_SHARING_VIOLATION;
  if (!S_ISDIR(status.st_mode))
    return unlinkat(dirFd, name, 0) == 0 || errno == ENOENT ? NO_ERROR : Failure(errno);
  APIRET first = NO_ERROR;
  // O_NOFOLLOW: a directory swapped for a link after the look is not walked into.
  int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat opened;
  if (fd < 0) {
    first = Failure(errno);
  } else if (fstat(fd, &opened) != 0 || opened.st_ino != status.st_ino ||
             opened.st_dev != status.st_dev) {
    first = ERROR_ACCESS_DENIED;  // another directory took its place
  } else {
    int listing = dup(fd);
    DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!dir) {
      if (listing >= 0) close(listing);
      first = Failure(errno);
    } else {
      std::vector<std::string> names;
      while (struct dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, ".."))
          names.push_back(entry->d_name);
      closedir(dir);
      for (const std::string& child : names) {
        APIRET rc = RemoveAt(fd, child.c_str(), only);
        if (first == NO_ERROR) first = rc;
      }
    }
  }
  if (fd >= 0) close(fd);
  if (first == NO_ERROR && unlinkat(dirFd, name, AT_REMOVEDIR) != 0 && errno != ENOENT)
    first = Failure(errno);
  return first;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Walks the open directory fd against the copy's record; see TreeUnchangedSinceCopy.
bool DirectoryUnchanged(int fd, const CopiedEntries& copied) {
  int listing = dup(fd);
  DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
  if (!dir) {
    if (listing >= 0) close(listing);
    return false;
  }
  bool same = true;
  while (same) {
    struct dirent* entry = readdir(dir);
    if (!entry) break;
    if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
    struct stat child;
    if (fstatat(fd, entry->d_name, &child, AT_SYMLINK_NOFOLLOW) != 0 ||
        !UnchangedSinceCopy(copied, child)) {
      same = false;
    } else if (S_ISDIR(child.st_mode)) {
      int inner = openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      same = inner >= 0 && DirectoryUnchanged(inner, copied);
      if (inner >= 0) close(inner);
    }
  }
  closedir(dir);
  return same;
}

}  // namespace

bool UnchangedSinceCopy(const CopiedEntries& copied, const struct stat& now) {
  auto found = copied.find({now.st_dev, now.st_ino});
  if (found == copied.end()) return false;
  const struct stat& then = found->second;
  if ((then.st_mode & S_IFMT) != (now.st_mode & S_IFMT)) return false;
  if (S_ISDIR(now.st_mode)) return true;
  // Removing one name of a file with several changes its change time; the others are
  // still the file that was copied when nothing else changed.
  bool namesGone = now.st_nlink < then.st_nlink;
  return then.st_size == now.st_size && SameTime(then.st_mtim, now.st_mtim) &&
         (SameTime(then.st_ctim, now.st_ctim) || namesGone);
}

bool TreeUnchangedSinceCopy(const std::string& host, const CopiedEntries& copied) {
  struct stat status;
  if (lstat(host.c_str(), &status) != 0 || !UnchangedSinceCopy(copied, status)) return false;
  if (!S_ISDIR(status.st_mode)) return true;
  int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool same = DirectoryUnchanged(fd, copied);
  close(fd);
  return same;
}

APIRET RemoveEntry(const std::string& host, const CopiedEntries* only) {
  size_t slash = host.rfind('/');
  if (slash == std::string::npos) return ERROR_PATH_NOT_FOUND;
  std::string directory = slash == 0 ? "/" : host.substr(0, slash);
  int dirFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return errno == ENOENT ? NO_ERROR : Failure(errno);
  APIRET rc = RemoveAt(dirFd, host.c_str() + slash + 1, only);
  close(dirFd);
  ForgetDirectories(host);
  return rc;
}

APIRET RenameNoReplace(const std::string& from, const std::string& to, bool isDirectory) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return NO_ERROR;
  int error = errno;
  if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) return Failure(error);
  // The file system does not know the flag. A hard link never replaces; a directory can only
  // be checked and renamed.
  if (!isDirectory) {
    if (link(from.c_str(), to.c_str()) == 0) {
      unlink(from.c_str());
      return NO_ERROR;
    }
    if (errno == EEXIST) return Failure(EEXIST);
  }
  struct stat status;
  if (lstat(to.c_str(), &status) == 0) return ERROR_ACCESS_DENIED;
  if (rename(from.c_str(), to.c_str()) != 0) return Failure(errno);
  return NO_ERROR;
}

}  // namespace internal

namespace {

bool ProcFdUsable() {
  static const bool usable = access("/proc/self/fd", X_OK) == 0;
  return usable;
}

// What a search finds for a regular file written as the status says (its own, taken after its
// last change), named name, with the stored attributes it was given.
void DescribeCopy(const struct stat& status, const std::string& name, ULONG stored,
                  FILEFINDBUF3& made) {
  internal::ListedEntry facts;
  facts.present = true;
  facts.size = static_cast<ULONGLONG>(status.st_size);
  facts.blocks = static_cast<ULONGLONG>(status.st_blocks);
  facts.modified = static_cast<long long>(status.st_mtime);
  facts.accessed = static_cast<long long>(status.st_atime);
  facts.attributes = stored;
  if (!(status.st_mode & S_IWUSR)) facts.attributes |= FILE_READONLY;
  if (internal::NameIsHidden(name)) facts.attributes |= FILE_HIDDEN;
  internal::FillFound(facts, name, made);
}

// Writes a regular file's copy beside the target and gives it the target's name. Source and
// target are reached through their directories' descriptors where they have them. made, when
// given, is filled with what a search now finds for the copy.
APIRET CopyRegularFile(const internal::ResolvedPath& source, const internal::ResolvedPath& target,
                       bool replacing, bool ignoreAttributeFailures, FILEFINDBUF3* made) {
  int in = openat(source.at, source.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return Failure(errno);
  // What was looked at is what is copied; a file put in its place before the open is found
  // out by the look at the end, which compares the inode.
  const struct stat& status = source.status;
  // A copy belongs to whoever makes it, so set-user and set-group bits are not carried.
  const mode_t mode = status.st_mode & 01777;
  // An unnamed file needs no clean-up at all if anything below fails or the process dies; it
  // can mostly carry its final permissions from the start, since nobody can open it.
  const bool finalMode = internal::FinalModeAtCreation(mode);
  const mode_t creation = finalMode ? mode & 0777 : 0600;
  std::string temporary;
  bool unnamed = ProcFdUsable();
  int out = -1;
  if (unnamed) {
    out = target.at != AT_FDCWD
              ? openat(target.at, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, creation)
              : open(target.parentHost.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, creation);
  }
  if (out < 0) {
    unnamed = false;
    temporary = internal::Join(target.parentHost, internal::TemporaryName());
    out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  if (out < 0) {
    int error = errno;
    close(in);
    return Failure(error);
  }
  bool named = !unnamed;
  APIRET rc = internal::CopyFileData(in, out, status);
  ULONG stored = 0;
  if (rc == NO_ERROR)
    rc = internal::CopyExtendedAttributes(in, out, ignoreAttributeFailures, status.st_dev,
                                          made != nullptr ? &stored : nullptr);
  bool modeSet = unnamed && finalMode;
  if (rc == NO_ERROR && !modeSet && fchmod(out, mode) != 0) rc = Failure(errno);
  struct timespec times[2] = {status.st_atim, status.st_mtim};
  if (rc == NO_ERROR && futimens(out, times) != 0) rc = Failure(errno);
  // The copy as it now stands, for the caller's list: nothing below changes it.
  struct stat copied;
  const bool described = rc == NO_ERROR && made != nullptr && fstat(out, &copied) == 0 &&
                         target.name.size() < CCHMAXNAME;
  // The old target is only given up for data that is on the disk.
  if (rc == NO_ERROR && replacing && fdatasync(out) != 0) rc = Failure(errno);
  if (rc == NO_ERROR) {
    internal::RunCopyChunkHook();
    struct stat now;
    if (fstatat(source.at, source.leaf.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        now.st_ino != status.st_ino || now.st_dev != status.st_dev)
      rc = ERROR_FILE_NOT_FOUND;  // the source vanished while it was copied
    else if (now.st_size != status.st_size)
      rc = ERROR_SHARING_VIOLATION;  // it changed size while it was copied
  }
  if (rc == NO_ERROR) {
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", out);
    if (unnamed && !replacing) {
      // Linking the finished file in place never replaces a target that appeared. Linking
      // the descriptor itself needs a privilege; the descriptor's path in /proc does not.
      if (linkat(out, "", target.at, target.leaf.c_str(), AT_EMPTY_PATH) != 0 &&
          (errno == EEXIST ||
           linkat(AT_FDCWD, procPath, target.at, target.leaf.c_str(), AT_SYMLINK_FOLLOW) != 0))
        rc = Failure(errno);
    } else {
      if (unnamed) {
        temporary = internal::Join(target.parentHost, internal::TemporaryName());
        if (linkat(AT_FDCWD, procPath, AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0)
          rc = Failure(errno);
        else
          named = true;
      }
      if (rc == NO_ERROR) {
        if (replacing) {
          if (rename(temporary.c_str(), target.host.c_str()) != 0) rc = Failure(errno);
        } else {
          rc = internal::RenameNoReplace(temporary, target.host, false);
        }
        if (rc == NO_ERROR) named = false;
      }
    }
  }
  close(in);
  if (close(out) != 0 && rc == NO_ERROR) rc = Failure(errno);
  if (named) unlink(temporary.c_str());
  if (rc == NO_ERROR) internal::NoteEntryAdded(target.parentHost, target.name);
  if (rc == NO_ERROR && described) DescribeCopy(copied, target.name, stored, *made);
  return rc;
}

}  // namespace

}  // namespace korvane::platform

using namespace korvane::platform;

namespace {

APIRET Copy(PCSZ source, PCSZ target, ULONG options, FILEFINDBUF3* made) {
  if (options & ~static_cast<ULONG>(DCPY_EXISTING | DCPY_FAILEAS)) return ERROR_INVALID_PARAMETER;
  internal::ResolvedPath from, to;
  APIRET rc = internal::ResolvePath(source, from);
  if (rc != NO_ERROR) return rc;
  if (!from.exists || from.isRoot) return from.isRoot ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
  rc = internal::ResolvePath(target, to);
  if (rc != NO_ERROR) return rc;
  if (to.isRoot) return ERROR_ACCESS_DENIED;
  bool ignoreAttributeFailures = options & DCPY_FAILEAS;

  bool replacing = false;
  if (to.exists) {
    // The same file under its own name, another case or another hard link: overwriting
    // it would destroy the very data being copied.
    if (to.status.st_dev == from.status.st_dev && to.status.st_ino == from.status.st_ino)
      return ERROR_SHARING_VIOLATION;
    // A link is copied as a link: put over the file it points to, it would replace that
    // file with a link to itself.
    struct stat pointedTo;
    if (S_ISLNK(from.status.st_mode) && stat(from.host.c_str(), &pointedTo) == 0 &&
        pointedTo.st_dev == to.status.st_dev && pointedTo.st_ino == to.status.st_ino)
      return ERROR_SHARING_VIOLATION;
    if (!(options & DCPY_EXISTING)) return ERROR_ACCESS_DENIED;
    if (S_ISDIR(to.status.st_mode)) return ERROR_ACCESS_DENIED;
    if (S_ISREG(to.status.st_mode) && !(to.status.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
    replacing = true;
  }

  if (S_ISREG(from.status.st_mode))
    return CopyRegularFile(from, to, replacing, ignoreAttributeFailures, made);

  if (S_ISDIR(from.status.st_mode)) {
    if (replacing) return ERROR_ACCESS_DENIED;
    // Into itself or below itself, also through a link or another drive letter.
    if (internal::DirectoryHolds(from.status, to.parentHost)) return ERROR_INVALID_PARAMETER;
  }
  // A directory tree, a link (copied as a link) or a special file: built under a temporary
  // name, then named.
  std::string temporary = internal::Join(to.parentHost, internal::TemporaryName());
  internal::TreeCopyOptions treeOptions;
  treeOptions.ignoreAttributeFailures = ignoreAttributeFailures;
  rc = internal::CopyEntry(from.host, temporary, treeOptions);
  if (rc == NO_ERROR) {
    if (replacing) {
      if (rename(temporary.c_str(), to.host.c_str()) != 0)
        rc = internal::ResultFromErrno(errno, internal::ErrnoUse::Transfer);
    } else {
      rc = internal::RenameNoReplace(temporary, to.host, S_ISDIR(from.status.st_mode));
    }
  }
  if (rc != NO_ERROR)
    internal::RemoveEntry(temporary);
  else
    internal::NoteEntryAdded(to.parentHost, to.name);
  return rc;
}

}  // namespace

APIRET DosCopy(PCSZ source, PCSZ target, ULONG options) {
  return Copy(source, target, options, nullptr);
}

APIRET korvane::platform::CopyTellingWhatWasMade(PCSZ source, PCSZ target, ULONG options,
                                                 FILEFINDBUF3& made) {
  made.cchName = 0;
  made.achName[0] = '\0';
  return Copy(source, target, options, &made);
}
