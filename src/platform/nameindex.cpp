// Finding a name without regard to case. A directory's names are indexed once and the index is
// kept while the directory is unchanged, so that creating many new names in one large
// directory (a tree copy into it) does not read the whole directory for each of them. The
// services note their own additions, which keeps the index valid across them.
#include "platform/dosinternal.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <mutex>
#include <unordered_map>

namespace korvane::platform::internal {
namespace {

constexpr size_t kIndexedDirectories = 16;

struct Index {
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec changed {};
  unsigned long long lastUse = 0;
  std::unordered_map<std::string, std::string> names;  // folded name -> smallest real name
};

std::mutex indexMutex;
std::unordered_map<std::string, Index> indexes;
unsigned long long useCounter = 0;

std::string Folded(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x80) c = static_cast<char>(std::tolower(u));
  }
  return folded;
}

bool SameStamp(const Index& index, const struct stat& status) {
  return index.device == status.st_dev && index.inode == status.st_ino &&
         index.changed.tv_sec == status.st_mtim.tv_sec &&
         index.changed.tv_nsec == status.st_mtim.tv_nsec;
}

void Stamp(Index& index, const struct stat& status) {
  index.device = status.st_dev;
  index.inode = status.st_ino;
  index.changed = status.st_mtim;
}

void Add(Index& index, const std::string& name) {
  std::string& best = index.names[Folded(name)];
  if (best.empty() || name < best) best = name;
}

void EvictLocked() {
  while (indexes.size() > kIndexedDirectories) {
    auto oldest = indexes.begin();
    for (auto it = indexes.begin(); it != indexes.end(); ++it)
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    indexes.erase(oldest);
  }
}

}  // namespace

APIRET FindNameIgnoringCase(const std::string& directory, const std::string& component,
                            std::string& best) {
  best.clear();
  struct stat status;
  if (stat(directory.c_str(), &status) != 0) return ResultFromErrno(errno, ErrnoUse::Directory);
  std::lock_guard<std::mutex> lock(indexMutex);
  Index& index = indexes[directory];
  index.lastUse = ++useCounter;
  if (!SameStamp(index, status)) {
    index.names.clear();
    DIR* dir = opendir(directory.c_str());
    if (!dir) {
      int error = errno;
      indexes.erase(directory);
      return ResultFromErrno(error, ErrnoUse::Directory);
    }
    while (struct dirent* entry = readdir(dir)) Add(index, entry->d_name);
    closedir(dir);
    Stamp(index, status);
    EvictLocked();
  }
  auto found = indexes.find(directory);
  if (found == indexes.end()) return NO_ERROR;
  auto name = found->second.names.find(Folded(component));
  if (name != found->second.names.end()) best = name->second;
  return NO_ERROR;
}

void NoteEntryAdded(const std::string& directory, const std::string& name) {
  std::lock_guard<std::mutex> lock(indexMutex);
  auto found = indexes.find(directory);
  if (found == indexes.end()) return;
  struct stat status;
  if (stat(directory.c_str(), &status) != 0) {
    indexes.erase(found);
    return;
  }
  Add(found->second, name);
  Stamp(found->second, status);
}

void NoteDirectoryChanged(const std::string& directory) {
  std::lock_guard<std::mutex> lock(indexMutex);
  indexes.erase(directory);
}

}  // namespace korvane::platform::internal
