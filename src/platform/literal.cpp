// Literal names: one entry named byte for byte, whatever its name holds.
#include "platform/dosinternal.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>

#include <cerrno>

namespace korvane::platform {
namespace {

// The mark between a directory and a literal name. It holds "/", which no name can, so the
// last mark in a text always ends the directory part; and a service that did not know the
// form would look for a directory named "\x1F" and fail rather than reach another entry.
constexpr char kMark[] = "/\x1F/";
constexpr size_t kMarkLength = sizeof kMark - 1;

bool Reachable(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos;
}

}  // namespace

std::string LiteralName(const std::string& name) { return LiteralPath(std::string(), name); }

std::string LiteralPath(const std::string& directory, const std::string& name) {
  // A name no entry can have becomes the empty name, which every service refuses; left as
  // it is, its "/" could pass for a mark of its own.
  return directory + kMark + (Reachable(name) ? name : std::string());
}

namespace internal {

bool SplitLiteral(const std::string& path, std::string& directory, std::string& name) {
  size_t mark = path.rfind(kMark);
  if (mark == std::string::npos) return false;
  directory = path.substr(0, mark);
  name = path.substr(mark + kMarkLength);
  return true;
}

APIRET ResolveLiteral(const std::string& directory, const std::string& name, ResolvedPath& out) {
  if (!Reachable(name)) return ERROR_INVALID_NAME;
  if (name.size() > NAME_MAX) return ERROR_FILENAME_EXCED_RANGE;
  OpenedDirectory holder;
  APIRET rc = OpenDirectory(directory, holder);
  if (rc != NO_ERROR) return rc;

  out = ResolvedPath();
  out.drive = holder.drive;
  out.driveRoot = holder.driveRoot;
  out.components = holder.components;
  if (name == "." || name == "..") {
    // The directory itself, or its parent (never above the drive's root).
    if (name == ".." && !out.components.empty()) out.components.pop_back();
    out.host = JoinHost(out.driveRoot, out.components);
    out.isRoot = out.components.empty();
    out.name = out.isRoot ? std::string() : out.components.back();
    std::vector<std::string> parent = out.components;
    if (!parent.empty()) parent.pop_back();
    out.parentHost = JoinHost(out.driveRoot, parent);
    out.written = name;
    out.leaf = out.host;
    out.exists = lstat(out.host.c_str(), &out.status) == 0;
    return NO_ERROR;
  }

  out.components.push_back(name);
  out.host = Join(holder.host, name);
  out.parentHost = holder.host;
  out.name = name;
  out.written = name;
  out.directory = holder.handle;
  out.at = holder.handle->fd;
  out.leaf = name;
  if (fstatat(out.at, name.c_str(), &out.status, AT_SYMLINK_NOFOLLOW) == 0) {
    out.exists = true;
  } else if (errno != ENOENT) {
    return ResultFromErrno(errno, ErrnoUse::Directory);
  }
  return NO_ERROR;
}

}  // namespace internal
}  // namespace korvane::platform
