// Start-up of the whole program until it is idle, with both panels reading one directory of
// 10,000 and of 100,000 entries, against `ls -l` of that directory in the same run; one page of
// scrolling in the list of 100,000 rows; and the resident memory with both panels full.
//
//   bench_startup WORKDIR [ROUNDS]
//
// Each figure is the median of ROUNDS runs. The automation channel's "idle" answer needs 50 ms
// without any work, so that much is taken off every time measured through it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/ui/automation_client.h"

namespace {

using Clock = std::chrono::steady_clock;
using korvane::uitest::Json;
constexpr double kIdleQuietMs = 50.0;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void MakeEntries(const std::string& dir, int count) {
  std::filesystem::create_directories(dir);
  for (int i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/%s%06d.%s", dir.c_str(), i % 10 == 0 ? "d" : "f", i,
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

// `ls -l DIR > /dev/null`, timed from fork to exit.
double LsMs(const std::string& dir) {
  auto t0 = Clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::execlp("ls", "ls", "-l", dir.c_str(), (char*)nullptr);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return Ms(Clock::now() - t0);
}

long RssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

struct Run {
  double startMs = 0;
  long rssKb = 0;
  double pageMs = 0;
  bool ok = false;
};

// Starts the program with both panels on C:\big and measures it; with scroll set, also pages
// down the left list.
Run StartOnce(const std::string& work, int expectedRows, bool scroll) {
  Run run;
  korvane::uitest::ProgramUnderTest program;
  if (!program.Prepare()) return run;
  std::ofstream(program.HomeDir() + "/Korvex.ini")
      << "[Korvane]\nAR1=1\nAR1DIR=C:\\big\nAR2=1\nAR2DIR=C:\\big\nPOSX=0\nPOSY=14\nCX=1024\nCY="
         "754\n";
  korvane::uitest::LaunchOptions options;
  options.program = KORVANE_BINARY;
  // The program's home must lie on a drive, or its settings are not found.
  options.drives = "C=" + work + ";D=" + work + ";H=" + program.HomeDir();
  options.desktop = "1024x768";
  options.startTimeout = std::chrono::milliseconds(120000);
  auto t0 = Clock::now();
  if (!program.Start(options)) {
    std::fprintf(stderr, "start failed: %s\n", program.LastError().c_str());
    return run;
  }
  auto& ui = program.Client();
  if (!ui.WaitIdle(120000)) {
    std::fprintf(stderr, "never idle: %s\n", ui.LastError().c_str());
    return run;
  }
  run.startMs = Ms(Clock::now() - t0) - kIdleQuietMs;
  if (std::getenv("BENCH_VERBOSE")) std::fprintf(stderr, "idle after %.0f ms\n", run.startMs);
  run.rssKb = RssKb(program.Pid());
  // Both panels must really hold the directory.
  for (uint32_t id : {203u, 204u}) {
    auto list = ui.FindById(id);
    Json items = list ? ui.Items(list->hwnd) : Json();
    if (!items.contains("rows") || items["rows"].size() < static_cast<size_t>(expectedRows)) {
      std::fprintf(stderr, "list %u holds %zu rows, not %d\n", id,
                   items.contains("rows") ? items["rows"].size() : size_t(0), expectedRows);
      return run;
    }
  }
  run.ok = true;
  if (!scroll) return run;

  auto list = ui.FindById(203);
  if (!list) return run;
  auto bar = ui.FindById(222, list->hwnd);
  if (!bar) {
    std::fprintf(stderr, "no scroll bar in the list\n");
    return run;
  }
  // A click into the shaft just above the lower arrow pages down. The measured time is the
  // click's round trip until idle, less an idle round trip with nothing to do.
  std::vector<double> pages, idles;
  for (int i = 0; i < 10; ++i) {
    auto t1 = Clock::now();
    ui.Mouse(bar->hwnd, bar->cx / 2, bar->cx + 6, "click1");
    ui.WaitIdle(60000);
    pages.push_back(Ms(Clock::now() - t1));
    auto t2 = Clock::now();
    ui.WaitIdle(60000);
    idles.push_back(Ms(Clock::now() - t2));
  }
  run.pageMs = std::max(0.0, Median(pages) - Median(idles));
  Json items = ui.Items(list->hwnd);
  if (items.value("top", 0) == 0)
    std::fprintf(stderr, "the list did not scroll (bar %d x %d at %d,%d; rows_visible %d)\n",
                 bar->cx, bar->cy, bar->x, bar->y, items.value("rows_visible", 0));
  else
    std::fprintf(stderr, "after 10 pages the list shows row %d first (%d rows a page)\n",
                 items.value("top", 0), items.value("rows_visible", 0));
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s WORKDIR [ROUNDS]\n", argv[0]);
    return 2;
  }
  const std::string work = argv[1];
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  for (int entries : {10000, 100000}) {
    std::filesystem::remove_all(work + "/big");
    MakeEntries(work + "/big", entries);
    std::vector<double> starts, ls, pagesMs;
    long rss = 0;
    for (int r = 0; r < rounds; ++r) {
      ls.push_back(LsMs(work + "/big"));
      Run run = StartOnce(work, entries, entries == 100000);
      if (!run.ok) return 1;
      starts.push_back(run.startMs);
      rss = std::max(rss, run.rssKb);
      if (entries == 100000) pagesMs.push_back(run.pageMs);
    }
    const double start = Median(starts), peer = Median(ls);
    std::printf("startup, both panels at %d entries: %.0f ms; ls -l %.0f ms; ratio %.2f\n", entries,
                start, peer, peer > 0 ? start / peer : 0.0);
    std::printf("resident memory, both panels at %d entries: %.1f MB%s\n", entries, rss / 1024.0,
                entries == 100000 ? (rss / 1024.0 <= 200 ? " (goal: at most 200 MB, met)"
                                                         : " (goal: at most 200 MB, MISSED)")
                                  : "");
    if (entries == 100000) {
      const double page = Median(pagesMs);
      std::printf(
          "one page of scrolling in 100,000 rows: %.2f ms; ratio to ls -l of the directory %.4f\n",
          page, peer > 0 ? page / peer : 0.0);
    }
  }
  std::filesystem::remove_all(work + "/big");
  return 0;
}
