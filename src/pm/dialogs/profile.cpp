// Profiles (Prf*) over the platform's profile file.
//
// Every handle to the same file shares one copy of its contents, so a value written through one
// handle is read back through any other at once. Writes are kept as a list of changes and reach
// the disk when a handle on the file is closed: the file is read again, the changes are
// applied to what it holds now (so edits a person made meanwhile survive) and the result
// replaces the file in one atomic step. A crash before the close leaves the file exactly as it
// was; a failed replacement reports FALSE from PrfCloseProfile and leaves the old file.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/profilefile.h"
#include "pm/pmprf.h"

namespace {

using korvane::platform::ProfileFile;

struct Change {
  enum Kind { Set, Remove, RemoveApp } kind;
  std::string app;
  std::string key;
  std::string value;
};

struct SharedProfile {
  std::string hostPath;
  ProfileFile contents;
  std::vector<Change> changes;
  int handles = 0;
};

struct ProfileTable {
  std::mutex lock;
  std::map<HINI, std::shared_ptr<SharedProfile>> handles;
  std::map<std::string, std::shared_ptr<SharedProfile>> byPath;
  HINI next = 1;  // handles are never used twice
};

ProfileTable& Table() {
  static ProfileTable table;
  return table;
}

std::shared_ptr<SharedProfile> Find(ProfileTable& table, HINI ini) {
  auto found = table.handles.find(ini);
  return found == table.handles.end() ? nullptr : found->second;
}

void Apply(ProfileFile& profile, const Change& change) {
  switch (change.kind) {
    case Change::Set: profile.Set(change.app, change.key, change.value); break;
    case Change::Remove: profile.Remove(change.app, change.key); break;
    case Change::RemoveApp: profile.RemoveApp(change.app); break;
  }
}

// A drive path goes through the drive table; a path beginning with "/" is a host path.
bool HostPathOf(PCSZ path, std::string& host) {
  if (path == nullptr || *path == '\0') return false;
  if (path[0] == '/') {
    host = path;
    return true;
  }
  return korvane::platform::HostPathFromDrivePath(path, host) == NO_ERROR;
}

// A list of names, each with its NUL, and one more NUL at the end, as the original profile
// calls answer a query without an application or a key.
std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) {
    list += name;
    list += '\0';
  }
  list += '\0';
  return list;
}

// The stored bytes of a query: a value, or the list of keys or applications.
bool Lookup(const ProfileFile& profile, PCSZ app, PCSZ key, std::string& bytes) {
  if (app == nullptr) {
    bytes = NameList(profile.Apps());
    return true;
  }
  if (key == nullptr) {
    std::vector<std::string> keys = profile.Keys(app);
    if (keys.empty()) return false;
    bytes = NameList(keys);
    return true;
  }
  std::optional<std::string> value = profile.Get(app, key);
  if (!value) return false;
  bytes = *value;
  return true;
}

bool Record(HINI ini, Change change) {
  ProfileTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  std::shared_ptr<SharedProfile> shared = Find(table, ini);
  if (!shared) return false;
  ProfileFile& contents = shared->contents;
  switch (change.kind) {
    case Change::Set:
      if (!contents.Set(change.app, change.key, change.value)) return false;
      break;
    case Change::Remove: contents.Remove(change.app, change.key); break;
    case Change::RemoveApp: contents.RemoveApp(change.app); break;
  }
  shared->changes.push_back(std::move(change));
  return true;
}

}  // namespace

HINI PrfOpenProfile(HAB hab, PCSZ path) {
  std::string host;
  if (!HostPathOf(path, host)) return NULLHANDLE;
  ProfileTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  std::shared_ptr<SharedProfile>& shared = table.byPath[host];
  if (!shared) {
    auto fresh = std::make_shared<SharedProfile>();
    fresh->hostPath = host;
    if (fresh->contents.Load(host) != 0) {
      table.byPath.erase(host);
      return NULLHANDLE;
    }
    // A missing file is made at once, empty, so that a profile that cannot be written is
    // refused when it is opened rather than silently at the end.
    std::error_code error;
    if (!std::filesystem::exists(host, error) && fresh->contents.Save(host) != 0) {
      table.byPath.erase(host);
      return NULLHANDLE;
    }
    shared = fresh;
  }
  ++shared->handles;
  HINI ini = table.next++;
  table.handles[ini] = shared;
  return ini;
}

BOOL PrfCloseProfile(HINI ini) {
  ProfileTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  std::shared_ptr<SharedProfile> shared = Find(table, ini);
  if (!shared) return FALSE;
  table.handles.erase(ini);
  BOOL saved = TRUE;
  if (!shared->changes.empty()) {
    ProfileFile current;
    int error = current.Load(shared->hostPath);
    if (error == 0) {
      for (const Change& change : shared->changes) Apply(current, change);
      error = current.Save(shared->hostPath);
    }
    if (error == 0) {
      shared->contents = std::move(current);
    } else {
      // The file keeps its old contents, and so does every handle still open on it.
      saved = FALSE;
      ProfileFile onDisk;
      if (onDisk.Load(shared->hostPath) == 0) shared->contents = std::move(onDisk);
    }
    shared->changes.clear();
  }
  if (--shared->handles == 0) table.byPath.erase(shared->hostPath);
  return saved;
}

ULONG PrfQueryProfileString(HINI ini, PCSZ app, PCSZ key, PCSZ defaultValue, PVOID buffer,
                            ULONG cbBuffer) {
  if (buffer == nullptr || cbBuffer == 0) return 0;
  char* out = static_cast<char*>(buffer);
  out[0] = '\0';
  std::string bytes;
  bool lists = app == nullptr || key == nullptr;
  {
    ProfileTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    std::shared_ptr<SharedProfile> shared = Find(table, ini);
    if (!shared) return 0;
    if (!Lookup(shared->contents, app, key, bytes)) {
      if (lists) return 0;
      bytes = defaultValue ? defaultValue : "";
    }
  }
  if (lists) {  // the list carries its own NULs; it is cut, never given another one
    size_t length = std::min<size_t>(bytes.size(), cbBuffer);
    std::memcpy(out, bytes.data(), length);
    return static_cast<ULONG>(length);
  }
  size_t length = std::min<size_t>(bytes.size(), cbBuffer - 1);
  std::memcpy(out, bytes.data(), length);
  out[length] = '\0';
  return static_cast<ULONG>(length + 1);
}

// The value's leading number: blanks are skipped, a sign may follow, then the decimal digits up
// to the first other character ("12abc" is 12, " 7" is 7, "-3" is -3). A value with no digits
// there ("abc", "", "-") answers the default, as a missing key does. Numbers beyond 32 bits are
// held at the nearest end of the range.
LONG PrfQueryProfileInt(HINI ini, PCSZ app, PCSZ key, LONG defaultValue) {
  if (app == nullptr || key == nullptr) return defaultValue;
  std::string value;
  {
    ProfileTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    std::shared_ptr<SharedProfile> shared = Find(table, ini);
    if (!shared) return defaultValue;
    std::optional<std::string> stored = shared->contents.Get(app, key);
    if (!stored) return defaultValue;
    value = *stored;
  }
  size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  if (i >= value.size() || value[i] < '0' || value[i] > '9') return defaultValue;
  long long number = 0;
  while (i < value.size() && value[i] >= '0' && value[i] <= '9') {
    number = number * 10 + (value[i++] - '0');
    if (number > 0x80000000LL) number = 0x80000000LL;
  }
  if (negative) number = -number;
  if (number > 0x7FFFFFFFLL) number = 0x7FFFFFFFLL;
  return static_cast<LONG>(number);
}

BOOL PrfWriteProfileString(HINI ini, PCSZ app, PCSZ key, PCSZ value) {
  if (app == nullptr || *app == '\0') return FALSE;
  if (key == nullptr) return Record(ini, {Change::RemoveApp, app, "", ""});
  if (value == nullptr) return Record(ini, {Change::Remove, app, key, ""});
  return Record(ini, {Change::Set, app, key, value});
}

BOOL PrfQueryProfileSize(HINI ini, PCSZ app, PCSZ key, PULONG cbData) {
  if (cbData == nullptr) return FALSE;
  ProfileTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  std::shared_ptr<SharedProfile> shared = Find(table, ini);
  std::string bytes;
  if (!shared || !Lookup(shared->contents, app, key, bytes)) return FALSE;
  *cbData = static_cast<ULONG>(bytes.size());
  return TRUE;
}

// Copies the stored bytes; a buffer too small gets what fits and the answer FALSE.
BOOL PrfQueryProfileData(HINI ini, PCSZ app, PCSZ key, PVOID buffer, PULONG cbBuffer) {
  if (cbBuffer == nullptr || (buffer == nullptr && *cbBuffer != 0)) return FALSE;
  std::string bytes;
  {
    ProfileTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    std::shared_ptr<SharedProfile> shared = Find(table, ini);
    if (!shared || !Lookup(shared->contents, app, key, bytes)) return FALSE;
  }
  size_t length = std::min<size_t>(bytes.size(), *cbBuffer);
  if (length > 0) std::memcpy(buffer, bytes.data(), length);
  *cbBuffer = static_cast<ULONG>(length);
  return length == bytes.size();
}

// The file holds text, so data with a NUL byte in it is refused. No data removes the key.
BOOL PrfWriteProfileData(HINI ini, PCSZ app, PCSZ key, PVOID data, ULONG cbData) {
  if (app == nullptr || *app == '\0') return FALSE;
  if (key == nullptr) return Record(ini, {Change::RemoveApp, app, "", ""});
  if (data == nullptr) return Record(ini, {Change::Remove, app, key, ""});
  std::string value(static_cast<const char*>(data), cbData);
  if (value.find('\0') != std::string::npos) return FALSE;
  return Record(ini, {Change::Set, app, key, value});
}
