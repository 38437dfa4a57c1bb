// Shared pieces of the tests of the static, button, entry-field, scroll-bar, list-box,
// combination-box and spin-button controls: a fixture with a queue and an owner window that
// records what the controls tell it, input through the core's input path, and pixels.
#pragma once

#include <gtest/gtest.h>

#include "../../support/watchdog.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pm/backend/backend.h"
#include "pm/core/internal.h"
#include "pm/gfx/gfx.h"
#include "pm/pm.h"

namespace ctl1test {
namespace gfx = korvane::pm::gfx;

using Watchdog = korvane::testing::Watchdog;

// A message the owner window received.
struct Heard {
  ULONG msg;
  USHORT lo1, hi1;  // the shorts of mp1
  USHORT lo2, hi2;  // the shorts of mp2
};
bool operator==(const Heard& a, const Heard& b);
std::ostream& operator<<(std::ostream& out, const Heard& h);

// Shorthands for what the owner hears.
Heard Control(USHORT id, USHORT code);  // WM_CONTROL, mp2 not compared
Heard Command(USHORT id, USHORT source = CMDSRC_PUSHBUTTON, int pointer = -1);
Heard Scroll(ULONG msg, USHORT id, USHORT pos, USHORT cmd);

// When set, the owner destroys this window as it hears the next WM_CONTROL.
extern HWND g_destroyOnControl;

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Dispatches everything that waits, painting included.
  void Drain();
  // A control owned by and inside the test's top-level window.
  HWND Make(PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, ULONG id = 100,
            PVOID ctlData = nullptr);

  // What the owner heard since the last call, restricted to the message numbers given (all of
  // WM_CONTROL, WM_COMMAND, WM_VSCROLL, WM_HSCROLL, WM_CHAR, WM_HELP when empty). WM_CONTROL
  // compares mp2 only when the expectation's lo2/hi2 are not 0xFFFF.
  std::vector<Heard> Heard_(std::vector<ULONG> only = {});
  ::testing::AssertionResult Sequence(const std::vector<Heard>& expected,
                                      std::vector<ULONG> only = {});

  // Input through the core's router, as a person would give it.
  void Click(HWND hwnd, LONG x, LONG y, int button = 1, unsigned modifiers = 0);
  void Down(HWND hwnd, LONG x, LONG y, int button = 1, unsigned modifiers = 0);
  void Up(HWND hwnd, LONG x, LONG y, int button = 1, unsigned modifiers = 0);
  void Move(HWND hwnd, LONG x, LONG y);
  void DoubleClick(HWND hwnd, LONG x, LONG y);
  // A key pressed and released (vk, character, modifiers) at the focus window.
  void Key(unsigned vk, char32_t character = 0, unsigned modifiers = 0, unsigned scancode = 0);
  void Type(const std::string& utf8);

  // The window as it is on the screen.
  korvane::pm::gfx::Surface Shot(HWND hwnd);
  LONG Pixel(HWND hwnd, LONG x, LONG y);

  std::string Text(HWND hwnd);
  std::string Items(HWND hwnd);  // the automation answer

  HAB hab_ = 0;
  HMQ hmq_ = 0;
  HWND top_ = 0;  // parent and owner of the controls
};

}  // namespace ctl1test
