// The metadata of a whole directory listing, fetched relative to the directory's descriptor.
//
// A listing of 100,000 entries spends most of its time asking the kernel about each entry. Each
// question here names the entry relative to an open descriptor of its directory, so the kernel
// looks up one component instead of walking the whole path again; the stored attributes are
// read the same way where the kernel has getxattrat, and not at all on a file system that
// cannot hold them; and a big listing is spread over a few threads, since the questions are
// independent and the kernel answers them in parallel.
#include "platform/listing.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/dosinternal.h"

namespace korvane::platform::internal {
namespace {

constexpr const char* kAttributeName = "user.DOSATTRIB";
constexpr ULONG kStoredBits = FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED;

// Listings smaller than this are fetched on the calling thread: starting threads would cost
// more than it saves.
constexpr size_t kParallelFrom = 4096;
constexpr unsigned kMostThreads = 8;

// getxattrat(2) arrived with Linux 6.13; its number is the same on the architectures that share
// the common system call table. Elsewhere, and on older kernels (ENOSYS), the attribute is read
// by its full path instead.
#if defined(__x86_64__) || defined(__aarch64__) || defined(__riscv)
constexpr long kGetXattrAt = 464;
#else
constexpr long kGetXattrAt = -1;
#endif

struct XattrArgs {
  uint64_t value;
  uint32_t size;
  uint32_t flags;
};

std::atomic<bool> haveGetXattrAt{kGetXattrAt >= 0};

// The attribute's value into value (room for size bytes); the length, or -1 with errno set.
ssize_t ReadAttributeAt(int dirFd, const std::string& directory, const std::string& name,
                        char* value, size_t size) {
  if (haveGetXattrAt.load(std::memory_order_relaxed)) {
    XattrArgs args{reinterpret_cast<uint64_t>(value), static_cast<uint32_t>(size), 0};
    long length = syscall(kGetXattrAt, dirFd, name.c_str(), AT_SYMLINK_NOFOLLOW, kAttributeName,
                          &args, sizeof args);
    if (length >= 0 || errno != ENOSYS) return length;
    haveGetXattrAt.store(false, std::memory_order_relaxed);
  }
  std::string host = directory == "/" ? "/" + name : directory + "/" + name;
  if (name == ".") host = directory;
  // A path too long for the kernel is named through the directory's descriptor.
  if (host.size() >= PATH_MAX) host = PathAt(dirFd, name);
  return lgetxattr(host.c_str(), kAttributeName, value, size);
}

struct Context {
  int dirFd;
  const std::string& directory;
  dev_t directoryDevice;
  bool attributesPossible;  // the directory's file system can hold stored attributes
};

void Fetch(const Context& context, const std::string& name, ListedEntry& entry) {
  struct stat own;
  if (fstatat(context.dirFd, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) {
    entry.present = false;  // vanished since the directory was read
    return;
  }
  entry.present = true;
  entry.isLink = S_ISLNK(own.st_mode);
  const struct stat* shown = &own;
  struct stat target;
  bool directory = S_ISDIR(own.st_mode);
  ULONG attributes = 0;
  if (entry.isLink) {
    if (fstatat(context.dirFd, name.c_str(), &target, 0) == 0) {
      shown = &target;
      directory = S_ISDIR(target.st_mode);
    }
  } else if (!(own.st_mode & S_IWUSR)) {
    attributes |= FILE_READONLY;
  }
  if (directory) attributes |= FILE_DIRECTORY;
  if (NameIsHidden(name)) attributes |= FILE_HIDDEN;
  // Links cannot carry user attributes on Linux. An entry on another file system (a mount
  // point) is asked whatever the directory's own file system can hold.
  if (!entry.isLink && (context.attributesPossible || own.st_dev != context.directoryDevice)) {
    char value[32];
    ssize_t length =
        ReadAttributeAt(context.dirFd, context.directory, name, value, sizeof value - 1);
    if (length > 2) {
      value[length] = 0;
      if (std::strncmp(value, "0x", 2) == 0)
        attributes |= static_cast<ULONG>(std::strtoul(value + 2, nullptr, 16)) & kStoredBits;
    }
  }
  entry.attributes = attributes;
  entry.size = static_cast<ULONGLONG>(shown->st_size);
  entry.blocks = static_cast<ULONGLONG>(shown->st_blocks);
  entry.modified = static_cast<long long>(shown->st_mtime);
  entry.accessed = static_cast<long long>(shown->st_atime);
}

// Whether the file system of the open directory can hold user attributes at all: a file
// system without them answers ENOTSUP for every entry, so asking once is enough.
bool AttributesPossible(int dirFd) {
  char value[32];
  if (fgetxattr(dirFd, kAttributeName, value, sizeof value) >= 0) return true;
  return errno != ENOTSUP && errno != EOPNOTSUPP;
}

}  // namespace

ssize_t ReadStoredAttributeAt(int dirFd, const std::string& directory, const std::string& name,
                              char* value, size_t size) {
  return ReadAttributeAt(dirFd, directory, name, value, size);
}

bool FetchListing(int dirFd, const std::string& directory, const std::vector<std::string>& names,
                  std::vector<ListedEntry>& entries) {
  struct stat self;
  if (fstat(dirFd, &self) != 0) return false;
  try {
    entries.assign(names.size(), ListedEntry{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  Context context{dirFd, directory, self.st_dev, AttributesPossible(dirFd)};

  unsigned threads = 1;
  if (names.size() >= kParallelFrom) {
    unsigned cores = std::thread::hardware_concurrency();
    threads = std::clamp(cores, 1u, kMostThreads);
    threads =
        std::min<unsigned>(threads, static_cast<unsigned>(names.size() / (kParallelFrom / 4)));
    threads = std::max(threads, 1u);
  }
  // Threads take blocks of entries in turn, so one slow part of the directory (entries whose
  // inodes are not cached) does not hold the others up.
  constexpr size_t kBlock = 512;
  std::atomic<size_t> nextBlock{0};
  auto work = [&] {
    for (;;) {
      size_t first = nextBlock.fetch_add(kBlock, std::memory_order_relaxed);
      if (first >= names.size()) return;
      size_t last = std::min(names.size(), first + kBlock);
      for (size_t i = first; i < last; ++i) Fetch(context, names[i], entries[i]);
    }
  };
  std::vector<std::thread> helpers;
  for (unsigned i = 1; i < threads; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the calling thread does the rest
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  return true;
}

}  // namespace korvane::platform::internal
