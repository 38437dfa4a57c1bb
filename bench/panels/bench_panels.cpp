// Reading a big directory into a panel against ls -l, 10,000 AddItem calls into that panel
// against two full reads, and the memory the panel costs. Every contestant runs in the same
// process on the same directory; each timing is the best of several rounds.
//
//   bench_panels DIRECTORY [ENTRIES] [ADDS] [ROUNDS]
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/common/bench_common.h"
#include "panels/itemline.h"
#include "panels/panelmodel.h"
#include "platform/dos.h"
#include "programstate/globals.h"
#include "standin_dirwindow.h"

namespace {

using namespace korvane::bench;

// ls -l DIR > /dev/null, as a separate process.
bool RunListing(const std::string& directory) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The redirection happens in the child only, so the benchmark's own standard output still
  // carries the report.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> argv = {"ls", "-l", directory};
  std::vector<char*> args;
  // The pointers lead into the strings of argv, which must therefore stay alive and unchanged
  // until the spawn has returned; the null ends the list as exec requires.
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, "ls", &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns an error number, and on failure there is no child: pid is unset and must
  // not be waited for.
  if (rc != 0) return false;
  int status;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The length is set with ftruncate, so no data is written and even 100,000 files are made quickly.
// A file that cannot be opened ends the benchmark with status 2; a failed resize is only reported.
void Touch(const std::string& path, off_t size) {
  int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    std::exit(2);
  }
  if (size > 0 && ftruncate(fd, size) != 0) std::perror("ftruncate");
  close(fd);
}

// Names of mixed length and case, one directory in a hundred.
std::string EntryName(int i) {
  // The running number keeps names distinct while stem and extension rotate: 0 gives
  // report000000.txt, 7 gives IMG_000007.dat.
  char name[64];
  static const char* const kStems[] = {"report", "IMG_", "data-set", "Notes", "x", "archive_2026"};
  std::snprintf(name, sizeof name, "%s%06d%s", kStems[i % 6], i, i % 3 == 0 ? ".txt" : ".dat");
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_panels DIRECTORY [ENTRIES] [ADDS] [ROUNDS]\n");
    return 2;
  }
  std::string root = argv[1];
  int entries = argc > 2 ? std::atoi(argv[2]) : 100000;
  int adds = argc > 3 ? std::atoi(argv[3]) : 10000;
  int rounds = argc > 4 ? std::atoi(argv[4]) : 3;

  std::string big = root + "/big";
  mkdir(big.c_str(), 0755);
  for (int i = 0; i < entries; ++i) {
    std::string name = big + "/" + EntryName(i);
    // With 100,000 entries this makes 1,000 directories, the first being number 7. The result of
    // mkdir is ignored, so directories left by an earlier run are simply kept.
    if (i % 100 == 7)
      mkdir(name.c_str(), 0755);
    else
      Touch(name, i % 5000);
  }

  // The scratch directory is drive B: and the current drive before anything else happens.
  std::string drives = "B=" + root;
  setenv("KORVANE_DRIVES", drives.c_str(), 1);
  setenv("KORVANE_BACKEND", "headless", 1);
  // Disk numbers start at 1 for A:, so 2 selects B:. The drive table must already be in the
  // environment here.
  if (DosSetDefaultDisk(2) != NO_ERROR || DosSetCurrentDir("B:\\") != NO_ERROR) {
    std::fprintf(stderr, "cannot make the scratch drive current\n");
    return 2;
  }
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  standin::RegisterStandInClass(hab);
  CreatePanelTable();
  HWND list = WinCreateWindow(HWND_OBJECT, standin::kClassName, "", 0, 0, 0, 300, 400, NULLHANDLE,
                              HWND_TOP, 203, nullptr, nullptr);
  HWND other = WinCreateWindow(HWND_OBJECT, standin::kClassName, "", 0, 0, 0, 300, 400, NULLHANDLE,
                               HWND_TOP, 204, nullptr, nullptr);
  infoLine = WinCreateWindow(HWND_OBJECT, WC_STATIC, "", SS_TEXT, 0, 0, 600, 12, NULLHANDLE,
                             HWND_TOP, 300, nullptr, nullptr);
  panels[0].list = list;
  panels[1].list = other;
  sourceList = list;
  minNameWidth = 45;
  notificationHook = [](HWND, PCSZ text) { std::fprintf(stderr, "notification: %s\n", text); };

  std::printf("panels: %d entries, %d adds, best of %d rounds\n", entries, adds, rounds);
  std::fflush(stdout);

  // Warm both up once, so the first round does not pay for a cold cache alone.
  RunListing(big);
  // Taken after the warm-up listing but before the panel's first read, so the difference is what
  // this process gained by filling the panel. The memory of ls belongs to another process and is
  // not counted.
  long before = ResidentKiB();
  ChangeDir("B:\\big", list);
  long after = ResidentKiB();

  double bestLs = 1e9, bestRead = 1e9;
  for (int round = 0; round < rounds; ++round) {
    double start = Now();
    if (!RunListing(big)) std::fprintf(stderr, "ls -l failed\n");
    bestLs = std::min(bestLs, Now() - start);
    start = Now();
    if (ChangeDir("B:\\big", list) != 0) std::fprintf(stderr, "ChangeDir failed\n");
    bestRead = std::min(bestRead, Now() - start);
  }
  LONG rows = static_cast<LONG>(standin::StateOf(list)->rows.size());
  std::printf(
      "  read into a panel   %8.3f s   ls -l > /dev/null %8.3f s   ratio %.2f (goal <= 1.5)"
      "   rows %ld\n",
      bestRead, bestLs, bestRead / bestLs, static_cast<long>(rows));
  std::printf("  memory of the panel %8.1f MB (entries and rows, goal <= 64)\n",
              (after - before) / 1024.0);
  std::fflush(stdout);

  double bestAdds = 1e9;
  for (int round = 0; round < rounds; ++round) {
    // Each round must start without the new files: they are removed, the panel is read again, and
    // only then are they created. Created before the read, they would already be in the panel and
    // AddItem would have nothing new to insert. In a first run unlink finds nothing, which does no
    // harm.
    for (int i = 0; i < adds; ++i) unlink((big + "/new" + EntryName(i)).c_str());
    ChangeDir("B:\\big", list);
    for (int i = 0; i < adds; ++i) Touch(big + "/new" + EntryName(i), i);
    // The clock starts once the files exist, so their creation is not counted, though building
    // each name is.
    double start = Now();
    CHAR name[CCHMAXNAME];
    for (int i = 0; i < adds; ++i) {
      std::snprintf(name, sizeof name, "new%s", EntryName(i).c_str());
      if (AddItem(list, name, 0) < 0) std::fprintf(stderr, "AddItem failed for %s\n", name);
    }
    bestAdds = std::min(bestAdds, Now() - start);
  }
  // Checked after the last round: the list's rows must match the panel's entries, and both must
  // equal the two counts together, 110,000 by default. The directory must hold nothing but this
  // run's files for that to come out.
  bool inStep = standin::StateOf(list)->rows.size() == size_t(panels[0].entries.Count()) &&
                panels[0].entries.Count() == entries + adds;
  std::printf(
      "  %d AddItem calls   %8.3f s   two full reads    %8.3f s   ratio %.2f (goal <= 1.0)"
      "   rows in step: %s\n",
      adds, bestAdds, 2 * bestRead, bestAdds / (2 * bestRead), inStep ? "yes" : "NO");

  // Teardown runs against the order of set-up: windows first, then the panel table, the queue and
  // finally the anchor block.
  WinDestroyWindow(list);
  WinDestroyWindow(other);
  WinDestroyWindow(infoLine);
  ReleasePanelTable();
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
