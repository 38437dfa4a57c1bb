// The program's home, where Korvex.ini and drives.ini live, and the folder of the documentation
// files. Three cases: KORVANE_HOME when it is set; the user's configuration folder for an
// installed copy (an executable in PREFIX/bin beside PREFIX/share/korvane); else the
// executable's own directory, as in the build folder.
#include <errno.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace korvane::platform {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// An absolute path without ".", ".." and doubled slashes; a relative one is taken from the
// current directory, "~" from $HOME.
std::string AbsoluteClean(std::string path) {
  if (path == "~" || path.rfind("~/", 0) == 0) path = Environment("HOME") + path.substr(1);
  if (path.empty() || path[0] != '/') {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return std::string();
    path = std::string(buffer) + "/" + path;
  }
  std::string clean;
  for (const std::string& part : CleanComponents(path, "/")) clean += "/" + part;
  return clean.empty() ? "/" : clean;
}

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return std::string();
  return std::string(buffer, static_cast<size_t>(length));
}

std::string Parent(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The prefix of an installed copy: the executable lies in PREFIX/bin and the documentation in
// PREFIX/share/korvane. Empty for a copy in a build folder.
std::string InstalledPrefix() {
  const std::string bin = Parent(ExecutablePath());
  if (bin.size() < 4 || bin.compare(bin.size() - 4, 4, "/bin") != 0) return std::string();
  const std::string prefix = Parent(bin);
  return IsFile(prefix + "/share/korvane/Korvex.Inf") ? prefix : std::string();
}

// $XDG_CONFIG_HOME/korvane, else ~/.config/korvane; a relative XDG_CONFIG_HOME is ignored, as
// the desktop's rules say. Empty when neither gives a folder.
std::string UserConfigFolder() {
  std::string base = Environment("XDG_CONFIG_HOME");
  if (base.empty() || base[0] != '/') {
    const std::string home = Environment("HOME");
    if (home.empty() || home[0] != '/') return std::string();
    base = home + "/.config";
  }
  return AbsoluteClean(base) + "/korvane";
}

// Makes a folder and the folders above it that are missing; the new ones are the user's alone.
int MakeFolders(const std::string& path) {
  if (IsDirectory(path)) return 0;
  const std::string parent = Parent(path);
  if (!parent.empty() && parent != path) {
    if (int error = MakeFolders(parent)) return error;
  }
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  return IsDirectory(path) ? 0 : ENOTDIR;
}

}  // namespace

std::string ProgramHomeHostDir() {
  const std::string given = Environment("KORVANE_HOME");
  if (!given.empty()) return AbsoluteClean(given);
  if (!InstalledPrefix().empty()) return UserConfigFolder();
  return Parent(ExecutablePath());
}

std::string DocumentHostDir() {
  if (Environment("KORVANE_HOME").empty()) {
    const std::string prefix = InstalledPrefix();
    if (!prefix.empty()) return prefix + "/share/korvane";
  }
  return ProgramHomeHostDir();
}

std::string ProgramPathAsDrivePath() {
  std::string host;
  if (!Environment("KORVANE_HOME").empty() || !InstalledPrefix().empty()) {
    const std::string home = ProgramHomeHostDir();
    if (home.empty()) return std::string();
    host = home == "/" ? "/korvane" : home + "/korvane";
  } else {
    host = ExecutablePath();
    if (host.empty()) return std::string();
  }
  return DrivePathFromHostPath(host);
}

std::string PrepareProgramHome() {
  const std::string given = Environment("KORVANE_HOME");
  if (!given.empty()) {
    const std::string home = AbsoluteClean(given);
    if (home.empty())
      return "KORVANE_HOME=" + given + " cannot be read from the current directory.";
    // Held as an absolute path from here on, for this process and the programs it starts.
    setenv("KORVANE_HOME", home.c_str(), 1);
    if (!IsDirectory(home)) {
      return "KORVANE_HOME=" + given + " names " + home +
             ", which is not an existing directory. Make it, or point KORVANE_HOME at the "
             "directory that holds Korvex.ini.";
    }
    return std::string();
  }
  if (InstalledPrefix().empty()) return std::string();
  const std::string folder = UserConfigFolder();
  if (folder.empty()) {
    return "Neither XDG_CONFIG_HOME nor HOME names a directory for the settings (Korvex.ini).";
  }
  if (int error = MakeFolders(folder)) {
    return "Unable to create the settings directory " + folder + ": " + std::strerror(error);
  }
  return std::string();
}

}  // namespace korvane::platform
