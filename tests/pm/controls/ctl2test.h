// Shared pieces of the tests of frames, menus, the slider and the notebook: a fixture with a
// queue, a client class that records what it hears, input through the core's input path, and
// pixels.
#pragma once

#include <gtest/gtest.h>

#include "../../support/watchdog.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pm/core/internal.h"
#include "pm/gfx/gfx.h"
#include "pm/pm.h"

namespace ctl2test {
namespace gfx = korvane::pm::gfx;

using Watchdog = korvane::testing::Watchdog;

// A message a recording window heard.
struct Heard {
  HWND hwnd;
  ULONG msg;
  ULONG mp1;
  ULONG mp2;
  LONG swpFl = 0;  // WM_MINMAXFRAME: the SWP's flags
};
std::ostream& operator<<(std::ostream& out, const Heard& h);

// The class of recording windows: clients, owners. It keeps WM_COMMAND, WM_SYSCOMMAND,
// WM_CONTROL, WM_INITMENU, WM_MENUSELECT, WM_MENUEND, WM_MINMAXFRAME, WM_SIZE, WM_CLOSE,
// WM_DRAWITEM; WM_CLOSE goes on to the default (which posts WM_QUIT).
extern const char* kRecorder;
std::vector<Heard>& Log();

// What a recorder answers to WM_DRAWITEM for the ribbon strip (it fills it blue first), and
// the last OWNERITEM it saw for each part.
extern bool g_drawRibbon;
extern OWNERITEM g_lastItem[5];
// When set, a recorder that hears BKN_PAGESELECTEDPENDING vetoes the turn.
extern bool g_vetoTurn;
extern PAGESELECTNOTIFY g_lastSelect;

class PmTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Drain();
  // Messages heard since the last call (only these message numbers when given).
  std::vector<Heard> Take(std::vector<ULONG> only = {});

  void Click(HWND hwnd, LONG x, LONG y, int button = 1);
  void Down(HWND hwnd, LONG x, LONG y, int button = 1);
  void Up(HWND hwnd, LONG x, LONG y, int button = 1);
  void Move(HWND hwnd, LONG x, LONG y);
  void DoubleClick(HWND hwnd, LONG x, LONG y);
  void Key(unsigned vk, char32_t character = 0, unsigned modifiers = 0, unsigned scancode = 0);

  gfx::Surface Shot(HWND hwnd);
  // With KORVANE_TEST_SHOTS=DIR set, writes the window to DIR/name.png for a person to look at.
  void SaveShot(HWND hwnd, const std::string& name);
  void SaveDesktop(const std::string& name);
  SWP Pos(HWND hwnd);
  std::string Items(HWND hwnd);
  bool QuitQueued();

  HAB hab_ = 0;
  HMQ hmq_ = 0;
  Watchdog* watchdog_ = nullptr;
};

}  // namespace ctl2test
