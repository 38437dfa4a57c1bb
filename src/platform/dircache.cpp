// Open directories kept for the services, so that naming the entries of one directory one
// after another resolves that directory once.
#include "platform/dosinternal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <list>
#include <mutex>

namespace korvane::platform::internal {
namespace {

constexpr size_t kKept = 16;

struct Kept {
  std::string key;  // "=" + host for the current directory, "+" + text for a drive path
  bool trusted;     // the current directory: its descriptor is the directory made current
  // Shared and never changed once kept, so that a lookup takes a reference under the lock and
  // copies the place only after letting it go.
  std::shared_ptr<const OpenedDirectory> opened;
};

std::mutex keptMutex;
std::list<Kept> kept;  // most recently used first

bool IsAbsoluteDrivePath(const std::string& text) {
  return text.size() >= 3 && text[1] == ':' && (text[2] == '\\' || text[2] == '/');
}

// Resolves and opens the directory the text names.
APIRET OpenAnew(const std::string& text, OpenedDirectory& out, struct stat& status) {
  ResolvedPath resolved;
  APIRET rc = ResolvePath(text.empty() ? "." : text.c_str(), resolved);
  if (rc != NO_ERROR) return rc;
  if (!resolved.exists) return ERROR_PATH_NOT_FOUND;
  auto handle = std::make_shared<DirectoryHandle>();
  // Relative to its own directory's descriptor where it has one, so depth costs nothing.
  handle->fd = openat(resolved.at, resolved.leaf.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (handle->fd < 0) return ResultFromErrno(errno, ErrnoUse::Directory);
  if (fstat(handle->fd, &status) != 0) return ResultFromErrno(errno, ErrnoUse::Directory);
  out.handle = handle;
  out.host = resolved.host;
  out.driveRoot = resolved.driveRoot;
  out.drive = resolved.drive;
  out.components = resolved.components;
  return NO_ERROR;
}

bool Below(const std::string& host, const std::string& top) {
  if (host == top) return true;
  std::string prefix = top == "/" ? "/" : top + "/";
  return host.compare(0, prefix.size(), prefix) == 0;
}

// Keeps entry first, in place of one of the same key.
void Keep(Kept entry) {
  std::lock_guard<std::mutex> lock(keptMutex);
  kept.remove_if([&](const Kept& other) { return other.key == entry.key; });
  kept.push_front(std::move(entry));
  if (kept.size() > kKept) kept.pop_back();
}

}  // namespace

DirectoryHandle::~DirectoryHandle() {
  if (fd >= 0) close(fd);
}

APIRET OpenDirectory(const std::string& directory, OpenedDirectory& out) {
  std::string key;
  bool trusted = directory.empty();
  if (trusted) {
    int drive;
    std::string root;
    std::vector<std::string> components;
    if (!CurrentDirectory(drive, root, components)) return ERROR_NOT_READY;
    key = "=" + JoinHost(root, components);
  } else if (IsAbsoluteDrivePath(directory)) {
    key = "+" + directory;
  }
  if (!key.empty()) {
    std::shared_ptr<const OpenedDirectory> found;
    bool trustedEntry = false;
    {
      std::lock_guard<std::mutex> lock(keptMutex);
      for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->key != key) continue;
        kept.splice(kept.begin(), kept, it);  // most recently used first, nothing copied
        found = it->opened;
        trustedEntry = it->trusted;
        break;
      }
    }
    if (found) {
      // A directory removed meanwhile is looked up again; one renamed is followed where it
      // went, as any open directory is.
      struct stat now;
      if (trustedEntry || (fstat(found->handle->fd, &now) == 0 && now.st_nlink != 0)) {
        out = *found;
        return NO_ERROR;
      }
      std::lock_guard<std::mutex> lock(keptMutex);
      kept.remove_if([&](const Kept& entry) { return entry.opened == found; });
    }
  }
  struct stat status;
  APIRET rc = OpenAnew(directory, out, status);
  if (rc != NO_ERROR || key.empty()) return rc;
  Keep(Kept{std::move(key), trusted, std::make_shared<const OpenedDirectory>(out)});
  return NO_ERROR;
}

void ForgetDirectories(const std::string& host) {
  std::lock_guard<std::mutex> lock(keptMutex);
  kept.remove_if([&](const Kept& entry) { return Below(entry.opened->host, host); });
}

void KeepCurrentDirectory(const OpenedDirectory& opened) {
  Keep(Kept{"=" + opened.host, true, std::make_shared<const OpenedDirectory>(opened)});
}

std::string PathAt(int directoryFd, const std::string& name) {
  if (directoryFd == AT_FDCWD) return name;
  return "/proc/self/fd/" + std::to_string(directoryFd) + "/" + name;
}

std::string EntryPath(const ResolvedPath& resolved) {
  static const bool procUsable = access("/proc/self/fd", X_OK) == 0;
  if (resolved.at == AT_FDCWD || !procUsable) return resolved.host;
  return PathAt(resolved.at, resolved.leaf);
}

void ForgetAllDirectories() {
  std::lock_guard<std::mutex> lock(keptMutex);
  kept.clear();
}

}  // namespace korvane::platform::internal
