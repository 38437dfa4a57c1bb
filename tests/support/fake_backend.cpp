/*
 * Takes the place of a display in tests by writing down what the window core asks of it. Window
 * calls become short texts such as "show 5" in the shared BackendLog(), while Present only counts
 * and SetCursor keeps the latest value. Input, sound and clipboard calls have no effect, so
 * ClipboardText answers "" even after a text was set. A static initialiser hands the single
 * instance to InstallBackend before main runs.
 */
#include "support/fake_backend.h"

#include <memory>

#include "pm/core/internal.h"

namespace korvane::testing {

namespace {

class FakeBackend : public korvane::pm::Backend {
 public:
  const char* Name() const override { return "fake"; }
  int32_t ScreenWidth() const override { return 1024; }
  int32_t ScreenHeight() const override { return 768; }
  void SetInputSink(korvane::pm::InputSink*) override {}
  void CreateTopLevel(uint32_t h, int32_t, int32_t, int32_t, int32_t, pm::NativeRole,
                      uint32_t) override {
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
  // Appends the action and the window handle in decimal, in call order. The lock lets calls from
  // different threads be noted.
  static void Note(const char* what, uint32_t h) {
    std::lock_guard<std::mutex> lk(BackendLog().m);
    BackendLog().calls.push_back(std::string(what) + " " + std::to_string(h));
  }
};

// The fake backend must be in place before the first WinInitialize of the program.
const bool g_installed = korvane::pm::InstallBackend(std::make_unique<FakeBackend>());

}  // namespace

// A local static is built on first use, so the log is ready even for calls made while other
// statics are still being initialised.
FakeBackendLog& BackendLog() {
  static FakeBackendLog log;
  return log;
}

}  // namespace korvane::testing
