// Window words and window texts.
#include <algorithm>
#include <cstring>
#include <string>

#include "pm/core/core.h"

using namespace korvane::pm;
using namespace korvane::pm::core;

// Window words. Non-negative indices are byte offsets into the class's window data; a word
// that does not fit inside it is refused.
namespace {

// Reads and writes the numbers and pointers attached to a window, and its text. The query and set
// functions serve a few negative indices from fields of the Window record and hand other indices
// to two templates, which copy raw bytes into or out of the window's words buffer. Both paths look
// the window up and touch it under the core lock, and a handle that finds no window yields zero,
// null or FALSE. Texts take another road: they travel in a WNDPARAMS sent to the window as a
// message.
template <typename T>
bool ReadWord(HWND hwnd, LONG index, T* out) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  // The negative test has to come before the cast: -4 as a size_t plus a 4-byte T would wrap to 0
  // and pass. With 8 bytes of words and a 4-byte T, index 4 ends at 8 and fits, index 5 ends at 9
  // and is refused.
  if (!w || index < 0 || (size_t)index + sizeof(T) > w->words.size()) return false;
  memcpy(out, w->words.data() + index, sizeof(T));
  return true;
}

template <typename T>
bool WriteWord(HWND hwnd, LONG index, T value) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w || index < 0 || (size_t)index + sizeof(T) > w->words.size()) return false;
  // Copied as bytes, since index may be an offset that does not suit the alignment of T.
  memcpy(w->words.data() + index, &value, sizeof(T));
  return true;
}

}  // namespace

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
  if (index < 0) {
    Lock lk(Core().lock);
    Window* w = FindRealLocked(hwnd);
    if (!w) return 0;
    switch (index) {
      case QWS_ID: return w->id;
      case QWL_STYLE: return w->style;
      case QWL_HMQ: return w->queue ? w->queue->hmq : 0;
    }
    return 0;
  }
  ULONG v = 0;
  return ReadWord(hwnd, index, &v) ? v : 0;
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG value) {
  if (index < 0) {
    Lock lk(Core().lock);
    Window* w = FindRealLocked(hwnd);
    if (!w) return FALSE;
    // QWL_HMQ can be queried but not set: it matches no case here and gives FALSE.
    switch (index) {
      case QWS_ID: w->id = value; return TRUE;
      case QWL_STYLE: w->style = value; return TRUE;
    }
    return FALSE;
  }
  return WriteWord(hwnd, index, value);
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
  // QWS_ID is negative, which ReadWord refuses, so it goes through the ULONG query. The cast keeps
  // the low 16 bits: 0x12345 comes back as 0x2345.
  if (index == QWS_ID) return (USHORT)WinQueryWindowULong(hwnd, QWS_ID);
  USHORT v = 0;
  return ReadWord(hwnd, index, &v) ? v : 0;
}

BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT value) {
  if (index == QWS_ID) return WinSetWindowULong(hwnd, QWS_ID, value);
  return WriteWord(hwnd, index, value);
}

PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
  if (index == QWP_PFNWP) {
    Lock lk(Core().lock);
    Window* w = FindRealLocked(hwnd);
    return w ? (PVOID)w->proc : nullptr;
  }
  PVOID v = nullptr;
  return ReadWord(hwnd, index, &v) ? v : nullptr;
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID value) {
  if (index == QWP_PFNWP) return WinSubclassWindow(hwnd, (PFNWP)value) != nullptr;
  return WriteWord(hwnd, index, value);
}

// Texts go through the window's procedure (see internal.h): WinDefWindowProc keeps them.
BOOL WinSetWindowText(HWND hwnd, PCSZ text) {
  if (!WinIsWindow(0, hwnd) || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return FALSE;
  // Gives the message a writable buffer and turns a null text into an empty one. The pointer holds
  // only until the send returns.
  std::string copy = text ? text : "";
  WNDPARAMS wp{};
  wp.fsStatus = WPM_TEXT;
  wp.cchText = (ULONG)copy.size();
  wp.pszText = copy.data();
  return WinSendMsg(hwnd, WM_SETWINDOWPARAMS, &wp, nullptr) != nullptr;
}

LONG WinQueryWindowTextLength(HWND hwnd) {
  if (!WinIsWindow(0, hwnd) || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return 0;
  WNDPARAMS wp{};
  wp.fsStatus = WPM_CCHTEXT;
  if (!WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, &wp, nullptr)) return 0;
  return (LONG)wp.cchText;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBuffer, PCH buffer) {
  if (!buffer || cchBuffer <= 0) return 0;
  // Emptied before the other checks, so a failed query still leaves the caller a terminated
  // string.
  buffer[0] = 0;
  if (!WinIsWindow(0, hwnd) || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return 0;
  WNDPARAMS wp{};
  wp.fsStatus = WPM_TEXT;
  wp.cchText = (ULONG)cchBuffer;
  wp.pszText = buffer;
  if (!WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, &wp, nullptr)) return 0;
  // Caps the count that the window's procedure left in cchText, to keep room for the terminator: a
  // count of 25 with a buffer of 10 gives n = 9, and buffer[9] becomes zero.
  LONG n = std::min<LONG>((LONG)wp.cchText, cchBuffer - 1);
  buffer[n] = 0;
  return n;
}
