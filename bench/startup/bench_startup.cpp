// Big directories: the whole program until it is idle with each panel on a directory of its
// own, against `ls -l` of both directories and against Midnight Commander showing the same two
// panels (when mc and tmux are installed), in the same run, the three alternating; ReRead of
// one panel against `ls -l` of its directory; the peak memory after an "items" request on each
// list; one page of scrolling; and a directory of 1,000,000 files (with BENCH_MILLION=1): its
// start-up against that of 100,000 and the longest pause while it scrolls and selects.
//
//   bench_startup WORKDIR [ROUNDS]
//
// Each figure is the median of ROUNDS runs (at least five). The automation channel's "idle"
// answer needs 50 ms without any work, so that much is taken off every time measured through
// it. Every drive of the program is mapped into WORKDIR.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/bench_common.h"
#include "tests/ui/automation_client.h"

namespace {

using Clock = std::chrono::steady_clock;
using korvane::bench::Median;
using korvane::uitest::Json;
constexpr double kIdleQuietMs = 50.0;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One directory in ten, the rest files, a third of them with four bytes.
void MakeEntries(const std::string& dir, int count) {
  std::filesystem::create_directories(dir);
  for (int i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/%s%07d.%s", dir.c_str(), i % 10 == 0 ? "d" : "f", i,
                  i % 10 == 0 ? "dir" : "txt");
    if (i % 10 == 0) {
      ::mkdir(name, 0755);
    } else {
      int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        if (i % 3 == 0 && ::write(fd, "data", 4) < 0) {}
        ::close(fd);
      }
    }
  }
}

// Runs a command with its output thrown away; the time from fork to exit.
double RunMs(const std::vector<std::string>& argv) {
  auto t0 = Clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return Ms(Clock::now() - t0);
}

bool Have(const char* program) {
  std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

long StatusKb(pid_t pid, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
  return -1;
}

struct Program {
  korvane::uitest::ProgramUnderTest under;
  double startMs = 0;
  bool ok = false;
};

// Starts the program with the left panel on C:\left and the right one on C:\right and waits
// until it is idle with both lists full.
bool StartOnce(Program& program, const std::string& work, size_t leftRows, size_t rightRows) {
  if (!program.under.Prepare()) return false;
  std::ofstream(program.under.HomeDir() + "/Korvex.ini")
      << "[Korvane]\nAR1=1\nAR1DIR=C:\\left\nAR2=1\nAR2DIR=C:\\right\nPOSX=0\nPOSY=14\nCX=1024\n"
         "CY=754\n";
  korvane::uitest::LaunchOptions options;
  options.program = KORVANE_BINARY;
  // The program's home must lie on a drive, or its settings are not found.
  options.drives = "C=" + work + ";H=" + program.under.HomeDir();
  options.desktop = "1024x768";
  options.startTimeout = std::chrono::milliseconds(300000);
  auto t0 = Clock::now();
  if (!program.under.Start(options)) {
    std::fprintf(stderr, "start failed: %s\n", program.under.LastError().c_str());
    return false;
  }
  auto& ui = program.under.Client();
  if (!ui.WaitIdle(300000)) {
    std::fprintf(stderr, "never idle: %s\n", ui.LastError().c_str());
    return false;
  }
  program.startMs = Ms(Clock::now() - t0) - kIdleQuietMs;
  for (auto [id, rows] : {std::pair{203u, leftRows}, std::pair{204u, rightRows}}) {
    auto list = ui.FindById(id);
    Json items = list ? ui.Items(list->hwnd) : Json();
    size_t have = items.contains("rows") ? items["rows"].size() : 0;
    if (have < rows) {
      std::fprintf(stderr, "list %u holds %zu rows, not %zu\n", id, have, rows);
      return false;
    }
  }
  program.ok = true;
  return true;
}

// The time of a request's round trip until idle, less that of an idle round trip alone.
double ActionMs(korvane::uitest::AutomationClient& ui, const std::function<void()>& action) {
  auto t0 = Clock::now();
  action();
  ui.WaitIdle(300000);
  double acted = Ms(Clock::now() - t0);
  auto t1 = Clock::now();
  ui.WaitIdle(300000);
  return std::max(0.0, acted - Ms(Clock::now() - t1));
}

// Midnight Commander in a tmux session of its own showing left and right, until both panels
// list their first entries; nothing when mc or tmux is missing.
double McMs(const std::string& work, const std::string& left, const std::string& right,
            const std::string& firstName) {
  std::string session = "kvbench" + std::to_string(::getpid());
  std::string home = work + "/mchome";
  std::filesystem::create_directories(home);
  std::string command = "HOME=" + home + " mc --nosubshell --nomouse " + left + " " + right;
  auto t0 = Clock::now();
  RunMs({"tmux", "new-session", "-d", "-s", session, "-x", "200", "-y", "50", command});
  double ms = -1;
  std::string capture = work + "/mc-pane.txt";
  for (int i = 0; i < 60000; ++i) {
    std::string grab = "tmux capture-pane -p -t " + session + " > " + capture + " 2>/dev/null";
    if (std::system(grab.c_str()) != 0) break;
    std::ifstream in(capture);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Both panels show the same first entry, once each.
    size_t first = text.find(firstName);
    if (first != std::string::npos && text.find(firstName, first + 1) != std::string::npos) {
      ms = Ms(Clock::now() - t0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  RunMs({"tmux", "kill-session", "-t", session});
  return ms;
}

void Report(const char* what, double korvane, const char* peerName, double peer, double goal) {
  std::printf("%s: korvane %.0f ms; %s %.0f ms; ratio %.2f", what, korvane, peerName, peer,
              peer > 0 ? korvane / peer : 0.0);
  if (goal > 0)
    std::printf(" (goal: at most %.2f, %s)", goal, korvane / peer <= goal ? "met" : "MISSED");
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s WORKDIR [ROUNDS]\n", argv[0]);
    return 2;
  }
  const std::string work = argv[1];
  const int rounds = argc > 2 ? std::max(5, std::atoi(argv[2])) : 5;
  const bool withMc = Have("mc") && Have("tmux");
  if (!withMc) std::printf("mc or tmux is not installed: no comparison with Midnight Commander\n");
  const std::string left = work + "/left", right = work + "/right";

  for (int entries : {10000, 100000}) {
    std::filesystem::remove_all(left);
    std::filesystem::remove_all(right);
    MakeEntries(left, entries);
    MakeEntries(right, entries);
    std::vector<double> starts, ls, mc, rereads, lsOne, pages;
    long peakKb = 0;
    for (int r = 0; r < rounds; ++r) {
      ls.push_back(RunMs({"ls", "-l", left, right}));
      if (withMc) mc.push_back(McMs(work, left, right, "d0000000.dir"));
      Program program;
      if (!StartOnce(program, work, entries, entries)) return 1;
      starts.push_back(program.startMs);
      auto& ui = program.under.Client();
      if (entries == 100000) {
        // ReRead of the left panel (the source at start-up) through its function button.
        auto button = ui.FindByText("ReRead");
        if (!button) {
          std::fprintf(stderr, "no ReRead button\n");
          return 1;
        }
        lsOne.push_back(RunMs({"ls", "-l", left}));
        rereads.push_back(ActionMs(ui, [&] { ui.ClickCentre(*button); }));
        // One page down in the left list, by a click into the bar's shaft above its arrow.
        auto list = ui.FindById(203);
        auto bar = list ? ui.FindById(222, list->hwnd) : std::nullopt;
        if (bar)
          pages.push_back(
              ActionMs(ui, [&] { ui.Mouse(bar->hwnd, bar->cx / 2, bar->cx + 6, "click1"); }));
      }
      for (uint32_t id : {203u, 204u})
        if (auto list = ui.FindById(id)) ui.Items(list->hwnd);
      peakKb = std::max(peakKb, StatusKb(program.under.Pid(), "VmHWM:"));
    }
    char what[96];
    std::snprintf(what, sizeof what, "start-up, each panel on its own %d entries", entries);
    Report(what, Median(starts), "ls -l of both", Median(ls), entries == 100000 ? 0.5 : 0.8);
    if (withMc) {
      double m = Median(mc);
      std::printf(
          "  against Midnight Commander showing the same panels: mc %.0f ms; mc / korvane "
          "%.2f (goal: at least 1.5)\n",
          m, Median(starts) > 0 ? m / Median(starts) : 0.0);
    }
    if (entries == 100000) {
      Report("ReRead of a panel of 100,000 entries", Median(rereads), "ls -l of it", Median(lsOne),
             0.5);
      std::printf("one page of scrolling in 100,000 rows: %.2f ms\n", Median(pages));
    }
    std::printf(
        "peak memory (VmHWM), both panels at %d entries, after items on each list: "
        "%.1f MB%s\n",
        entries, peakKb / 1024.0,
        entries == 100000 ? (peakKb / 1024.0 <= 120 ? " (goal: at most 120 MB, met)"
                                                    : " (goal: at most 120 MB, MISSED)")
                          : "");
    std::fflush(stdout);
  }

  if (std::getenv("BENCH_MILLION")) {
    // One panel on 1,000,000 entries, the other empty, against one panel on 100,000.
    std::filesystem::remove_all(right);
    std::filesystem::create_directories(right);
    std::vector<double> small, big, pauses;
    std::filesystem::remove_all(left);
    MakeEntries(left, 100000);
    for (int r = 0; r < rounds; ++r) {
      Program program;
      if (!StartOnce(program, work, 100000, 0)) return 1;
      small.push_back(program.startMs);
    }
    std::filesystem::remove_all(left);
    MakeEntries(left, 1000000);
    for (int r = 0; r < rounds; ++r) {
      Program program;
      if (!StartOnce(program, work, 1000000, 0)) return 1;
      big.push_back(program.startMs);
      auto& ui = program.under.Client();
      auto list = ui.FindById(203);
      auto bar = list ? ui.FindById(222, list->hwnd) : std::nullopt;
      double longest = 0;
      for (int i = 0; list && bar && i < 20; ++i) {
        longest = std::max(longest, ActionMs(ui, [&] {
                             ui.Mouse(bar->hwnd, bar->cx / 2, bar->cx + 6, "click1");
                           }));
        longest = std::max(longest, ActionMs(ui, [&] { ui.Click(list->hwnd, 40, 100 + i); }));
      }
      pauses.push_back(longest);
    }
    double s = Median(small), b = Median(big);
    std::printf(
        "start-up with one panel on 100,000 entries: %.0f ms; on 1,000,000: %.0f ms; "
        "%.1f times as long for ten times the entries\n",
        s, b, s > 0 ? b / s : 0.0);
    std::printf(
        "longest pause while scrolling and selecting in 1,000,000 rows: %.1f ms (goal: "
        "at most 100 ms, %s)\n",
        Median(pauses), Median(pauses) <= 100 ? "met" : "MISSED");
  }
  std::filesystem::remove_all(left);
  std::filesystem::remove_all(right);
  return 0;
}
