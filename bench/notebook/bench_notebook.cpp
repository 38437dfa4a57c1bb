// The settings notebook through the automation channel: opening it from the menu (goal: under
// 100 ms) and turning to each of its pages by its tab (goal: under 16 ms), against opening the
// About box from the menu, the peer, measured alternately in the same run.
//
//   bench_notebook [ROUNDS]
//
// A figure is the time from the request to the program's being idle again, less the time of an
// idle request when there is nothing to do (the channel's "idle" answer waits for 50 ms without
// work); each is the median of ROUNDS rounds, in both layouts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/bench_common.h"
#include "tests/ui/automation_client.h"

namespace {

using Clock = std::chrono::steady_clock;
using korvane::bench::Median;
using korvane::uitest::AutomationClient;
using korvane::uitest::Json;
using korvane::uitest::WindowEntry;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The centre of a menu item by its text, in the menu's coordinates.
bool ItemCentre(AutomationClient& ui, uint32_t menu, const std::string& text, int& x, int& y) {
  Json items = ui.Items(menu);
  if (!items.contains("items")) return false;
  for (const Json& item : items["items"])
    if (item.value("text", "") == text) {
      x = item.value("x", 0) + item.value("cx", 0) / 2;
      y = item.value("y", 0) + item.value("cy", 0) / 2;
      return true;
    }
  return false;
}

class Bench {
 public:
  explicit Bench(AutomationClient& ui) : ui_(ui) {}

  // A click until idle, less an idle round trip with nothing to do.
  double TimedClick(uint32_t hwnd, int x, int y) {
    auto t0 = Clock::now();
    ui_.Mouse(hwnd, x, y, "click1");
    ui_.WaitIdle(20000);
    const double work = Ms(Clock::now() - t0);
    auto t1 = Clock::now();
    ui_.WaitIdle(20000);
    return std::max(0.0, work - Ms(Clock::now() - t1));
  }

  // Opens the menu bar item, then times the click on the command.
  double MenuCommand(const std::string& bar, const std::string& item) {
    auto frameMenu = ui_.Find([](const WindowEntry& w) {
      return w.id == 0x8005 && w.className == "WC_MENU" && w.visible;
    });
    int x = 0, y = 0;
    if (!frameMenu || !ItemCentre(ui_, frameMenu->hwnd, bar, x, y)) return -1;
    ui_.Mouse(frameMenu->hwnd, x, y, "click1");
    ui_.WaitIdle();
    auto popup = ui_.Find([&](const WindowEntry& w) {
      int ix, iy;
      return w.className == "WC_MENU" && w.visible && w.hwnd != frameMenu->hwnd &&
             ItemCentre(ui_, w.hwnd, item, ix, iy);
    });
    if (!popup || !ItemCentre(ui_, popup->hwnd, item, x, y)) return -1;
    return TimedClick(popup->hwnd, x, y);
  }

  bool Close(uint32_t id) {
    ui_.Key("Esc");
    ui_.WaitIdle();
    return !ui_.Find([&](const WindowEntry& w) { return w.id == id && w.parent == 1; });
  }

  // Each page's tab clicked in turn; the times of all turns.
  std::vector<double> TurnPages() {
    std::vector<double> turns;
    auto book = ui_.Find([](const WindowEntry& w) { return w.className == "WC_NOTEBOOK"; });
    if (!book) return turns;
    Json items = ui_.Items(book->hwnd);
    for (int page : {2, 3, 4, 5, 6, 1})
      for (const Json& tab : items["tabRects"])
        if (tab.value("page", 0) == page)
          turns.push_back(TimedClick(book->hwnd, tab.value("x", 0) + tab.value("cx", 0) / 2,
                                     tab.value("y", 0) + tab.value("cy", 0) / 2));
    return turns;
  }

 private:
  AutomationClient& ui_;
};

int RunLayout(const std::string& desktop, int rounds) {
  korvane::uitest::ProgramUnderTest program;
  if (!program.Prepare()) return 1;
  std::ofstream(program.HomeDir() + "/Korvex.ini")
      << "[Korvane]\nPOSX=0\nPOSY=0\nCX=" + desktop.substr(0, desktop.find('x')) + "\nCY=560\n";
  korvane::uitest::LaunchOptions options;
  options.program = KORVANE_BINARY;
  options.drives =
      "C=" + program.ScratchDir() + "/c;D=" + program.ScratchDir() + "/d;H=" + program.HomeDir();
  options.desktop = desktop;
  if (!program.Start(options)) {
    std::fprintf(stderr, "start failed: %s\n", program.LastError().c_str());
    return 1;
  }
  auto& ui = program.Client();
  ui.WaitIdle(20000);
  Bench bench(ui);
  std::vector<double> opens, abouts, turns;
  for (int r = 0; r < rounds; ++r) {
    // Peer and notebook alternate within each round.
    const double about = bench.MenuCommand("~Help", "~About");
    if (about < 0 || !bench.Close(1001)) return std::fprintf(stderr, "no About box\n"), 1;
    const double open = bench.MenuCommand("~Korvane", "~Configure");
    if (open < 0) return std::fprintf(stderr, "no notebook\n"), 1;
    for (double t : bench.TurnPages()) turns.push_back(t);
    if (!bench.Close(2000)) return std::fprintf(stderr, "the notebook stayed open\n"), 1;
    abouts.push_back(about);
    opens.push_back(open);
  }
  const double open = Median(opens), about = Median(abouts), turn = Median(turns);
  const double slowestTurn = *std::max_element(turns.begin(), turns.end());
  std::printf(
      "%s: notebook opens in %.1f ms (goal under 100 ms, %s); About box %.1f ms; ratio %.2f\n",
      desktop.c_str(), open, open < 100 ? "met" : "MISSED", about, about > 0 ? open / about : 0.0);
  std::printf(
      "%s: a page turns in %.1f ms (goal under 16 ms, %s; slowest of %zu turns %.1f ms); "
      "ratio to the About box %.2f\n",
      desktop.c_str(), turn, turn < 16 ? "met" : "MISSED", turns.size(), slowestTurn,
      about > 0 ? turn / about : 0.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 15;
  std::printf("settings notebook, median of %d rounds, About box alternating\n", rounds);
  for (const char* desktop : {"800x600", "1024x768"})
    if (int failed = RunLayout(desktop, rounds)) return failed;
  return 0;
}
