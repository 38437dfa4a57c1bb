// The DirWindow tests' world: a headless window system, a top-level window standing for the
// main frame with a client inside it that owns the lists and records what they tell it, real
// mouse input through the window system's input path, and the lists' pixels as shown.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "panels/dirwindow.h"
#include "pm/automation.h"
#include "pm/core/internal.h"
#include "pm/gfx/gfx.h"
#include "pm/pm.h"

namespace dwtest {

// One notification the owner received, with its parameters decoded.
struct Note {
  ULONG msg;
  LONG a = 0, b = 0, c = 0, d = 0;
  bool operator==(const Note& o) const {
    return msg == o.msg && a == o.a && b == o.b && c == o.c && d == o.d;
  }
};

inline Note Select(LONG row, LONG dir, LONG selected, LONG id = 203) {
  return Note{DWN_SELECT, id, row, dir, selected};
}
inline Note Info(LONG update, LONG info, LONG free) {
  return Note{DWN_INFO, update, info, free, 0};
}
inline Note Activate() { return Note{DWN_ACTIVATE, 1, 0, 0, 0}; }
inline Note Open(LONG row, LONG id = 203) { return Note{DWN_OPEN, row, id, 0, 0}; }
inline Note Parent() { return Note{DWN_PARENT, 0, 0, 0, 0}; }
inline Note Measure() { return Note{WM_MEASUREITEM, 1, 0, 0, 0}; }

inline std::ostream& operator<<(std::ostream& out, const Note& n) {
  const char* name = n.msg == DWN_SELECT       ? "DWN_SELECT"
                     : n.msg == DWN_INFO       ? "DWN_INFO"
                     : n.msg == DWN_ACTIVATE   ? "DWN_ACTIVATE"
                     : n.msg == DWN_OPEN       ? "DWN_OPEN"
                     : n.msg == DWN_PARENT     ? "DWN_PARENT"
                     : n.msg == WM_MEASUREITEM ? "WM_MEASUREITEM"
                                               : "message";
  return out << name << "(" << n.a << "," << n.b << "," << n.c << "," << n.d << ")";
}

struct OwnerState {
  std::vector<Note> notes;
  HWND list = NULLHANDLE;  // DWN_ACTIVATE's mp1 is compared with this
  USHORT maxLen = 40;      // the answer to WM_MEASUREITEM
  int pointerAsks = 0;
};
inline OwnerState& Owner() {
  static OwnerState state;
  return state;
}

inline MRESULT OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  OwnerState& o = Owner();
  switch (msg) {
    case DWN_SELECT:
      o.notes.push_back(
          Note{msg, SHORT1FROMMP(mp1), ROWFROMIDMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)});
      return 0;
    case DWN_INFO:
      o.notes.push_back(Note{msg, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), SHORT1FROMMP(mp2), 0});
      return 0;
    case DWN_ACTIVATE:
      o.notes.push_back(Note{msg, HWNDFROMMP(mp1) == o.list ? 1 : 0, 0, 0, 0});
      return 0;
    case DWN_OPEN: o.notes.push_back(Note{msg, ROWFROMMP(mp1), SHORT1FROMMP(mp2), 0, 0}); return 0;
    case DWN_PARENT:
      o.notes.push_back(Note{msg, LONG(LONGFROMMP(mp1)), LONG(LONGFROMMP(mp2)), 0, 0});
      return 0;
    case WM_MEASUREITEM:
      o.notes.push_back(Note{msg, HWNDFROMMP(mp1) == o.list ? 1 : 0, 0, 0, 0});
      return MRFROM2SHORT(0, o.maxLen);
    case WM_CONTROLPOINTER: ++o.pointerAsks; return mp2;
    case WM_PAINT: {
      HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
      RECTL r;
      WinQueryWindowRect(hwnd, &r);
      WinFillRect(hps, &r, CLR_PALEGRAY);
      WinEndPaint(hps);
      return 0;
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

namespace gfx = korvane::pm::gfx;

constexpr gfx::Rgb kPaleGray = 0xCCCCCC, kDarkGray = 0x808080, kDarkPink = 0x800080;
constexpr gfx::Rgb kWhite = 0xFFFFFF, kBlack = 0x000000;

class DirWindowTest : public ::testing::Test {
 public:
  // A list of 300 x 155 pixels: 10 rows, the header from y 139 up.
  static constexpr LONG kWidth = 300, kHeight = 155;

 protected:
  void SetUp() override {
    alarm(60);  // a hung window call fails the run instead of stalling it
    setenv("KORVANE_BACKEND", "headless", 1);
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    ASSERT_TRUE(hmq_);
    ASSERT_EQ(RegisterDirWindowClass(hab_), 1);
    WinRegisterClass(hab_, "DirWinTestOwner", OwnerProc, CS_SIZEREDRAW, 0);
    frame_ = WinCreateWindow(HWND_DESKTOP, "DirWinTestOwner", "frame", WS_VISIBLE | WS_CLIPCHILDREN,
                             0, 0, 1020, 700, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    client_ = WinCreateWindow(frame_, "DirWinTestOwner", "client", WS_VISIBLE | WS_CLIPCHILDREN, 0,
                              0, 1020, 700, frame_, HWND_TOP, 2, nullptr, nullptr);
    ASSERT_TRUE(client_);
    list_ = MakeList(kWidth, kHeight);
    ASSERT_TRUE(list_);
    Owner() = OwnerState{};
    Owner().list = list_;
    Drain();
    Owner().notes.clear();
  }

  void TearDown() override {
    if (WinQueryCapture(HWND_DESKTOP)) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    WinDestroyWindow(frame_);
    Drain();
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
    alarm(0);
  }

  HWND MakeList(LONG cx, LONG cy, ULONG id = 203) {
    HWND list = WinCreateWindow(client_, "DirWindow", nullptr, WS_VISIBLE, 20, 20, cx, cy, client_,
                                HWND_TOP, id, nullptr, nullptr);
    const char font[] = "10.System VIO";
    WinSetPresParam(list, PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font));
    return list;
  }

  void Drain() {
    QMSG q;
    for (int i = 0; i < 100000 && WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_REMOVE); ++i)
      WinDispatchMsg(hab_, &q);
  }

  // Runs the queue (timers included) until done() holds or the time is up.
  bool RunUntil(const std::function<bool()>& done, int ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      QMSG q;
      if (WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_REMOVE))
        WinDispatchMsg(hab_, &q);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  void Insert(LONG index, const std::string& text, int dir = 0, HWND list = NULLHANDLE) {
    WinSendMsg(list ? list : list_, DWM_INSERTITEM, MPFROMROW(index, dir), MPFROMP(text.c_str()));
  }
  void Fill(int count, int dirs = 0, HWND list = NULLHANDLE) {
    for (int i = 0; i < count; ++i) Insert(i, "row " + std::to_string(i), i < dirs ? 1 : 0, list);
    Drain();
    Owner().notes.clear();
  }
  LONG Count() { return LONG(Rows().size()); }
  std::vector<int> Selected() {
    std::vector<int> out;
    for (LONG row = ROWFROMMR(WinSendMsg(list_, DWM_QUERYNEXTSELECTED, MPFROMROW(kNoRow), MPVOID));
         row >= 0;
         row = ROWFROMMR(WinSendMsg(list_, DWM_QUERYNEXTSELECTED, MPFROMROW(row), MPVOID)))
      out.push_back(int(row));
    return out;
  }
  // The automation channel's answer for a list.
  nlohmann::json Items(HWND list = NULLHANDLE) {
    return nlohmann::json::parse(
        korvane::pm::AnswerAutomationRequest("items " + std::to_string(list ? list : list_)));
  }
  std::vector<std::string> Rows(HWND list = NULLHANDLE) {
    std::vector<std::string> out;
    const nlohmann::json items = Items(list);
    for (const auto& row : items["rows"]) out.push_back(row["text"].get<std::string>());
    return out;
  }
  LONG Top() { return ROWFROMMR(WinSendMsg(list_, DWM_QUERYTOPINDEX, MPVOID, MPVOID)); }

  // Input as a person gives it, in the list's coordinates.
  void Mouse(LONG x, LONG y, int action, int button = 1, HWND hwnd = NULLHANDLE) {
    korvane::pm::InjectMouse(hwnd ? hwnd : list_, x, y, action, action == 0 ? 0 : button, 0);
    Drain();
  }
  void Down(LONG x, LONG y, int button = 1) { Mouse(x, y, 1, button); }
  void Up(LONG x, LONG y, int button = 1) { Mouse(x, y, 2, button); }
  void Move(LONG x, LONG y) { Mouse(x, y, 0); }
  void Click(LONG x, LONG y, int button = 1) {
    Down(x, y, button);
    Up(x, y, button);
  }
  // A click elsewhere, so that the next click on the list is not taken for a double-click.
  void ClickElsewhere() {
    Mouse(1000, 680, 1, 1, client_);
    Mouse(1000, 680, 2, 1, client_);
  }
  // The y of visible row k's middle, and an x on the rows.
  static LONG RowY(LONG k) { return kHeight - 27 - 12 * k; }

  ::testing::AssertionResult Heard(const std::vector<Note>& expected,
                                   std::vector<ULONG> only = {}) {
    Drain();
    std::vector<Note> actual;
    for (const Note& n : Owner().notes)
      if (only.empty() || std::find(only.begin(), only.end(), n.msg) != only.end())
        actual.push_back(n);
    Owner().notes.clear();
    if (actual == expected) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << "\nexpected:";
    for (const Note& n : expected) failure << "\n  " << n;
    failure << "\nactual:";
    for (const Note& n : actual) failure << "\n  " << n;
    return failure;
  }

  gfx::Surface Shot(HWND hwnd = NULLHANDLE) {
    Drain();
    gfx::Surface s;
    korvane::pm::ComposeWindow(hwnd ? hwnd : list_, s);
    return s;
  }

  // Whether what a list shows now, its pending paints done, is what a full repaint shows.
  ::testing::AssertionResult LooksRepainted(HWND hwnd = NULLHANDLE) {
    const gfx::Surface shown = Shot(hwnd);
    WinInvalidateRect(hwnd ? hwnd : list_, nullptr, TRUE);
    const gfx::Surface repainted = Shot(hwnd);
    if (shown.pixels == repainted.pixels) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "differs from a repaint " << FirstDifference(shown, repainted);
  }

 public:
  // The first pixel where two pictures differ, for failure messages.
  static std::string FirstDifference(const gfx::Surface& a, const gfx::Surface& b) {
    if (a.width != b.width || a.height != b.height) return "sizes differ";
    for (LONG y = 0; y < a.height; ++y)
      for (LONG x = 0; x < a.width; ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y))
          return "at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                 std::to_string(a.Pixel(x, y)) + " vs " + std::to_string(b.Pixel(x, y));
    return "none";
  }

  // Whether any pixel of the cell rectangle [x0, x1) x [y0, y1) has the colour.
  static bool HasColour(const gfx::Surface& s, LONG x0, LONG y0, LONG x1, LONG y1,
                        gfx::Rgb colour) {
    for (LONG y = y0; y < y1; ++y)
      for (LONG x = x0; x < x1; ++x)
        if (s.Pixel(x, y) == colour) return true;
    return false;
  }

 protected:
  HAB hab_ = 0;
  HMQ hmq_ = 0;
  HWND frame_ = 0, client_ = 0, list_ = 0;
};

}  // namespace dwtest
