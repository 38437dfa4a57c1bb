/*
 * Keeps a virtual screen in memory: a map of top-level windows by handle, and a separate list of
 * the handles with the top window first. Calls from the window system change this state and the
 * query methods copy it out, with one mutex held in both directions. Creating and destroying a
 * window update the map and the list together, so both hold the same handles. The screen size
 * comes from KORVANE_DESKTOP and is fixed at construction, so it is read without the lock.
 */
#include "pm/backend/headless/headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pm/pmdef.h"

namespace korvane::pm {

namespace {

constexpr int32_t kDefaultWidth = 1024;
constexpr int32_t kDefaultHeight = 768;
constexpr int32_t kLargestSide = 32768;

bool ParseSide(const char* begin, const char* end, int32_t* value) {
  // Five digits at most keep the result at 99999 or less, so the sum below cannot overflow; the
  // range check then cuts at 32768. Leading zeros count as digits: "00800" is 800, "000800" is
  // refused.
  if (begin == end || end - begin > 5) return false;
  int32_t result = 0;
  for (const char* p = begin; p != end; ++p) {
    if (*p < '0' || *p > '9') return false;
    result = result * 10 + (*p - '0');
  }
  if (result < 1 || result > kLargestSide) return false;
  *value = result;
  return true;
}

}  // namespace

bool ParseDesktopSize(const char* text, int32_t* width, int32_t* height) {
  if (text == nullptr) return false;
  // The split is at the first lower-case x. In "800x600x2" the second side becomes "600x2", which
  // is refused for its non-digit.
  const char* cross = std::strchr(text, 'x');
  if (cross == nullptr) return false;
  // Both sides go into locals first, so that a good width with a bad height does not change the
  // caller's width.
  int32_t w = 0, h = 0;
  if (!ParseSide(text, cross, &w) || !ParseSide(cross + 1, cross + std::strlen(cross), &h))
    return false;
  *width = w;
  *height = h;
  return true;
}

HeadlessBackend::HeadlessBackend(int32_t width, int32_t height)
    : width_(width), height_(height), cursor_(SPTR_ARROW) {}

std::unique_ptr<HeadlessBackend> HeadlessBackend::FromEnvironment() {
  int32_t width = kDefaultWidth, height = kDefaultHeight;
  const char* setting = std::getenv("KORVANE_DESKTOP");
  // An unset or empty setting takes the defaults silently. A malformed one is reported, and since
  // a failed parse leaves width and height alone, they still hold the defaults below.
  if (setting != nullptr && *setting != '\0' && !ParseDesktopSize(setting, &width, &height)) {
    std::fprintf(stderr,
                 "korvane: KORVANE_DESKTOP=%s is not WIDTHxHEIGHT (1 to %d each); using %dx%d\n",
                 setting, (int)kLargestSide, (int)kDefaultWidth, (int)kDefaultHeight);
  }
  return std::make_unique<HeadlessBackend>(width, height);
}

void HeadlessBackend::SetInputSink(InputSink* sink) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The sink is borrowed, not owned: this class never deletes it.
  sink_ = sink;
}

// A new native window starts hidden and on top, as native windows do.
void HeadlessBackend::CreateTopLevel(uint32_t hwnd, int32_t x, int32_t y, int32_t cx, int32_t cy,
                                     NativeRole, uint32_t) {
  std::lock_guard<std::mutex> lock(mutex_);
  TopLevel& window = windows_[hwnd];
  // A handle that is used again starts afresh, without the title, pixels or visibility of its
  // earlier window.
  window = TopLevel{};
  window.x = x;
  window.y = y;
  window.cx = std::max(cx, 0);
  window.cy = std::max(cy, 0);
  // Taking the handle out first keeps it in the list only once, which Raise and DestroyTopLevel
  // count on.
  order_.erase(std::remove(order_.begin(), order_.end(), hwnd), order_.end());
  order_.insert(order_.begin(), hwnd);
}

void HeadlessBackend::DestroyTopLevel(uint32_t hwnd) {
  std::lock_guard<std::mutex> lock(mutex_);
  windows_.erase(hwnd);
  order_.erase(std::remove(order_.begin(), order_.end(), hwnd), order_.end());
}

void HeadlessBackend::SetGeometry(uint32_t hwnd, int32_t x, int32_t y, int32_t cx, int32_t cy) {
  std::lock_guard<std::mutex> lock(mutex_);
  // find rather than operator[], so that a call for an unknown or destroyed handle changes nothing
  // instead of adding a window that the order list lacks.
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) return;
  it->second.x = x;
  it->second.y = y;
  it->second.cx = std::max(cx, 0);
  it->second.cy = std::max(cy, 0);
}

void HeadlessBackend::SetVisible(uint32_t hwnd, bool visible) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = windows_.find(hwnd);
  if (it != windows_.end()) it->second.visible = visible;
}

void HeadlessBackend::SetTitle(uint32_t hwnd, const std::string& title) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = windows_.find(hwnd);
  if (it != windows_.end()) it->second.title = title;
}

void HeadlessBackend::Raise(uint32_t hwnd) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find(order_.begin(), order_.end(), hwnd);
  if (it == order_.end()) return;
  // Moves one window to the front and keeps the others in their order: raising C in A, B, C gives
  // C, A, B.
  std::rotate(order_.begin(), it, it + 1);
}

void HeadlessBackend::SetHitTester(HitTester tester) {
  std::lock_guard<std::mutex> lock(mutex_);
  tester_ = tester;
}

// Keeps a copy the size of the surface. A surface of a new size starts a new copy (black
// until presented), as a native window's buffer would after a resize.
void HeadlessBackend::Present(uint32_t hwnd, const gfx::Surface& surface, int32_t x, int32_t y,
                              int32_t cx, int32_t cy) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) return;
  gfx::Surface& copy = it->second.pixels;
  // This comes before the clipping, so a surface of a new size resets the copy even when the
  // rectangle turns out empty.
  if (copy.width != surface.width || copy.height != surface.height) {
    copy.width = surface.width;
    copy.height = surface.height;
    copy.pixels.assign((size_t)std::max(surface.width, 0) * (size_t)std::max(surface.height, 0), 0);
  }
  // Clips the rectangle to the surface. On a surface 100 wide, x = -5 with cx = 20 copies columns
  // 0 to 14, and x = 90 with cx = 20 copies columns 90 to 99.
  int32_t left = std::max(x, 0), bottom = std::max(y, 0);
  int32_t right = std::min(x + cx, surface.width), top = std::min(y + cy, surface.height);
  if (left >= right || bottom >= top) return;
  // A surface with fewer pixels than its size promises is not copied, since memcpy would read past
  // their end.
  if (surface.pixels.size() < (size_t)surface.width * (size_t)surface.height) return;
  for (int32_t row = bottom; row < top; ++row) {
    std::memcpy(copy.Row(row) + left, surface.Row(row) + left,
                (size_t)(right - left) * sizeof(gfx::Rgb));
  }
}

void HeadlessBackend::SetCursor(int systemPointer) {
  std::lock_guard<std::mutex> lock(mutex_);
  cursor_ = systemPointer;
}

// Silent: there is nobody to hear it. Counted so that a test can see it was asked for.
void HeadlessBackend::Beep(unsigned frequency, unsigned durationMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++beeps_;
}

void HeadlessBackend::SetClipboardText(const std::string& utf8) {
  std::lock_guard<std::mutex> lock(mutex_);
  clipboard_ = utf8;
}

std::string HeadlessBackend::ClipboardText() {
  std::lock_guard<std::mutex> lock(mutex_);
  return clipboard_;
}

void HeadlessBackend::SetTextInput(const TextInputSpot& spot) {
  std::lock_guard<std::mutex> lock(mutex_);
  textInput_ = spot;
}

void HeadlessBackend::EndTextInput(uint32_t window) {
  std::lock_guard<std::mutex> lock(mutex_);
  // When the focus moves from A to B, B may set its spot before A's end arrives; the comparison
  // keeps B's spot then.
  if (textInput_.window == window) textInput_ = TextInputSpot{};
}

TextInputSpot HeadlessBackend::TextInput() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return textInput_;
}

bool HeadlessBackend::QueryTopLevel(uint32_t hwnd, TopLevel* out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) return false;
  // The whole record is copied, pixels included, so the caller can read it without the lock while
  // windows change. A null out only asks whether the window exists.
  if (out != nullptr) *out = it->second;
  return true;
}

std::vector<uint32_t> HeadlessBackend::ZOrder() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return order_;
}

int HeadlessBackend::Cursor() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cursor_;
}

unsigned HeadlessBackend::BeepCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return beeps_;
}

InputSink* HeadlessBackend::Sink() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The lock covers only reading the pointer. Calls on the sink run after it is released, so they
  // may come back into this backend without a deadlock.
  return sink_;
}

Backend::HitTester HeadlessBackend::Tester() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tester_;
}

}  // namespace korvane::pm
