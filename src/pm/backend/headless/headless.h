// The headless backend: a virtual screen in memory. It keeps what a display would show (the
// geometry, visibility, order and last presented pixels of each top-level window, the pointer
// shape, a clipboard) so that tests and screenshots can look at it, and it produces no input of
// its own: input comes from the automation channel through the window system's input sink.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pm/backend/backend.h"
#include "pm/gfx/gfx.h"

namespace korvane::pm {

// Reads "WIDTHxHEIGHT" (each 1 to 32768, decimal, nothing around it). False leaves the
// outputs alone.
bool ParseDesktopSize(const char* text, int32_t* width, int32_t* height);

class HeadlessBackend : public Backend {
 public:
  // What the virtual screen knows of one top-level window.
  struct TopLevel {
    int32_t x = 0, y = 0, cx = 0, cy = 0;  // desktop pixels, lower-left corner
    bool visible = false;
    std::string title;
    gfx::Surface pixels;  // the last presented pixels, the surface's size
  };

  HeadlessBackend(int32_t width, int32_t height);
  // The size from KORVANE_DESKTOP, else 1024 x 768; a malformed setting is reported on stderr.
  static std::unique_ptr<HeadlessBackend> FromEnvironment();

  const char* Name() const override { return "headless"; }
  int32_t ScreenWidth() const override { return width_; }
  int32_t ScreenHeight() const override { return height_; }
  void SetInputSink(InputSink* sink) override;

  void CreateTopLevel(uint32_t hwnd, int32_t x, int32_t y, int32_t cx, int32_t cy, NativeRole role,
                      uint32_t owner) override;
  void DestroyTopLevel(uint32_t hwnd) override;
  void SetGeometry(uint32_t hwnd, int32_t x, int32_t y, int32_t cx, int32_t cy) override;
  void SetVisible(uint32_t hwnd, bool visible) override;
  void SetTitle(uint32_t hwnd, const std::string& title) override;
  void Raise(uint32_t hwnd) override;
  void SetHitTester(HitTester tester) override;

  void Present(uint32_t hwnd, const gfx::Surface& surface, int32_t x, int32_t y, int32_t cx,
               int32_t cy) override;
  void SetCursor(int systemPointer) override;
  void Beep(unsigned frequency, unsigned durationMs) override;
  void SetClipboardText(const std::string& utf8) override;
  std::string ClipboardText() override;
  void SetTextInput(const TextInputSpot& spot) override;
  void EndTextInput(uint32_t window) override;

  // Looking at the virtual screen. Each answers a copy taken under the lock.
  bool QueryTopLevel(uint32_t hwnd, TopLevel* out) const;
  std::vector<uint32_t> ZOrder() const;  // top first, hidden windows included
  int Cursor() const;                    // the last SPTR_* set, SPTR_ARROW at first
  unsigned BeepCount() const;
  InputSink* Sink() const;
  HitTester Tester() const;
  // Where text is typed: window 0 while no window takes text.
  TextInputSpot TextInput() const;

 private:
  const int32_t width_;
  const int32_t height_;
  mutable std::mutex mutex_;
  std::map<uint32_t, TopLevel> windows_;
  std::vector<uint32_t> order_;  // top first
  InputSink* sink_ = nullptr;
  HitTester tester_ = nullptr;
  int cursor_;
  unsigned beeps_ = 0;
  std::string clipboard_;
  TextInputSpot textInput_;
};

}  // namespace korvane::pm
