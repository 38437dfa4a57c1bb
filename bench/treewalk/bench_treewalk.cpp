// Copies and deletes trees through the program's own tree walk (TreeOperation) against cp -r
// and rm -rf on the same scratch directory in the same run, the two alternating round by
// round; reports medians and their ratios. Then a directory of 1,000 and of 10,000
// subdirectories with one file each, to show that the walk's time grows linearly.
//
//   bench_treewalk DIRECTORY [ROUNDS]
//
// DIRECTORY is mapped as drive S: and nothing outside it is touched.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ops/tree.h"
#include "platform/dos.h"
#include "bench/common/bench_common.h"
#include "pm/pm.h"

namespace {

using namespace korvane::bench;

void WriteSmall(const std::string& path, int number) {
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  if (fd < 0) return;
  const std::string text = "file " + std::to_string(number) + " of the tree\n";
  (void)!write(fd, text.data(), text.size());
  close(fd);
}

// directories directories of filesPerDirectory small files each.
void MakeTree(const std::string& root, int directories, int filesPerDirectory) {
  mkdir(root.c_str(), 0755);
  int number = 0;
  for (int d = 0; d < directories; ++d) {
    const std::string dir = root + "/dir" + std::to_string(d);
    mkdir(dir.c_str(), 0755);
    for (int f = 0; f < filesPerDirectory; ++f)
      WriteSmall(dir + "/file" + std::to_string(f) + ".txt", number++);
  }
}

int WalkCopy(const std::string& from, const std::string& to) {
  std::string dir = from, target = to;
  return TreeOperation(dir, target, TreeCopy);
}

int WalkDelete(const std::string& path) {
  std::string dir = path, none;
  return TreeOperation(dir, none, TreeDelete);
}

struct Figures {
  double peerCopy, ownCopy, peerDelete, ownDelete;
};

// Rounds of copy and delete of the tree at host root (drive path drive), alternating.
Figures Measure(const std::string& host, const std::string& root, int rounds) {
  const std::string source = host + "/" + root;
  std::vector<double> peerCopy, ownCopy, peerDelete, ownDelete;
  for (int round = 0; round < rounds; ++round) {
    const std::string peer = host + "/peer", own = host + "/own";
    const bool peerFirst = round % 2 == 0;
    // A tree made by cp and one made by the walk do not cost the same to delete, so every
    // other pair of rounds each side deletes the other's copy.
    const bool swapped = round / 2 % 2 == 1;
    const std::string peerDeletes = swapped ? own : peer;
    const std::string ownDeletes = swapped ? "S:\\peer" : "S:\\own";
    auto copyPeer = [&] {
      const double start = Now();
      if (!Run({"cp", "-r", source, peer})) std::fprintf(stderr, "cp failed\n");
      peerCopy.push_back(Now() - start);
    };
    auto copyOwn = [&] {
      const double start = Now();
      if (WalkCopy("S:\\" + root, "S:\\own") != 0) std::fprintf(stderr, "walk copy failed\n");
      ownCopy.push_back(Now() - start);
    };
    auto deletePeer = [&] {
      const double start = Now();
      if (!Run({"rm", "-rf", peerDeletes})) std::fprintf(stderr, "rm failed\n");
      peerDelete.push_back(Now() - start);
    };
    auto deleteOwn = [&] {
      const double start = Now();
      if (WalkDelete(ownDeletes) != 0) std::fprintf(stderr, "walk delete failed\n");
      ownDelete.push_back(Now() - start);
    };
    if (peerFirst) {
      copyPeer();
      copyOwn();
      deletePeer();
      deleteOwn();
    } else {
      copyOwn();
      copyPeer();
      deleteOwn();
      deletePeer();
    }
    sync();
  }
  return {Median(peerCopy), Median(ownCopy), Median(peerDelete), Median(ownDelete)};
}

void Report(const char* what, int files, const Figures& f) {
  std::printf("%s, %d files:\n", what, files);
  std::printf("  copy:   cp -r %.3f s, walk %.3f s: %.2fx the files per second of cp -r\n",
              f.peerCopy, f.ownCopy, f.peerCopy / f.ownCopy);
  std::printf("  delete: rm -rf %.3f s, walk %.3f s: %.2fx the files per second of rm -rf\n",
              f.peerDelete, f.ownDelete, f.peerDelete / f.ownDelete);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY [ROUNDS]\n", argv[0]);
    return 2;
  }
  const std::string host = argv[1];
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::string drives = "S=" + host;
  setenv("KORVANE_DRIVES", drives.c_str(), 1);
  korvane::platform::ReloadDriveTable();
  if (DosSetDefaultDisk(19) != NO_ERROR || DosSetCurrentDir("S:\\") != NO_ERROR) {
    std::fprintf(stderr, "cannot map S: to %s\n", host.c_str());
    return 1;
  }
  // The walk runs where the worker runs it: on a thread with a message queue.
  const HAB hab = WinInitialize(0);
  const HMQ hmq = WinCreateMsgQueue(hab, 0);

  std::printf("rounds: %d, medians, peer and walk alternating\n", rounds);
  MakeTree(host + "/tree", 200, 100);
  Report("20,000 small files in 200 directories", 20000, Measure(host, "tree", rounds));
  if (!Run({"rm", "-rf", host + "/tree"})) return 1;

  double perEntry[2] = {0, 0};
  const int sizes[2] = {1000, 10000};
  for (int i = 0; i < 2; ++i) {
    MakeTree(host + "/wide", sizes[i], 1);
    const Figures f = Measure(host, "wide", rounds);
    char what[96];
    std::snprintf(what, sizeof what, "%d subdirectories with one file each", sizes[i]);
    Report(what, sizes[i], f);
    perEntry[i] = (f.ownCopy + f.ownDelete) / sizes[i];
    if (!Run({"rm", "-rf", host + "/wide"})) return 1;
  }
  std::printf(
      "walk time per subdirectory, copy and delete: %.1f us at 1,000, %.1f us at 10,000 "
      "(%.2fx)\n",
      perEntry[0] * 1e6, perEntry[1] * 1e6, perEntry[1] / perEntry[0]);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
