// The program's own Copy, driven through the automation channel as a person would press its
// buttons, against its peers in the same run: one large file against cp, and 2,000 small files
// against the same Copy in a second program whose progress dialog and panel updates are
// switched off (KORVANE_OPERATION_DISPLAY=off), and against the same copies made directly
// through DosCopy (no dispatcher either). A copy is timed from the click on Copy until the
// program is idle again, less the channel's own wait for quiet. Rounds alternate between the
// contestants; medians are reported.
//
//   bench_ops [FILE_MIB] [SMALL_FILES] [ROUNDS]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/bench_common.h"
#include "platform/dos.h"
#include "tests/ui/automation_client.h"

namespace {

namespace fs = std::filesystem;
using korvane::uitest::AutomationClient;
using korvane::uitest::LaunchOptions;
using korvane::uitest::ProgramUnderTest;
using korvane::uitest::WindowEntry;
using namespace korvane::bench;

constexpr uint32_t kClientId = 0x8008;
constexpr uint32_t kCopyButton = 20, kAllButton = 28, kNoneButton = 34, kReReadButton = 29;

void Empty(const std::string& directory) {
  std::error_code ignored;
  fs::remove_all(directory, ignored);
  fs::create_directories(directory);
}

class Program {
 public:
  bool Start(const std::string& c, bool display = true) {
    if (!program_.Prepare()) return false;
    fs::create_directories(program_.HomeDir());
    std::ofstream(program_.HomeDir() + "/Korvex.ini")
        << "[Korvane]\nAR1=1\nAR1DIR=C:\\left\nAR2=1\nAR2DIR=C:\\right\n"
        << "POSX=0\nPOSY=14\nCX=1024\nCY=750\nTMPDIR=C:\\tmp\n";
    LaunchOptions options;
    options.program = KORVANE_BINARY;
    options.drives = "C=" + c + ";H=" + program_.HomeDir();
    if (!display) options.env.emplace_back("KORVANE_OPERATION_DISPLAY", "off");
    if (!program_.Start(options) || !ui().WaitIdle(20000)) return false;
    auto client = ui().Find([](const WindowEntry& w) {
      return w.id == kClientId && w.className.rfind("Korvane", 0) == 0;
    });
    if (!client) return false;
    client_ = client->hwnd;
    quietWait_ = QuietWait();
    return true;
  }
  bool Press(uint32_t id, int timeoutMs = 600000) {
    auto button = ui().FindById(id, client_);
    return button && ui().ClickCentre(*button) && ui().WaitIdle(timeoutMs);
  }
  // The channel answers idle only after the program has been quiet for a while; that wait,
  // measured on the idle program, is taken off every timed copy.
  double QuietWait() {
    std::vector<double> waits;
    for (int i = 0; i < 5; ++i) {
      const double start = Now();
      ui().WaitIdle(10000);
      waits.push_back(Now() - start);
    }
    return Median(waits);
  }
  // Everything of the left panel selected, the copy pressed, until the program is idle again,
  // less the quiet wait.
  double TimedCopy() {
    Press(kReReadButton);
    Press(kAllButton);
    auto button = ui().FindById(kCopyButton, client_);
    const double start = Now();
    if (!button || !ui().ClickCentre(*button) || !ui().WaitIdle(600000)) return -1;
    const double seconds = Now() - start - quietWait_;
    Press(kNoneButton);
    return seconds;
  }
  // The counters of the information line say what is selected after the copy.
  std::string InfoLine() {
    auto line = ui().FindById(209, client_);
    return line ? line->text : std::string();
  }
  AutomationClient& ui() { return program_.Client(); }
  const std::string& Scratch() { return program_.ScratchDir(); }

 private:
  ProgramUnderTest program_;
  uint32_t client_ = 0;
  double quietWait_ = 0;
};

// The same copies without the program around them, through the platform's own DosCopy.
double DirectCopies(const std::string& from, const std::string& to,
                    const std::vector<std::string>& names) {
  const double start = Now();
  for (const std::string& name : names) {
    const std::string source = from + "\\" + name, target = to + "\\" + name;
    if (DosCopy(source.c_str(), target.c_str(), DCPY_FAILEAS) != NO_ERROR) return -1;
  }
  return Now() - start;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t mib = argc > 1 ? std::stoul(argv[1]) : 1024;
  const int small = argc > 2 ? std::stoi(argv[2]) : 2000;
  const int rounds = argc > 3 ? std::stoi(argv[3]) : 5;

  // The scratch drive lives in the launcher's scratch directory, which it removes at the end.
  Program program;
  // BENCH_DIR chooses the file system measured (default /tmp).
  const char* base = std::getenv("BENCH_DIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/korvane-bench-ops-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::string c = pattern;
  fs::create_directories(c + "/left");
  fs::create_directories(c + "/right");
  setenv("KORVANE_DRIVES", ("C=" + c).c_str(), 1);
  korvane::platform::ReloadDriveTable();

  int status = 0;
  {
    // One large file: the program's Copy against cp, both into an emptied directory.
    MakeFile(c + "/left/big", mib);
    if (!program.Start(c)) {
      std::fprintf(stderr, "the program did not start\n");
      fs::remove_all(c);
      return 1;
    }
    std::vector<double> ours, peer;
    for (int round = 0; round < rounds; ++round) {
      // The two sides take turns to go first, each into an emptied directory.
      for (int side = 0; side < 2; ++side) {
        Empty(c + "/right");
        sync();
        if ((side == 0) == (round % 2 == 0)) {
          ours.push_back(program.TimedCopy());
        } else {
          const double start = Now();
          Run({"cp", c + "/left/big", c + "/right/big"});
          peer.push_back(Now() - start);
        }
      }
    }
    const double oursMedian = Median(ours), peerMedian = Median(peer);
    std::printf(
        "copy of one %zu MiB file: Korvane %.3f s, cp %.3f s, throughput %.3fx cp "
        "(medians of %d rounds)\n",
        mib, oursMedian, peerMedian, peerMedian / oursMedian, rounds);
    if (oursMedian < 0) status = 1;

    // Many small files: the program's Copy with its progress dialog and panel updates against
    // the same Copy without them, and against the same DosCopy calls without the program.
    fs::remove(c + "/left/big");
    Program quiet;
    if (!quiet.Start(c, false)) {
      std::fprintf(stderr, "the program without display did not start\n");
      fs::remove_all(c);
      return 1;
    }
    Empty(c + "/right");
    std::vector<std::string> names;
    for (int i = 0; i < small; ++i) {
      names.push_back("f" + std::to_string(100000 + i));
      std::ofstream(c + "/left/" + names.back()) << std::string(200, 'x');
    }
    ours.clear();
    peer.clear();
    std::vector<double> switchedOff;
    // The program with and without display take turns to go first. A copy of small files is
    // short and the difference sought is small, so it gets three times the rounds.
    const int smallRounds = 3 * rounds;
    for (int round = 0; round < smallRounds; ++round) {
      for (int side = 0; side < 2; ++side) {
        Empty(c + "/right");
        if ((side == 0) == (round % 2 == 0))
          ours.push_back(program.TimedCopy());
        else
          switchedOff.push_back(quiet.TimedCopy());
      }
      Empty(c + "/right");
      peer.push_back(DirectCopies("C:\\left", "C:\\right", names));
    }
    const double smallOurs = Median(ours), smallPeer = Median(peer);
    const double smallOff = Median(switchedOff);
    std::printf(
        "copy of %d small files: Korvane %.3f s, the same without progress dialog and panel "
        "updates %.3f s, their cost %.1f %% (%.3fx); DosCopy alone %.3f s, overhead of "
        "dialog, panels and dispatcher %.1f %% (medians of %d rounds)\n",
        small, smallOurs, smallOff, 100.0 * (smallOurs / smallOff - 1), smallOurs / smallOff,
        smallPeer, 100.0 * (smallOurs / smallPeer - 1), smallRounds);
    if (smallOurs < 0 || smallPeer < 0 || smallOff < 0) status = 1;
  }
  std::error_code ignored;
  fs::remove_all(c, ignored);
  return status;
}
