// Directory searches: DosFindFirst, DosFindNext, DosFindClose.
#include "platform/dosinternal.h"
#include "platform/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <thread>
#include <utility>
#include <vector>

namespace korvane::platform {
namespace {

using internal::ResultFromErrno;

unsigned char Fold(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u < 0x80 ? static_cast<unsigned char>(std::tolower(u)) : u;
}

// The rest of the pattern can match an empty rest of a name: only "*", "?" and "." remain.
bool MatchesNothingLeft(const char* p) {
  for (; *p; ++p)
    if (*p != '*' && *p != '?' && *p != '.') return false;
  return true;
}

bool Match(const char* p, const char* n, bool nameHasDot) {
  while (*p) {
    if (*p == '*') {
      while (*p == '*') ++p;
      if (!*p) return true;
      for (const char* rest = n;; ++rest) {
        if (Match(p, rest, nameHasDot)) return true;
        if (!*rest) return false;
      }
    }
    if (*p == '?') {
      // One character, or none at the end of the name or before its dot.
      if (*n && Match(p + 1, n + 1, nameHasDot)) return true;
      if (!*n || *n == '.') return Match(p + 1, n, nameHasDot);
      return false;
    }
    if (*p == '.') {
      if (*n == '.') {
        ++p;
        ++n;
        continue;
      }
      // "name.*", "*.*" and "*." also take a name that has no dot at all.
      return !*n && !nameHasDot && MatchesNothingLeft(p);
    }
    if (!*n || Fold(*p) != Fold(*n)) return false;
    ++p;
    ++n;
  }
  return !*n;
}

struct Search {
  std::string directory;  // host path
  // The listed directory, open, when the listing came from one: entries are looked at
  // through it.
  std::shared_ptr<const internal::DirectoryHandle> handle;
  // For a listing by pattern: the directory's modification and change times before it was
  // read, so that a listing read ahead can tell whether it is still what the directory holds.
  struct timespec modified {};
  struct timespec changed {};
  std::vector<std::string> names;  // candidates in order
  // For a listing by pattern: the metadata of every name, fetched at the start. A search for
  // one entry leaves it empty and asks when the entry is taken.
  std::vector<internal::ListedEntry> listed;
  size_t next = 0;
  ULONG mask = 0;
};

thread_local std::unique_ptr<Search> systemSearch;
void (*listingHook)(void*) = nullptr;
void* listingHookContext = nullptr;
std::mutex handlesMutex;
std::map<HDIR, std::shared_ptr<Search>> handles;
HDIR nextHandle = 2;

bool Allowed(ULONG attributes, ULONG mask) {
  ULONG required = (mask >> 8) & 0x37;
  ULONG allowed = (mask & 0x37) | FILE_READONLY | FILE_ARCHIVED | required;
  ULONG exclusive = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;
  if (attributes & exclusive & ~allowed) return false;
  return (attributes & required) == required;
}

// The facts of the entry at index, from the listing or asked now; false when it vanished.
bool FactsOf(const Search& search, size_t index, internal::ListedEntry& facts) {
  if (index < search.listed.size()) {
    facts = search.listed[index];
    return facts.present;
  }
  const std::string& name = search.names[index];
  std::string host = search.directory == "/" ? "/" + name : search.directory + "/" + name;
  if (name == ".") host = search.directory;
  if (name == "..") host = search.directory + "/..";
  internal::EntryFacts read;
  if (search.handle) {
    // Through the open directory, however deep it lies; the attributes of names too long
    // for a path are read through the descriptor's path.
    struct stat own;
    if (fstatat(search.handle->fd, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (host.size() >= PATH_MAX) host = internal::PathAt(search.handle->fd, name);
    internal::ReadEntryFromStat(host, name, own, read);
  } else if (internal::ReadEntry(host, name, read) != NO_ERROR) {
    return false;
  }
  facts.present = true;
  facts.isLink = read.isLink;
  facts.attributes = read.attributes;
  facts.size = static_cast<ULONGLONG>(read.shown.st_size);
  facts.blocks = static_cast<ULONGLONG>(read.shown.st_blocks);
  facts.modified = static_cast<long long>(read.shown.st_mtime);
  facts.accessed = static_cast<long long>(read.shown.st_atime);
  return true;
}

}  // namespace

void internal::FillFound(const internal::ListedEntry& facts, const std::string& name,
                         FILEFINDBUF3& entry) {
  std::memset(&entry, 0, offsetof(FILEFINDBUF3, achName));
  // Creation is shown as the last write; an access time equal to it needs no conversion of
  // its own.
  PackTime(facts.modified, entry.fdateLastWrite, entry.ftimeLastWrite);
  entry.fdateCreation = entry.fdateLastWrite;
  entry.ftimeCreation = entry.ftimeLastWrite;
  if (facts.accessed == facts.modified) {
    entry.fdateLastAccess = entry.fdateLastWrite;
    entry.ftimeLastAccess = entry.ftimeLastWrite;
  } else {
    PackTime(facts.accessed, entry.fdateLastAccess, entry.ftimeLastAccess);
  }
  bool directory = facts.attributes & FILE_DIRECTORY;
  entry.cbFile = directory ? 0 : facts.size;
  entry.cbFileAlloc = directory ? 0 : facts.blocks * 512;
  entry.attrFile = facts.attributes;
  entry.fLink = facts.isLink ? 1 : 0;
  entry.cchName = static_cast<UCHAR>(name.size());
  std::memcpy(entry.achName, name.c_str(), name.size() + 1);
}

namespace {

// Fills the caller's buffer with the next entry that passes the mask.
APIRET Next(Search& search, PVOID result, ULONG resultLength) {
  while (search.next < search.names.size()) {
    size_t index = search.next++;
    const std::string& name = search.names[index];
    internal::ListedEntry facts;
    if (!FactsOf(search, index, facts)) continue;  // vanished meanwhile
    if (!Allowed(facts.attributes, search.mask)) continue;
    size_t needed = offsetof(FILEFINDBUF3, achName) + name.size() + 1;
    if (resultLength < needed || name.size() >= CCHMAXNAME) {
      --search.next;
      return ERROR_BUFFER_OVERFLOW;
    }
    internal::FillFound(facts, name, *static_cast<FILEFINDBUF3*>(result));
    return NO_ERROR;
  }
  return ERROR_NO_MORE_FILES;
}

APIRET Start(PCSZ specification, ULONG mask, Search& search) {
  if (!specification || !*specification) return ERROR_PATH_NOT_FOUND;
  std::string directoryPart, pattern;
  bool literal = internal::SplitLiteral(specification, directoryPart, pattern);
  if (literal) {
    // A literal name is never a pattern; the directory part is read as a drive path.
    if (pattern != "." && pattern != "..") {
      internal::ResolvedPath resolved;
      APIRET rc = internal::ResolvePath(specification, resolved);
      if (rc != NO_ERROR) return rc;
      if (!resolved.exists) return ERROR_FILE_NOT_FOUND;
      search = Search();
      search.mask = mask;
      search.directory = resolved.parentHost;
      search.names.push_back(resolved.name);
      return NO_ERROR;
    }
    if (directoryPart.empty()) directoryPart = ".";
  } else {
    internal::SplitLastComponent(specification, directoryPart, pattern);
  }
  if (pattern.empty()) return ERROR_FILE_NOT_FOUND;

  search = Search();
  search.mask = mask;
  if (pattern == "." || pattern == "..") {
    // The directory entries are found under their own names, except at a drive's root,
    // which has none.
    internal::ResolvedPath resolved;
    APIRET rc =
        internal::ResolvePath(directoryPart.empty() ? "." : directoryPart.c_str(), resolved);
    if (rc != NO_ERROR) return rc;
    if (!resolved.exists) return ERROR_PATH_NOT_FOUND;
    if (resolved.isRoot) return ERROR_FILE_NOT_FOUND;
    search.directory = resolved.host;
    search.names.push_back(pattern);
    return NO_ERROR;
  }
  if (!internal::HasWildcards(pattern)) {
    // A plain name finds the one entry the path resolves to.
    internal::ResolvedPath resolved;
    APIRET rc = internal::ResolvePath(specification, resolved);
    if (rc != NO_ERROR) return rc;
    if (!resolved.exists || resolved.isRoot) return ERROR_FILE_NOT_FOUND;
    search.directory = resolved.parentHost;
    search.names.push_back(resolved.name);
    return NO_ERROR;
  }

  internal::OpenedDirectory opened;
  APIRET rc = internal::OpenDirectory(directoryPart, opened);
  if (rc != NO_ERROR) return rc;
  struct stat before;
  if (fstat(opened.handle->fd, &before) == 0) {
    search.modified = before.st_mtim;
    search.changed = before.st_ctim;
  }
  int listing = openat(opened.handle->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
  if (!dir) {
    int error = errno;
    if (listing >= 0) close(listing);
    return ResultFromErrno(error, internal::ErrnoUse::Directory);
  }
  // The root of a drive has no "." and "..", as on the original platform.
  bool atRoot = opened.components.empty();
  std::string patternText = pattern;
  std::vector<std::pair<ino_t, std::string>> found;
  while (struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    bool dots = name == "." || name == "..";
    if (atRoot && dots) continue;
    // "." and ".." come first, as the original platform lists them; the rest in the order
    // of their inodes, which is where the file system keeps them, so that walking and
    // deleting a large directory does not seek back and forth.
    if (MatchSearchPattern(patternText, name))
      found.emplace_back(dots ? static_cast<ino_t>(name.size() - 1) : entry->d_ino + 2, name);
  }
  closedir(dir);
  std::sort(found.begin(), found.end());
  search.names.reserve(found.size());
  for (auto& item : found) search.names.push_back(std::move(item.second));
  search.directory = opened.host;
  search.handle = opened.handle;
  if (listingHook != nullptr) listingHook(listingHookContext);
  // Without room for the facts of a whole listing each entry is asked when it is taken.
  if (!internal::FetchListing(search.handle->fd, search.directory, search.names, search.listed))
    search.listed.clear();
  return NO_ERROR;
}

// The one listing read ahead: its specification, and the search once the thread is done.
struct ReadAhead {
  std::mutex lock;
  std::condition_variable done;
  std::string specification;
  std::unique_ptr<Search> search;
  APIRET rc = NO_ERROR;
  bool running = false;
  std::thread thread;
};

ReadAhead& TheReadAhead() {
  static ReadAhead* readAhead = new ReadAhead;  // outlives the static destructors
  return *readAhead;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Waits for the read-ahead's thread and forgets the listing. Called with the lock held.
void EndReadAheadLocked(ReadAhead& ahead, std::unique_lock<std::mutex>& held) {
  ahead.done.wait(held, [&] { return !ahead.running; });
  if (ahead.thread.joinable()) ahead.thread.join();
  ahead.specification.clear();
  ahead.search.reset();
}

// The listing read ahead for exactly this specification, if it is still what the directory
// holds; nullptr otherwise. The read-ahead is used up either way once it matched.
std::unique_ptr<Search> TakeReadAhead(PCSZ specification, APIRET& rc) {
  ReadAhead& ahead = TheReadAhead();
  std::unique_lock<std::mutex> held(ahead.lock);
  if (ahead.specification.empty() || ahead.specification != specification) return nullptr;
  ahead.done.wait(held, [&] { return !ahead.running; });
  std::unique_ptr<Search> search = std::move(ahead.search);
  rc = ahead.rc;
  EndReadAheadLocked(ahead, held);
  if (!search || rc != NO_ERROR) return nullptr;  // read again, to answer as a search would now
  struct stat now;
  if (stat(search->directory.c_str(), &now) != 0 || !SameTime(now.st_mtim, search->modified) ||
      !SameTime(now.st_ctim, search->changed))
    return nullptr;
  return search;
}

}  // namespace

bool MatchSearchPattern(const std::string& pattern, const std::string& name) {
  return Match(pattern.c_str(), name.c_str(), name.find('.') != std::string::npos);
}

namespace testing {
void SetListingHook(void (*hook)(void* context), void* context) {
  listingHook = hook;
  listingHookContext = context;
}
}  // namespace testing

}  // namespace korvane::platform

using namespace korvane::platform;

void PrefetchSearch(PCSZ specification) {
  ReadAhead& ahead = TheReadAhead();
  std::unique_lock<std::mutex> held(ahead.lock);
  EndReadAheadLocked(ahead, held);
  // Only a full drive path names the same directory on every thread and at every moment.
  if (!specification || !std::isalpha(static_cast<unsigned char>(specification[0])) ||
      specification[1] != ':' || specification[2] != '\\')
    return;
  ahead.specification = specification;
  ahead.running = true;
  try {
    ahead.thread = std::thread([&ahead, text = std::string(specification)] {
      auto search = std::make_unique<Search>();
      APIRET rc = Start(text.c_str(), 0, *search);
      std::lock_guard<std::mutex> lock(ahead.lock);
      ahead.search = std::move(search);
      ahead.rc = rc;
      ahead.running = false;
      ahead.done.notify_all();
    });
  } catch (const std::system_error&) {
    // No thread to be had: the directory is read when it is asked for.
    ahead.running = false;
    ahead.specification.clear();
  }
}

void DropPrefetchedSearch() {
  ReadAhead& ahead = TheReadAhead();
  std::unique_lock<std::mutex> held(ahead.lock);
  EndReadAheadLocked(ahead, held);
}

APIRET DosFindFirst(PCSZ specification, PHDIR handle, ULONG attributeMask, PVOID result,
                    ULONG resultLength, PULONG count, ULONG infoLevel) {
  if (!handle || !result || !count) return ERROR_INVALID_PARAMETER;
  if (infoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  // One entry per call whatever *count asks; a count left at 0 by an earlier search that
  // ran out is taken as 1 rather than refused.
  APIRET rc = NO_ERROR;
  std::unique_ptr<Search> search = specification ? TakeReadAhead(specification, rc) : nullptr;
  if (search) {
    search->mask = attributeMask;
  } else {
    search = std::make_unique<Search>();
    rc = Start(specification, attributeMask, *search);
  }
  if (rc == NO_ERROR) rc = Next(*search, result, resultLength);
  std::string literalDirectory, literalName;
  if (rc == ERROR_NO_MORE_FILES && specification &&
      (internal::SplitLiteral(specification, literalDirectory, literalName) ||
       !internal::HasWildcards(specification)))
    rc = ERROR_FILE_NOT_FOUND;
  *count = rc == NO_ERROR ? 1 : 0;

  if (*handle == HDIR_CREATE) {
    if (rc != NO_ERROR) return rc;
    std::lock_guard<std::mutex> lock(handlesMutex);
    HDIR id = nextHandle++;
    if (id == HDIR_CREATE) return ERROR_NO_MORE_SEARCH_HANDLES;
    handles[id] = std::move(search);
    *handle = id;
    return NO_ERROR;
  }
  if (*handle == HDIR_SYSTEM) {
    systemSearch = rc == NO_ERROR ? std::move(search) : nullptr;
    return rc;
  }
  // Reusing a handle of one's own restarts its search.
  std::lock_guard<std::mutex> lock(handlesMutex);
  auto found = handles.find(*handle);
  if (found == handles.end()) return ERROR_INVALID_HANDLE;
  found->second = std::move(search);
  return rc;
}

APIRET DosFindNext(HDIR handle, PVOID result, ULONG resultLength, PULONG count) {
  if (!result || !count) return ERROR_INVALID_PARAMETER;
  // A handle closed by another thread meanwhile keeps its search alive until this call ends.
  std::shared_ptr<Search> shared;
  Search* search = nullptr;
  if (handle == HDIR_SYSTEM) {
    search = systemSearch.get();
  } else {
    std::lock_guard<std::mutex> lock(handlesMutex);
    auto found = handles.find(handle);
    if (found != handles.end()) shared = found->second;
    search = shared.get();
  }
  if (!search) {
    *count = 0;
    return ERROR_INVALID_HANDLE;
  }
  APIRET rc = Next(*search, result, resultLength);
  *count = rc == NO_ERROR ? 1 : 0;
  return rc;
}

APIRET DosFindClose(HDIR handle) {
  if (handle == HDIR_SYSTEM) {
    systemSearch.reset();
    return NO_ERROR;
  }
  std::lock_guard<std::mutex> lock(handlesMutex);
  if (handles.erase(handle) == 0) return ERROR_INVALID_HANDLE;
  return NO_ERROR;
}
