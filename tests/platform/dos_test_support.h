// A scratch drive for the tests of the Dos* services: a fresh directory mapped as drive S:,
// made the current drive, with helpers for real files and small tmpfs mounts.
#pragma once

#include "platform/dos.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace dostest {

inline int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
  return remove(path);
}

inline void RemoveTree(const std::string& path) {
  nftw(path.c_str(), RemoveOne, 32, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline bool Exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

inline std::vector<std::string> List(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (struct dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Bytes that differ from position to position, so that a shifted or partial copy shows.
inline std::string Pattern(size_t size, unsigned seed = 1) {
  std::string bytes(size, '\0');
  unsigned value = seed;
  for (size_t i = 0; i < size; ++i) {
    value = value * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(value >> 16);
  }
  return bytes;
}

// Runs a service as the unprivileged user "nobody" in a child process, since root may read
// and write everything; answers the service's result code.
template <typename Call>
APIRET AsNobody(Call call) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return 0xFFFFFFFF;
  pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    APIRET rc = 0xFFFFFFFE;
    if (setgid(65534) == 0 && setuid(65534) == 0) rc = call();
    (void)!write(pipeFds[1], &rc, sizeof rc);
    _exit(0);
  }
  close(pipeFds[1]);
  APIRET rc = 0xFFFFFFFF;
  if (read(pipeFds[0], &rc, sizeof rc) != sizeof rc) rc = 0xFFFFFFFF;
  close(pipeFds[0]);
  int status;
  waitpid(child, &status, 0);
  return rc;
}

// A tree as (relative path -> kind, permissions, write time, content or link text).
struct Node {
  char kind;
  mode_t mode;
  time_t mtime;
  std::string content;
  bool operator==(const Node& other) const {
    return kind == other.kind && mode == other.mode && mtime == other.mtime &&
           content == other.content;
  }
};

inline void Describe(const std::string& host, const std::string& relative,
                     std::map<std::string, Node>& out) {
  for (const std::string& name : List(host)) {
    std::string path = host + "/" + name;
    std::string rel = relative.empty() ? name : relative + "/" + name;
    struct stat status;
    lstat(path.c_str(), &status);
    Node node{'f', status.st_mode & 07777, status.st_mtime, {}};
    if (S_ISDIR(status.st_mode)) {
      node.kind = 'd';
      Describe(path, rel, out);
    } else if (S_ISLNK(status.st_mode)) {
      node.kind = 'l';
      char text[256] = {};
      node.content = std::string(text, static_cast<size_t>(readlink(path.c_str(), text, 255)));
      node.mode = 0;
    } else {
      node.content = ReadFile(path);
    }
    out[rel] = node;
  }
}

inline std::map<std::string, Node> Describe(const std::string& host) {
  std::map<std::string, Node> out;
  Describe(host, "", out);
  return out;
}

class ScratchDrive : public ::testing::Test {
 protected:
  std::string root;                 // host directory of drive S:
  std::vector<std::string> mounts;  // unmounted in TearDown, newest first

  void SetUp() override {
    char templ[] = "/tmp/kvdos-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    root = templ;
    chmod(root.c_str(), 0755);
    mkdir((root + "/.home").c_str(), 0755);
    setenv("KORVANE_HOME", (root + "/.home").c_str(), 1);
    // Only the scratch directory is a drive, and it is the process's working directory before
    // the table is read, so that no bare name can ever reach the checkout or anything else.
    ASSERT_EQ(chdir(root.c_str()), 0);
    setenv("KORVANE_DRIVES", ("S=" + root).c_str(), 1);
    korvane::platform::ReloadDriveTable();
    ASSERT_EQ(DosSetDefaultDisk(19), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("S:\\"), NO_ERROR);
  }

  void TearDown() override {
    korvane::platform::testing::SetCopyChunkHook(nullptr, nullptr);
    (void)!chdir("/");
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
    RemoveTree(root);
    unsetenv("KORVANE_DRIVES");
    unsetenv("KORVANE_HOME");
  }

  std::string Host(const std::string& relative) const { return root + "/" + relative; }

  // Mounts a tmpfs of the given size (mount's syntax: "1m") at a new directory of the drive.
  bool MountTmpfs(const std::string& relative, const std::string& size, bool readOnly = false,
                  const std::string& extra = "") {
    std::string path = Host(relative);
    mkdir(path.c_str(), 0755);
    std::string options = "size=" + size + (extra.empty() ? "" : "," + extra);
    if (mount("tmpfs", path.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) != 0)
      return false;
    mounts.push_back(path);
    return true;
  }
};

}  // namespace dostest
