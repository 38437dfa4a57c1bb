// Measures DosCopy of a large file against cp, and deleting a tree of many files through
// DosFindFirst/DosDelete/DosDeleteDir against rm -rf, on the same file system in the same run.
// Each contestant runs several rounds, alternating; the new copy reports medians, the others
// the best round.
//
//   bench_copy DIRECTORY [FILE_MIB] [TREE_FILES] [ROUNDS]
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

namespace {

using korvane::bench::MakeFile;
using korvane::bench::Median;
using korvane::bench::Now;
using korvane::bench::Run;

void MakeTree(const std::string& root, int files) {
  mkdir(root.c_str(), 0755);
  int perDir = 1000;
  for (int d = 0; d * perDir < files; ++d) {
    std::string dir = root + "/d" + std::to_string(d);
    mkdir(dir.c_str(), 0755);
    for (int f = 0; f < perDir && d * perDir + f < files; ++f) {
      int fd = open((dir + "/file" + std::to_string(f) + ".txt").c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd >= 0) {
        (void)!write(fd, "x", 1);
        close(fd);
      }
    }
  }
}

// A tree deletion as the program's walk does it: list, delete files, descend, remove.
bool DeleteTree(const std::string& drivePath) {
  if (DosSetCurrentDir(drivePath.c_str()) != NO_ERROR) return false;
  std::vector<std::string> directories;
  HDIR handle = HDIR_CREATE;
  FILEFINDBUF3 entry;
  ULONG count = 1;
  APIRET rc = DosFindFirst("*.*", &handle, 0x36, &entry, sizeof entry, &count, FIL_STANDARD);
  while (rc == NO_ERROR) {
    std::string name = entry.achName;
    if ((entry.attrFile & FILE_DIRECTORY) && !entry.fLink) {
      if (name != "." && name != "..") directories.push_back(name);
    } else if (DosDelete(name.c_str()) != NO_ERROR) {
      return false;
    }
    rc = DosFindNext(handle, &entry, sizeof entry, &count);
  }
  DosFindClose(handle);
  for (const std::string& name : directories)
    if (!DeleteTree(drivePath + "\\" + name)) return false;
  DosSetCurrentDir((drivePath + "\\..").c_str());
  return DosDeleteDir(drivePath.c_str()) == NO_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY [FILE_MIB] [TREE_FILES] [ROUNDS]\n", argv[0]);
    return 2;
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string dir = argv[1];
  size_t mib = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1024;
  int treeFiles = argc > 3 ? std::atoi(argv[3]) : 100000;
  int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
  // The scratch directory is the only drive and the working directory before the table is
  // read: no bare name can reach anything else.
  if (chdir(dir.c_str()) != 0) return 1;
  setenv("KORVANE_DRIVES", ("B=" + dir).c_str(), 1);
  korvane::platform::ReloadDriveTable();
  if (DosSetDefaultDisk(2) != NO_ERROR || DosSetCurrentDir("B:\\") != NO_ERROR) return 1;

  std::string source = dir + "/source.bin";
  std::printf("Preparing a %zu MiB file in %s ...\n", mib, dir.c_str());
  MakeFile(source, mib);
  // New copies, the two sides taking turns to go first; the medians count.
  std::vector<double> dosTimes, cpTimes;
  for (int round = 0; round < rounds; ++round) {
    unlink((dir + "/dos.bin").c_str());
    unlink((dir + "/cp.bin").c_str());
    double dosTime = 0, cpTime = 0;
    for (int side = 0; side < 2; ++side) {
      sync();
      double t0 = Now();
      if ((side == 0) == (round % 2 == 0)) {
        APIRET rc = DosCopy("B:\\source.bin", "B:\\dos.bin", DCPY_FAILEAS);
        dosTime = Now() - t0;
        if (rc != NO_ERROR) {
          std::fprintf(stderr, "DosCopy failed: %u\n", static_cast<unsigned>(rc));
          return 1;
        }
      } else {
        if (!Run({"cp", source, dir + "/cp.bin"})) return 1;
        cpTime = Now() - t0;
      }
    }
    dosTimes.push_back(dosTime);
    cpTimes.push_back(cpTime);
    std::printf("  round %d: DosCopy %.3f s, cp %.3f s\n", round + 1, dosTime, cpTime);
  }
  double dosMedian = Median(dosTimes), cpMedian = Median(cpTimes);
  double bytes = static_cast<double>(mib) * 1048576.0;
  std::printf(
      "copy %zu MiB, medians of %d rounds: DosCopy %.0f MiB/s, cp %.0f MiB/s, ratio %.2fx cp\n",
      mib, rounds, bytes / dosMedian / 1048576.0, bytes / cpMedian / 1048576.0,
      cpMedian / dosMedian);
  // Replacing an existing target: DosCopy writes beside it and flushes the new data before
  // renaming it into place; cp overwrites the old file where it stands.
  double bestDosReplace = 1e9, bestCpReplace = 1e9;
  for (int round = 0; round < rounds; ++round) {
    sync();
    double t0 = Now();
    APIRET rc = DosCopy("B:\\source.bin", "B:\\dos.bin", DCPY_FAILEAS | DCPY_EXISTING);
    double t1 = Now();
    sync();
    double t2 = Now();
    bool ok = Run({"cp", source, dir + "/cp.bin"});
    double t3 = Now();
    sync();
    double t4 = Now();
    if (rc != NO_ERROR || !ok) return 1;
    bestDosReplace = std::min(bestDosReplace, t1 - t0);
    bestCpReplace = std::min(bestCpReplace, t3 - t2);
    std::printf("  round %d: DosCopy replace %.3f s, cp over the old file %.3f s (+%.3f s sync)\n",
                round + 1, t1 - t0, t3 - t2, t4 - t3);
  }
  std::printf("replace %zu MiB: DosCopy %.0f MiB/s, cp %.0f MiB/s, ratio %.2fx cp\n", mib,
              bytes / bestDosReplace / 1048576.0, bytes / bestCpReplace / 1048576.0,
              bestCpReplace / bestDosReplace);
  unlink((dir + "/dos.bin").c_str());
  unlink((dir + "/cp.bin").c_str());
  unlink(source.c_str());

  if (treeFiles > 0) {
    double bestDelete = 1e9, bestRm = 1e9;
    for (int round = 0; round < std::max(2, rounds - 1); ++round) {
      MakeTree(dir + "/tree-dos", treeFiles);
      MakeTree(dir + "/tree-rm", treeFiles);
      // Each side starts from a quiet disk, and they take turns going first.
      double dosTime = 0, rmTime = 0;
      bool ok = true, rmOk = true;
      for (int side = 0; side < 2; ++side) {
        sync();
        double t0 = Now();
        if ((side == 0) == (round % 2 == 0))
          ok = DeleteTree("B:\\tree-dos"), dosTime = Now() - t0;
        else
          rmOk = Run({"rm", "-rf", dir + "/tree-rm"}), rmTime = Now() - t0;
      }
      if (!ok || !rmOk) {
        std::fprintf(stderr, "tree deletion failed\n");
        return 1;
      }
      bestDelete = std::min(bestDelete, dosTime);
      bestRm = std::min(bestRm, rmTime);
      std::printf("  round %d: tree delete %.3f s, rm -rf %.3f s\n", round + 1, dosTime, rmTime);
    }
    std::printf("delete %d files: Dos* walk %.3f s, rm -rf %.3f s, ratio %.2fx rm\n", treeFiles,
                bestDelete, bestRm, bestRm / bestDelete);
  }
  return 0;
}
