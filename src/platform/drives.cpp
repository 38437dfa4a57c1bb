// The drive table, the current drive and directories, and the mapping of drive paths onto host
// paths.
#include "platform/dosinternal.h"
#include "platform/drivetable.h"
#include "platform/profilefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

namespace korvane::platform {
namespace {

using internal::ErrnoUse;
using internal::ResultFromErrno;

// Keeps one table of 26 drive letters behind a mutex and uses it to translate between drive paths
// and host paths. The table is filled on first use from KORVANE_DRIVES, drives.ini or a built-in
// default, and the process's working directory then picks the current drive. ResolvePath copies
// what it needs under the lock and walks the disk after releasing it, matching names first as
// written and then without regard to case. The Dos calls at the end change or report the current
// drive and directories, and the process's own working directory is moved along with the current
// drive's.
constexpr int kDrives = 26;

// An empty root marks a letter as unmapped, and the code tests for that before using the other
// fields. An empty current means the drive stands at its root.
struct Drive {
  std::string root;      // lexically clean, no trailing slash except for "/"
  std::string rootReal;  // the same with links resolved, for mapping host paths back
  std::string label;
  std::vector<std::string> current;  // current directory below the root
};

// One instance serves the whole process, and stateMutex guards all of it. currentDrive counts from
// 0, while the public calls count from 1 for A:.
struct State {
  bool loaded = false;
  Drive drives[kDrives];
  int currentDrive = 2;             // C:
  std::vector<std::string> faults;  // what the table's source held that could not be used
};

// Not recursive: functions whose names end in Locked expect the caller to hold it, and the others
// that touch state take it themselves. Calling one of those while holding it would deadlock.
std::mutex stateMutex;
State state;

// An unset variable and an empty one look the same here, so LoadLocked asks getenv directly for
// KORVANE_DRIVES, where the difference matters.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// Removes ".", "..", doubled and trailing slashes from an absolute host path.
std::string CleanHostPath(const std::string& path) {
  std::string clean;
  // "/home/ann/../bob/" becomes "/home/bob". This works on the text alone, so ".." after a link
  // drops the link's name and does not go to the parent of its target.
  for (const std::string& part : CleanComponents(path, "/")) clean += "/" + part;
  return clean.empty() ? "/" : clean;
}

// Only "~" alone or before a slash is expanded. "~ann/x" comes back unchanged and SetRoot then
// refuses it, because it does not start with a slash.
std::string ExpandHome(const std::string& path) {
  if (path == "~" || path.rfind("~/", 0) == 0) return Environment("HOME") + path.substr(1);
  return path;
}

// realpath fails when any part of the path is missing, so a root that is not there yet keeps its
// lexical spelling.
std::string RealOrSame(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer)) return buffer;
  return path;
}

void SetRoot(Drive& drive, const std::string& raw) {
  std::string path = ExpandHome(raw);
  // A relative path has no fixed base to start from, so the letter stays unmapped. LoadLocked sees
  // this by the empty root and does not count the drive.
  if (path.empty() || path[0] != '/') {
    drive.root.clear();
    return;
  }
  drive.root = CleanHostPath(path);
  drive.rootReal = RealOrSame(drive.root);
}

// An empty result means there is no program home, hence no file to read or write; callers test for
// it before use.
std::string DrivesIniPath() {
  std::string home = ProgramHomeHostDir();
  return home.empty() ? std::string() : home + "/drives.ini";
}

// Matches a host path against the drives' roots; the longest root wins.
std::string MapHostPathLocked(const std::string& cleanHost) {
  int best = -1;
  size_t bestLength = 0;
  std::string rest;
  for (int d = 0; d < kDrives; ++d) {
    const Drive& drive = state.drives[d];
    if (drive.root.empty()) continue;
    // Both spellings are tried because getcwd reports a path with links resolved, while the root
    // may have been given through a link.
    for (const std::string* root : {&drive.root, &drive.rootReal}) {
      const std::string& r = *root;
      // The slash check stops a root from matching half a name: "/home/ann" holds "/home/ann/work"
      // but not "/home/anna".
      bool inside = r == "/" || cleanHost == r ||
                    (cleanHost.size() > r.size() && cleanHost.compare(0, r.size(), r) == 0 &&
                     cleanHost[r.size()] == '/');
      if (!inside) continue;
      // The root "/" counts as length 0, so any deeper root beats it and its remainder keeps the
      // whole path. With C: on "/" and D: on "/home/ann", "/home/ann/work" matches both, and D:
      // wins with length 9 and the rest "/work".
      size_t length = r == "/" ? 0 : r.size();
      // The comparison is strict, so when two drives share a root the lower letter keeps it.
      if (best < 0 || length > bestLength) {
        best = d;
        bestLength = length;
        rest = cleanHost.substr(length);
      }
    }
  }
  if (best < 0) return std::string();
  std::string drivePath;
  drivePath += static_cast<char>('A' + best);
  drivePath += ":\\";
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '/') {
      // The separator after the colon is already written, so the rest's leading slash is dropped:
      // "/work" gives "D:\work", and an empty rest gives "D:\".
      if (i == 0) continue;
      drivePath += '\\';
    } else {
      drivePath += rest[i];
    }
  }
  return drivePath;
}

// Takes the process's working directory as the current drive and directory, so a program
// started in ~/work finds itself in D:\work.
void AdoptWorkingDirectoryLocked() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer)) {
    // The result is empty when no root holds the directory; the code then falls through to the
    // default drive below.
    std::string drivePath = MapHostPathLocked(CleanHostPath(buffer));
    if (!drivePath.empty()) {
      int drive = drivePath[0] - 'A';
      state.currentDrive = drive;
      std::vector<std::string> components;
      // Skips the letter, colon and backslash. "D:\work\src" yields "work" from 3 to 7 and "src"
      // from 8 to the end; "D:\" yields nothing, which is the root.
      size_t at = 3;
      while (at < drivePath.size()) {
        size_t slash = drivePath.find('\\', at);
        if (slash == std::string::npos) slash = drivePath.size();
        components.push_back(drivePath.substr(at, slash - at));
        at = slash + 1;
      }
      state.drives[drive].current = components;
      return;
    }
  }
  state.currentDrive = 2;
  // C: is preferred, else the lowest mapped letter. With no drive mapped at all the current drive
  // remains C:, which then answers as not ready.
  if (state.drives[2].root.empty()) {
    for (int d = 0; d < kDrives; ++d)
      if (!state.drives[d].root.empty()) {
        state.currentDrive = d;
        break;
      }
  }
}

// Rebuilds the whole table, so the labels and current directories of all drives are dropped before
// the sources are read. The working directory is adopted last because matching it needs the
// finished roots.
void LoadLocked() {
  for (Drive& drive : state.drives) drive = Drive();
  state.faults.clear();

  ProfileFile ini;
  internal::DriveTableSource source;
  std::string iniPath = DrivesIniPath();
  if (!iniPath.empty()) {
    // An unreadable file is recorded as a fault and loading goes on, so the environment or the
    // defaults can still supply drives.
    if (int error = ini.Load(iniPath)) {
      source.faults.push_back("drives.ini (" + iniPath +
                              ") cannot be read: " + std::strerror(error));
    }
  }

  // A set KORVANE_DRIVES is the table, even an empty one; else drives.ini when it means to
  // give paths; else the default.
  if (const char* fromEnvironment = std::getenv("KORVANE_DRIVES")) {
    internal::ReadDrivesVariable(fromEnvironment, source);
  } else if (!iniPath.empty()) {
    std::ifstream in(iniPath, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    internal::ReadDrivesIni(iniPath, text, ini, source);
  }
  // The defaults apply only when no source meant to give paths. A source that meant to but mapped
  // nothing leaves the table empty and adds a fault, so a mistake there does not silently expose
  // "/" as C:.
  if (!source.intended) {
    source.roots[2] = "/";
    source.roots[3] = Environment("HOME");
  }
  bool any = false;
  for (int d = 0; d < kDrives; ++d) {
    // Without HOME the default for D: is empty, so D: simply stays unmapped.
    if (source.roots[d].empty()) continue;
    SetRoot(state.drives[d], source.roots[d]);
    any = any || !state.drives[d].root.empty();
  }
  state.faults = std::move(source.faults);
  if (source.intended && !any)
    state.faults.push_back("No drive is mapped: every drive letter is not ready.");
  // Labels live in drives.ini whichever source gave the paths, because relabelling writes
  // them there.
  for (int d = 0; d < kDrives; ++d) {
    std::string key = std::string(1, static_cast<char>('A' + d)) + ".Label";
    // A label edited by hand may be longer, so only its first 11 bytes are taken.
    if (auto label = ini.Get("Drives", key)) state.drives[d].label = label->substr(0, 11);
  }
  AdoptWorkingDirectoryLocked();
  state.loaded = true;
}

// Loading is lazy. It adopts the working directory but does not move the process, unlike
// ReloadDriveTable, which also mirrors.
void EnsureLoadedLocked() {
  if (!state.loaded) LoadLocked();
}

// Asks the disk on each call, because a root can vanish or return while the program runs. stat
// follows links, so a root that is a link to a directory is ready.
bool DriveReady(const Drive& drive) {
  if (drive.root.empty()) return false;
  struct stat status;
  return stat(drive.root.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void MirrorCurrentDirectoryLocked() {
  const Drive& drive = state.drives[state.currentDrive];
  if (drive.root.empty()) return;
  // A failure leaves the process where it was; the services never depend on the mirror.
  (void)!chdir(internal::JoinHost(drive.root, drive.current).c_str());
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Finds one component in a host directory: as written, else without regard to case (the
// smallest name in byte order when several differ only in case). found is false when there is
// no such entry.
APIRET FindComponent(const std::string& directory, const std::string& component,
                     std::string& actual, bool& found, struct stat& status) {
  std::string candidate = directory == "/" ? "/" + component : directory + "/" + component;
  // The exact spelling is tried first: it costs one call, and it lets names that differ only in
  // case be reached individually. Links are not followed, so a dangling link is found.
  if (fstatat(AT_FDCWD, candidate.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    actual = component;
    found = true;
    return NO_ERROR;
  }
  int error = errno;
  found = false;
  // Only a missing entry justifies a search for another spelling; other errors, such as a
  // directory that may not be entered, go back to the caller.
  if (error != ENOENT) return ResultFromErrno(error, ErrnoUse::Directory);
  bool hasLetters = std::any_of(component.begin(), component.end(),
                                [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
  // A name such as "2024" has no other case, so listing the directory could find nothing more.
  if (!hasLetters) return NO_ERROR;
  std::string best;
  APIRET rc = internal::FindNameIgnoringCase(directory, component, best);
  // A directory that may be entered but not listed (a drop box) has no other spelling to
  // offer: the name stands as written and is missing, which is not "the target exists".
  if (rc == ERROR_ACCESS_DENIED) return NO_ERROR;
  if (rc != NO_ERROR) return rc;
  if (best.empty()) return NO_ERROR;
  candidate = directory == "/" ? "/" + best : directory + "/" + best;
  // The entry may disappear between the search and this check, or the found name may be out of
  // date; either way it is reported as missing, not as an error.
  if (fstatat(AT_FDCWD, candidate.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return NO_ERROR;
  actual = best;
  found = true;
  return NO_ERROR;
}

}  // namespace

namespace internal {

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // Only bytes below 0x80 are folded. Bytes of a multibyte UTF-8 character must match exactly,
    // so "É" and "é" stay different.
    if (x < 0x80) x = static_cast<unsigned char>(std::tolower(x));
    if (y < 0x80) y = static_cast<unsigned char>(std::tolower(y));
    if (x != y) return false;
  }
  return true;
}

bool HasWildcards(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

void SplitLastComponent(const std::string& path, std::string& directory, std::string& name) {
  size_t cut = path.find_last_of("\\/");
  // A drive prefix without a separator also ends the directory part: "D:file" splits into "D:" and
  // "file", which keeps the meaning "in D:'s current directory".
  if (cut == std::string::npos && path.size() >= 2 && path[1] == ':') cut = 1;
  if (cut == std::string::npos) {
    directory.clear();
    name = path;
  } else {
    directory = path.substr(0, cut + 1);
    name = path.substr(cut + 1);
  }
}

std::string JoinHost(const std::string& root, const std::vector<std::string>& components) {
  // Each component brings its own slash, so the root "/" has to start as nothing: "/" with "etc"
  // gives "/etc", and with no components the "/" is put back at the end.
  std::string host = root == "/" ? std::string() : root;
  for (const std::string& component : components) host += "/" + component;
  return host.empty() ? "/" : host;
}

APIRET ResolvePath(const char* drivePath, ResolvedPath& out) {
  if (!drivePath || !*drivePath) return ERROR_PATH_NOT_FOUND;
  std::string path = drivePath;
  std::string literalDirectory, literalName;
  if (SplitLiteral(path, literalDirectory, literalName))
    return ResolveLiteral(literalDirectory, literalName, out);

  int drive;
  std::vector<std::string> components;
  std::string root;
  {
    // The lock covers only the copying of the drive's root and current directory. The walk below
    // works on those copies, so slow lookups do not hold up other threads.
    std::lock_guard<std::mutex> lock(stateMutex);
    EnsureLoadedLocked();
    size_t at = 0;
    drive = state.currentDrive;
    if (path.size() >= 2 && path[1] == ':') {
      unsigned char letter = static_cast<unsigned char>(path[0]);
      if (!std::isalpha(letter)) return ERROR_INVALID_DRIVE;
      drive = std::toupper(letter) - 'A';
      at = 2;
    }
    const Drive& entry = state.drives[drive];
    if (!DriveReady(entry)) return ERROR_NOT_READY;
    root = entry.root;
    // A separator here makes the path absolute on its drive; otherwise it continues from that
    // drive's own current directory. With D: standing in "work", "D:\a" is the component a, and
    // "D:a" is work, then a.
    if (at < path.size() && IsSeparator(path[at])) {
      ++at;
    } else {
      components = entry.current;
    }
    path = path.substr(at);
  }

  // Take the written components apart; ".." never climbs above the drive's root.
  std::vector<std::string> written;
  size_t at = 0;
  // Equality is allowed so that the text after the last separator is visited even when empty.
  // Empty parts are dropped, which makes doubled and trailing separators harmless.
  while (at <= path.size()) {
    size_t end = at;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string part = path.substr(at, end - at);
    if (part.size() >= NAME_MAX + 1) return ERROR_FILENAME_EXCED_RANGE;
    if (!part.empty()) written.push_back(part);
    at = end + 1;
  }

  // The current directory's components are already in their stored case; the written ones
  // are found one by one.
  out = ResolvedPath();
  out.drive = drive;
  out.driveRoot = root;
  std::string host = JoinHost(root, components);
  std::vector<std::string> resolved = components;
  bool lastExists = true;
  struct stat lastStatus {};
  // With nothing written, as in "C:\" or "D:", the loop below does not run, so this is the only
  // check that the directory is still there.
  if (written.empty() && lstat(host.c_str(), &lastStatus) != 0) {
    // The root went away, or the current directory vanished behind the program's back.
    return components.empty() ? ERROR_NOT_READY : ERROR_PATH_NOT_FOUND;
  }
  for (size_t i = 0; i < written.size(); ++i) {
    const std::string& part = written[i];
    bool isLast = i + 1 == written.size();
    if (part == ".") {
      if (isLast) lastExists = lstat(host.c_str(), &lastStatus) == 0;
      continue;
    }
    if (part == "..") {
      // Goes up by name, not through the disk, so leaving a linked directory returns to where the
      // link stands. From "a", "..\..\b" removes a, then stays at the root, then names b.
      if (!resolved.empty()) resolved.pop_back();
      host = JoinHost(root, resolved);
      if (isLast) lastExists = lstat(host.c_str(), &lastStatus) == 0;
      continue;
    }
    std::string actual;
    bool found = false;
    struct stat status {};
    APIRET rc = FindComponent(host, part, actual, found, status);
    if (rc != NO_ERROR) return rc;
    if (!found && !isLast) return ERROR_PATH_NOT_FOUND;
    if (found && !isLast) {
      struct stat followed;
      // Links are followed for directories on the way, so a link to a directory may be passed
      // through, while a file or a dangling link in the middle answers path not found.
      std::string next = host == "/" ? "/" + actual : host + "/" + actual;
      if (stat(next.c_str(), &followed) != 0 || !S_ISDIR(followed.st_mode))
        return ERROR_PATH_NOT_FOUND;
    }
    // A missing last component keeps the caller's spelling, which is the name a create would use.
    // A found one takes the spelling on disk.
    resolved.push_back(found ? actual : part);
    host = JoinHost(root, resolved);
    lastExists = found;
    lastStatus = status;
  }
  // PATH_MAX includes the terminating zero, so a host path of that many bytes no longer fits a
  // path-taking call.
  if (host.size() >= PATH_MAX) return ERROR_FILENAME_EXCED_RANGE;
  out.components = resolved;
  out.host = host;
  out.isRoot = resolved.empty();
  out.exists = lastExists;
  out.status = lastStatus;
  out.leaf = host;
  // This may be "." or "..", whereas name below is the last component after such parts were
  // applied.
  if (!written.empty()) out.written = written.back();
  if (resolved.empty()) {
    out.parentHost = host;
    out.name.clear();
  } else {
    out.name = resolved.back();
    std::vector<std::string> parent(resolved.begin(), resolved.end() - 1);
    out.parentHost = JoinHost(root, parent);
  }
  return NO_ERROR;
}

// Stores the components unchecked, so callers resolve them first. The process is moved only when
// the drive is the current one; another drive's directory waits until that drive is selected.
APIRET SetCurrentDirectory(int drive, const std::vector<std::string>& components) {
  std::lock_guard<std::mutex> lock(stateMutex);
  EnsureLoadedLocked();
  state.drives[drive].current = components;
  if (drive == state.currentDrive) MirrorCurrentDirectoryLocked();
  return NO_ERROR;
}

// The outputs are filled in even when the answer is false; root is then empty.
bool CurrentDirectory(int& drive, std::string& root, std::vector<std::string>& components) {
  std::lock_guard<std::mutex> lock(stateMutex);
  EnsureLoadedLocked();
  drive = state.currentDrive;
  root = state.drives[drive].root;
  components = state.drives[drive].current;
  return !root.empty();
}

// Drives standing at their root do not count here; IsDriveRoot covers those. The comparison is
// textual, so host must be spelled as JoinHost builds it.
bool IsSomeCurrentDirectory(const std::string& host) {
  std::lock_guard<std::mutex> lock(stateMutex);
  EnsureLoadedLocked();
  for (const Drive& drive : state.drives)
    if (!drive.root.empty() && !drive.current.empty() &&
        JoinHost(drive.root, drive.current) == host)
      return true;
  return false;
}

bool IsDriveRoot(const std::string& host) {
  std::lock_guard<std::mutex> lock(stateMutex);
  EnsureLoadedLocked();
  for (const Drive& drive : state.drives)
    if (!drive.root.empty() && drive.root == host) return true;
  return false;
}

std::string DriveLabel(int drive) {
  std::lock_guard<std::mutex> lock(stateMutex);
  EnsureLoadedLocked();
  return state.drives[drive].label;
}

std::string DriveRoot(int drive) {
  std::lock_guard<std::mutex> lock(stateMutex);
  EnsureLoadedLocked();
  return state.drives[drive].root;
}

APIRET StoreDriveLabel(int drive, const std::string& label) {
  std::lock_guard<std::mutex> lock(stateMutex);
  EnsureLoadedLocked();
  std::string iniPath = DrivesIniPath();
  if (iniPath.empty()) return ERROR_PATH_NOT_FOUND;
  // Read the file afresh so that what a person edited meanwhile is kept.
  ProfileFile ini;
  int error = ini.Load(iniPath);
  // Stopping here keeps a file that could not be read from being overwritten with just the new
  // label.
  if (error != 0) return ResultFromErrno(error);
  std::string key = std::string(1, static_cast<char>('A' + drive)) + ".Label";
  if (label.empty()) {
    ini.Remove("Drives", key);
  } else if (!ini.Set("Drives", key, label)) {
    return ERROR_INVALID_NAME;
  }
  error = ini.Save(iniPath);
  if (error != 0) return ResultFromErrno(error);
  // Changed only after the save succeeded, so memory and file do not disagree after a failure.
  state.drives[drive].label = label;
  return NO_ERROR;
}

}  // namespace internal

// ---------------------------------------------------------------------------------------------

DriveInfo QueryDrive(ULONG driveNumber) {
  // A number outside 1 to 26 returns this untouched default. A valid letter gets its fields filled
  // in even when it is unmapped or not ready.
  DriveInfo info;
  if (driveNumber < 1 || driveNumber > kDrives) return info;
  std::lock_guard<std::mutex> lock(stateMutex);
  EnsureLoadedLocked();
  const Drive& drive = state.drives[driveNumber - 1];
  info.letter = static_cast<char>('A' + driveNumber - 1);
  info.root = drive.root;
  info.label = drive.label;
  info.ready = DriveReady(drive);
  return info;
}

// Separators is a set of single characters. "/a/./b//../c/" split at "/" gives a and c: the empty
// and "." parts are skipped, and ".." removes b. A ".." with nothing before it is ignored.
std::vector<std::string> CleanComponents(std::string_view path, std::string_view separators) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find_first_of(separators, at);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    at = end + 1;
  }
  return parts;
}

// Lists mapped drives whether or not they are ready. QueryDrive takes the lock for each letter, so
// this must not be called with the lock held.
std::vector<DriveInfo> MappedDrives() {
  std::vector<DriveInfo> drives;
  for (ULONG d = 1; d <= kDrives; ++d) {
    DriveInfo info = QueryDrive(d);
    if (!info.root.empty()) drives.push_back(info);
  }
  return drives;
}

std::vector<std::string> DriveTableFaults() {
  std::lock_guard<std::mutex> lock(stateMutex);
  EnsureLoadedLocked();
  return state.faults;
}

std::string DriveTableForChildren() {
  std::vector<std::pair<char, std::string>> drives;
  for (const DriveInfo& drive : MappedDrives()) drives.emplace_back(drive.letter, drive.root);
  return internal::WriteDrivesVariable(drives);
}

void ReloadDriveTable() {
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    LoadLocked();
    // Loading may have fallen back to a drive that does not hold the working directory; this moves
    // the process to match.
    MirrorCurrentDirectoryLocked();
  }
  // Descriptors and places kept under the old roots would no longer fit the new table. The block
  // above has released the lock by now.
  internal::ForgetAllDirectories();
}

// A missing last component still gives a host path, so this also serves names about to be created.
// On failure hostPath is left alone.
APIRET HostPathFromDrivePath(const std::string& drivePath, std::string& hostPath) {
  internal::ResolvedPath resolved;
  APIRET rc = internal::ResolvePath(drivePath.c_str(), resolved);
  if (rc != NO_ERROR) return rc;
  hostPath = resolved.host;
  return NO_ERROR;
}

std::string DrivePathFromHostPath(const std::string& hostPath) {
  if (hostPath.empty()) return std::string();
  std::string absolute = hostPath;
  if (absolute[0] != '/') {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return std::string();
    absolute = std::string(buffer) + "/" + absolute;
  }
  std::string clean = CleanHostPath(absolute);
  std::lock_guard<std::mutex> lock(stateMutex);
  EnsureLoadedLocked();
  std::string mapped = MapHostPathLocked(clean);
  // A second try with links resolved, for a path that reaches a drive only through a link lying
  // outside the roots.
  if (mapped.empty()) mapped = MapHostPathLocked(RealOrSame(clean));
  return mapped;
}

}  // namespace korvane::platform

// ---------------------------------------------------------------------------------------------

using namespace korvane::platform;

APIRET DosSetDefaultDisk(ULONG driveNumber) {
  if (driveNumber < 1 || driveNumber > kDrives) return ERROR_INVALID_DRIVE;
  std::lock_guard<std::mutex> lock(stateMutex);
  EnsureLoadedLocked();
  // Checked before anything changes, so a failed call leaves the current drive as it was.
  if (!DriveReady(state.drives[driveNumber - 1])) return ERROR_NOT_READY;
  state.currentDrive = static_cast<int>(driveNumber - 1);
  MirrorCurrentDirectoryLocked();
  return NO_ERROR;
}

APIRET DosQueryCurrentDisk(PULONG driveNumber, PULONG logicalDrives) {
  if (!driveNumber) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(stateMutex);
  EnsureLoadedLocked();
  *driveNumber = static_cast<ULONG>(state.currentDrive + 1);
  if (logicalDrives) {
    // Bit 0 is A:, so C: and D: together give 4 + 8 = 12. A bit means the letter is mapped, not
    // that it is ready.
    ULONG map = 0;
    for (int d = 0; d < kDrives; ++d)
      if (!state.drives[d].root.empty()) map |= 1u << d;
    *logicalDrives = map;
  }
  return NO_ERROR;
}

APIRET DosSetCurrentDir(PCSZ path) {
  internal::ResolvedPath resolved;
  APIRET rc = internal::ResolvePath(path, resolved);
  if (rc != NO_ERROR) return rc;
  if (!resolved.exists) return ERROR_PATH_NOT_FOUND;
  // The directory is opened here, and the services name its entries through that descriptor
  // until another is made current.
  auto handle = std::make_shared<internal::DirectoryHandle>();
  // O_PATH needs no read permission on the directory, so one that can be entered but not listed
  // can still be made current. O_DIRECTORY refuses a file.
  handle->fd = openat(resolved.at, resolved.leaf.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (handle->fd < 0) return internal::ResultFromErrno(errno, ErrnoUse::Directory);
  // An O_PATH open does not test search permission on the directory itself, so it is asked for
  // separately. On refusal the handle goes out of scope and the old directory stays current.
  if (faccessat(resolved.at, resolved.leaf.c_str(), X_OK, 0) != 0)
    return internal::ResultFromErrno(errno);
  internal::OpenedDirectory opened;
  opened.handle = handle;
  opened.host = resolved.host;
  opened.driveRoot = resolved.driveRoot;
  opened.drive = resolved.drive;
  opened.components = resolved.components;
  APIRET rc2 = internal::SetCurrentDirectory(resolved.drive, resolved.components);
  if (rc2 == NO_ERROR) internal::KeepCurrentDirectory(opened);
  return rc2;
}

APIRET DosQueryCurrentDir(ULONG driveNumber, PBYTE buffer, PULONG length) {
  if (!length || driveNumber > kDrives)
    return driveNumber > kDrives ? ERROR_INVALID_DRIVE : ERROR_INVALID_PARAMETER;
  std::string text;
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    EnsureLoadedLocked();
    // 0 means the current drive; 1 to 26 name A: to Z:.
    int drive = driveNumber == 0 ? state.currentDrive : static_cast<int>(driveNumber - 1);
    if (state.drives[drive].root.empty()) return ERROR_NOT_READY;
    for (const std::string& component : state.drives[drive].current) {
      // The answer carries neither drive letter nor leading backslash: "work" and "src" give
      // "work\src", and the root gives an empty string.
      if (!text.empty()) text += '\\';
      text += component;
    }
  }
  // Counts the terminating zero, so "work\src" needs 9 bytes and the root needs 1. A caller can
  // pass a null buffer to learn the size from length.
  ULONG needed = static_cast<ULONG>(text.size() + 1);
  if (!buffer || *length < needed) {
    *length = needed;
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memcpy(buffer, text.c_str(), needed);
  *length = needed;
  return NO_ERROR;
}
