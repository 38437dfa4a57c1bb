/*
 * Records what windows and the backend are told, so that the core's tests can compare it with what
 * they expect. Windows of the recording class pass their messages through RecordingProc into one
 * locked log, which a test empties with Take and hands to SameSequence. A fake backend, installed
 * during static initialisation and so before a fixture calls WinInitialize, notes its calls in
 * BackendLog instead of showing anything. The fixture creates a queue for each test and clears the
 * message log at both ends, but it does not reset the backend's log, which carries over from test
 * to test.
 */
#include "coretest.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace coretest {

namespace {
// Guards g_log, which windows on several threads may append to; Add, Clear and Take all hold it.
std::mutex g_logLock;
std::vector<Received> g_log;
}  // namespace

void Log::Add(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  std::lock_guard<std::mutex> lk(g_logLock);
  g_log.push_back(Received{hwnd, msg, (uintptr_t)mp1, (uintptr_t)mp2});
}

void Log::Clear() {
  std::lock_guard<std::mutex> lk(g_logLock);
  g_log.clear();
}

std::vector<Received> Log::Take() {
  std::lock_guard<std::mutex> lk(g_logLock);
  std::vector<Received> out;
  // Swapping under the lock copies nothing and empties the log in the same step, so a message
  // arriving meanwhile lands in this result or the next one, never in both or neither.
  out.swap(g_log);
  return out;
}

std::string MessageName(ULONG msg) {
  switch (msg) {
// clang-format off
#define NAME(m) case m: return #m;
    // Each name becomes a case label, so listing a message twice, or two names with the same
    // number, does not compile. A message not listed falls through to its number in hex, padded to
    // four digits.
    NAME(WM_CREATE) NAME(WM_DESTROY) NAME(WM_ENABLE) NAME(WM_SHOW) NAME(WM_MOVE) NAME(WM_SIZE)
    NAME(WM_ADJUSTWINDOWPOS) NAME(WM_WINDOWPOSCHANGED) NAME(WM_SETWINDOWPARAMS) NAME(WM_QUERYWINDOWPARAMS)
    NAME(WM_HITTEST) NAME(WM_ACTIVATE) NAME(WM_SETFOCUS) NAME(WM_PAINT) NAME(WM_TIMER) NAME(WM_CLOSE)
    NAME(WM_QUIT) NAME(WM_MINMAXFRAME) NAME(WM_PRESPARAMCHANGED) NAME(WM_MOUSEMOVE) NAME(WM_BUTTON1DOWN)
    NAME(WM_BUTTON1UP) NAME(WM_BUTTON1DBLCLK) NAME(WM_BUTTON2DOWN) NAME(WM_BUTTON2UP) NAME(WM_BUTTON2DBLCLK)
    NAME(WM_CHAR) NAME(WM_CONTROLPOINTER) NAME(WM_SYSCOMMAND)
#undef NAME
    // clang-format on
  }
  char buf[32];
  snprintf(buf, sizeof buf, "0x%04X", (unsigned)msg);
  return buf;
}

::testing::AssertionResult SameSequence(const std::vector<Expect>& expected,
                                        const std::vector<Received>& all,
                                        const std::vector<ULONG>& only) {
  std::vector<Received> actual;
  // Filtering keeps the order of arrival, and an empty filter keeps everything.
  for (const Received& r : all)
    if (only.empty() || std::find(only.begin(), only.end(), r.msg) != only.end())
      actual.push_back(r);
  // Comparing the lengths first lets the loop index both lists with one counter; a mismatch in
  // length skips it.
  bool same = expected.size() == actual.size();
  for (size_t i = 0; same && i < expected.size(); ++i) {
    // Only the low 16 bits of mp1 count, and a negative expectation accepts any value. A received
    // 0x00050001 therefore matches an expected 1.
    same = expected[i].hwnd == actual[i].hwnd && expected[i].msg == actual[i].msg &&
           (expected[i].mp1 < 0 || (long)(actual[i].mp1 & 0xFFFF) == expected[i].mp1);
  }
  if (same) return ::testing::AssertionSuccess();
  std::ostringstream s;
  s << "\nexpected:\n";
  for (const Expect& e : expected)
    s << "  " << std::hex << e.hwnd << " " << MessageName(e.msg) << "\n";
  s << "actual:\n";
  for (const Received& r : actual)
    s << "  " << std::hex << r.hwnd << " " << MessageName(r.msg) << " mp1=" << r.mp1 << "\n";
  return ::testing::AssertionFailure() << s.str();
}

const char* const kRecording = "CoreTestRecording";

MRESULT RecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Recorded before the default processing, so messages sent from within WinDefWindowProc appear
  // after the one that caused them.
  Log::Add(hwnd, msg, mp1, mp2);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

namespace {

class FakeBackend : public korvane::pm::Backend {
 public:
  const char* Name() const override { return "fake"; }
  int32_t ScreenWidth() const override { return 1024; }
  int32_t ScreenHeight() const override { return 768; }
  void SetInputSink(korvane::pm::InputSink*) override {}
  void CreateTopLevel(uint32_t h, int32_t, int32_t, int32_t, int32_t) override {
    Note("create", h);
  }
  void DestroyTopLevel(uint32_t h) override { Note("destroy", h); }
  void SetGeometry(uint32_t h, int32_t, int32_t, int32_t, int32_t) override { Note("geometry", h); }
  void SetVisible(uint32_t h, bool v) override { Note(v ? "show" : "hide", h); }
  void SetTitle(uint32_t h, const std::string&) override { Note("title", h); }
  void Raise(uint32_t h) override { Note("raise", h); }
  void SetHitTester(HitTester t) override { BackendLog().hitTester = t; }
  void Present(uint32_t, const korvane::pm::gfx::Surface&, int32_t, int32_t, int32_t,
               int32_t) override {
    std::lock_guard<std::mutex> lk(BackendLog().m);
    BackendLog().presents++;
  }
  void SetCursor(int p) override {
    std::lock_guard<std::mutex> lk(BackendLog().m);
    BackendLog().cursor = p;
  }
  void Beep(unsigned, unsigned) override {}
  void SetClipboardText(const std::string&) override {}
  std::string ClipboardText() override { return ""; }

 private:
  // Builds entries such as "show 7" from the verb and the window's handle, the form in which tests
  // find them in the log.
  static void Note(const char* what, uint32_t h) {
    std::lock_guard<std::mutex> lk(BackendLog().m);
    BackendLog().calls.push_back(std::string(what) + " " + std::to_string(h));
  }
};

// The fake backend must be in place before the first WinInitialize of the program.
const bool g_installed = korvane::pm::InstallBackend(std::make_unique<FakeBackend>());

}  // namespace

FakeBackendLog& BackendLog() {
  // Constructed on first use, so it is ready even for a call made during static initialisation.
  static FakeBackendLog log;
  return log;
}

void CoreTest::SetUp() {
  ASSERT_TRUE(g_installed || korvane::pm::GetBackend());
  hab_ = WinInitialize(0);
  ASSERT_NE(hab_, 0u);
  hmq_ = WinCreateMsgQueue(hab_, 0);
  ASSERT_NE(hmq_, 0u);
  WinRegisterClass(hab_, kRecording, RecordingProc, 0, 8);
  Log::Clear();
}

void CoreTest::TearDown() {
  // The queue goes first because destroying its windows can still record messages; clearing
  // afterwards keeps them out of the next test.
  WinDestroyMsgQueue(hmq_);
  Log::Clear();
}

void CoreTest::Drain() {
  QMSG q;
  while (WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
    // WM_QUIT is swallowed without ending the loop, so messages waiting behind it are still
    // dispatched.
    if (q.msg == WM_QUIT) continue;
    WinDispatchMsg(hab_, &q);
  }
}

// A null class name selects the recording class. The window has no owner and sits at (10, 10).
HWND CoreTest::MakeTop(ULONG style, LONG cx, LONG cy, PCSZ cls) {
  return WinCreateWindow(HWND_DESKTOP, cls ? cls : kRecording, "top", style, 10, 10, cx, cy,
                         NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
}

HWND CoreTest::MakeChild(HWND parent, ULONG id, LONG x, LONG y, LONG cx, LONG cy, ULONG style,
                         PCSZ cls) {
  // The parent is passed as the owner as well.
  return WinCreateWindow(parent, cls ? cls : kRecording, "", style, x, y, cx, cy, parent, HWND_TOP,
                         id, nullptr, nullptr);
}

}  // namespace coretest
