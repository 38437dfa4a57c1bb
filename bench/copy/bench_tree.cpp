// Copies and deletes a tree of many small files through the Dos* services, the way the
// program's tree walk drives them (one listing per directory, every entry named literally,
// every change of directory checked), against cp -r and rm -rf on the same file system in the
// same run. Rounds alternate which side goes first; the medians count.
//
//   bench_tree DIRECTORY [FILES] [DIRECTORIES] [ROUNDS]
//   bench_tree DIRECTORY FILES DIRECTORIES 0 copy|delete   one walk only (for strace -c)
#include "platform/dos.h"

#include "bench/common/bench_common.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using korvane::platform::LiteralName;
using korvane::platform::LiteralPath;

namespace {

using korvane::bench::Median;
using korvane::bench::Now;
using korvane::bench::Run;

void MakeTree(const std::string& root, int files, int directories) {
  mkdir(root.c_str(), 0755);
  for (int d = 0; d < directories; ++d) {
    std::string dir = root + "/dir" + std::to_string(d);
    mkdir(dir.c_str(), 0755);
    for (int f = d; f < files; f += directories) {
      int fd = open((dir + "/file" + std::to_string(f) + ".txt").c_str(),
                    O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      if (fd >= 0) {
        (void)!write(fd, "small file\n", 11);
        close(fd);
      }
    }
  }
}

struct Entry {
  std::string name;
  bool directory;
};

// The entries of the current directory, "." and ".." left out; links count as files.
bool ListCurrent(std::vector<Entry>& entries) {
  HDIR handle = HDIR_SYSTEM;
  FILEFINDBUF3 found;
  ULONG count = 1;
  APIRET rc =
      DosFindFirst("*.*", &handle, FILE_ARCHIVED | FILE_DIRECTORY | FILE_SYSTEM | FILE_HIDDEN,
                   &found, sizeof found, &count, FIL_STANDARD);
  while (rc == NO_ERROR) {
    std::string name = found.achName;
    if (name != "." && name != "..")
      entries.push_back({name, (found.attrFile & FILE_DIRECTORY) && !found.fLink});
    rc = DosFindNext(handle, &found, sizeof found, &count);
  }
  DosFindClose(handle);
  return rc == ERROR_NO_MORE_FILES;
}

// source and target are drive paths of directories; target is made.
bool CopyWalk(const std::string& source, const std::string& target) {
  if (DosCreateDir(target.c_str(), nullptr) != NO_ERROR) return false;
  if (DosSetCurrentDir(source.c_str()) != NO_ERROR) return false;
  std::vector<Entry> entries;
  if (!ListCurrent(entries)) return false;
  for (const Entry& entry : entries) {
    if (entry.directory) {
      if (!CopyWalk(LiteralPath(source, entry.name), LiteralPath(target, entry.name))) return false;
      if (DosSetCurrentDir(source.c_str()) != NO_ERROR) return false;
    } else if (DosCopy(LiteralName(entry.name).c_str(), LiteralPath(target, entry.name).c_str(),
                       DCPY_FAILEAS) != NO_ERROR) {
      return false;
    }
  }
  return true;
}

// Deletes below the directory path, then the directory, from its parent.
bool DeleteWalk(const std::string& parent, const std::string& name) {
  std::string path = LiteralPath(parent, name);
  // Bare names are only ever deleted in a directory that was made current.
  if (DosSetCurrentDir(path.c_str()) != NO_ERROR) return false;
  std::vector<Entry> entries;
  if (!ListCurrent(entries)) return false;
  for (const Entry& entry : entries) {
    if (entry.directory) {
      if (!DeleteWalk(path, entry.name)) return false;
    } else if (DosDelete(LiteralName(entry.name).c_str()) != NO_ERROR) {
      return false;
    }
  }
  if (DosSetCurrentDir(parent.c_str()) != NO_ERROR) return false;
  return DosDeleteDir(LiteralName(name).c_str()) == NO_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY [FILES] [DIRECTORIES] [ROUNDS] [copy|delete]\n",
                 argv[0]);
    return 2;
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string dir = argv[1];
  int files = argc > 2 ? std::atoi(argv[2]) : 20000;
  int directories = argc > 3 ? std::atoi(argv[3]) : 200;
  int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
  std::string only = argc > 5 ? argv[5] : "";
  // The scratch directory is the only drive, and the working directory before the table is
  // read, so nothing else can be reached.
  mkdir(dir.c_str(), 0755);
  if (chdir(dir.c_str()) != 0) return 1;
  setenv("KORVANE_DRIVES", ("B=" + dir).c_str(), 1);
  korvane::platform::ReloadDriveTable();
  if (DosSetDefaultDisk(2) != NO_ERROR || DosSetCurrentDir("B:\\") != NO_ERROR) return 1;

  MakeTree(dir + "/source", files, directories);
  if (!only.empty()) {
    // One walk for a system-call count; the delete walk removes a copy made by cp.
    bool ok;
    if (only == "copy") {
      ok = CopyWalk("B:\\source", "B:\\dos");
    } else {
      ok = Run({"cp", "-r", dir + "/source", dir + "/dos"}) && DeleteWalk("B:\\", "dos");
    }
    std::printf("%s walk of %d files: %s\n", only.c_str(), files, ok ? "done" : "FAILED");
    return ok ? 0 : 1;
  }

  std::vector<double> dosCopy, cpCopy, dosDelete, rmDelete;
  for (int round = 0; round < rounds; ++round) {
    double dosTime = 0, peerTime = 0;
    bool ok = true;
    for (int side = 0; side < 2 && ok; ++side) {
      sync();
      double t0 = Now();
      if ((side == 0) == (round % 2 == 0)) {
        ok = CopyWalk("B:\\source", "B:\\dos");
        dosTime = Now() - t0;
        if (DosSetCurrentDir("B:\\") != NO_ERROR) ok = false;
      } else {
        ok = Run({"cp", "-r", dir + "/source", dir + "/cp"});
        peerTime = Now() - t0;
      }
    }
    if (!ok) {
      std::fprintf(stderr, "tree copy failed\n");
      return 1;
    }
    dosCopy.push_back(dosTime);
    cpCopy.push_back(peerTime);
    for (int side = 0; side < 2 && ok; ++side) {
      sync();
      double t0 = Now();
      if ((side == 0) == (round % 2 == 0)) {
        ok = DeleteWalk("B:\\", "dos");
        dosTime = Now() - t0;
      } else {
        ok = Run({"rm", "-rf", dir + "/cp"});
        peerTime = Now() - t0;
      }
    }
    if (!ok) {
      std::fprintf(stderr, "tree delete failed\n");
      return 1;
    }
    dosDelete.push_back(dosTime);
    rmDelete.push_back(peerTime);
    std::printf("  round %d: copy walk %.3f s, cp -r %.3f s; delete walk %.3f s, rm -rf %.3f s\n",
                round + 1, dosCopy.back(), cpCopy.back(), dosDelete.back(), rmDelete.back());
  }
  double copy = Median(dosCopy), cp = Median(cpCopy), del = Median(dosDelete),
         rm = Median(rmDelete);
  std::printf("tree of %d files in %d directories, medians of %d rounds:\n", files, directories,
              rounds);
  std::printf("  copy walk %.0f files/s, cp -r %.0f files/s: %.2fx cp -r\n", files / copy,
              files / cp, cp / copy);
  std::printf("  delete walk %.0f files/s, rm -rf %.0f files/s: %.2fx rm -rf\n", files / del,
              files / rm, rm / del);
  return 0;
}
