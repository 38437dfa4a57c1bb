// Presentation parameters: stored per window, inherited through the parent chain up to the
// top-level window (a child of the desktop), which inherits nothing. The program sets fonts and
// colours on a frame or its client and expects every control in it to follow; a dialog or a
// message box, being top-level, keeps its own look whoever owns it.
//
// A change is announced with WM_PRESPARAMCHANGED (mp1 the id) to the window and to every
// window below it that inherits that id, i.e. that does not set the id itself.
#include <algorithm>
#include <cstring>

#include "pm/core/core.h"
#include "pm/gfx/gfx.h"

namespace korvane::pm::core {

namespace {

constexpr ULONG kMaxPresParamBytes = 64 * 1024;

bool IsIndexForm(ULONG id) {
  switch (id) {
    case PP_FOREGROUNDCOLORINDEX:
    case PP_BACKGROUNDCOLORINDEX:
    case PP_HILITEFOREGROUNDCOLORINDEX:
    case PP_HILITEBACKGROUNDCOLORINDEX:
    case PP_DISABLEDFOREGROUNDCOLORINDEX:
    case PP_DISABLEDBACKGROUNDCOLORINDEX:
    case PP_BORDERCOLORINDEX:
    case PP_ACTIVECOLORINDEX:
    case PP_INACTIVECOLORINDEX:
    case PP_ACTIVETEXTFGNDCOLORINDEX:
    case PP_ACTIVETEXTBGNDCOLORINDEX:
    case PP_INACTIVETEXTFGNDCOLORINDEX:
    case PP_INACTIVETEXTBGNDCOLORINDEX:
    case PP_MENUFOREGROUNDCOLORINDEX:
    case PP_MENUBACKGROUNDCOLORINDEX: return true;
  }
  return false;
}

bool HasOwn(const Window* w, ULONG id) {
  for (auto& pp : w->presParams)
    if (pp.first == id) return true;
  return false;
}

void StoreLocked(Window* w, ULONG id, const BYTE* bytes, ULONG cb) {
  std::vector<BYTE> value(bytes, bytes + cb);
  for (auto& pp : w->presParams) {
    if (pp.first == id) {
      pp.second = std::move(value);
      return;
    }
  }
  w->presParams.emplace_back(id, std::move(value));
}

// The window and those below it that inherit id, parents first.
void CollectInheritorsLocked(Window* w, ULONG id, std::vector<HWND>& out) {
  for (Window* k : w->children) {
    if (HasOwn(k, id)) continue;
    out.push_back(k->hwnd);
    CollectInheritorsLocked(k, id, out);
  }
}

void AnnounceLocked(Lock& lk, Window* w, ULONG id) {
  std::vector<HWND> targets{w->hwnd};
  CollectInheritorsLocked(w, id, targets);
  for (HWND h : targets)
    if (FindRealLocked(h)) SendLocked(lk, h, WM_PRESPARAMCHANGED, MPFROMLONG(id), nullptr);
}

}  // namespace

bool ParsePresParams(Window* w, const void* presParams) {
  if (!presParams) return true;
  const PRESPARAMS* pp = (const PRESPARAMS*)presParams;
  if (pp->cb > kMaxPresParamBytes) return false;
  const BYTE* p = (const BYTE*)&pp->aparam[0];
  ULONG off = 0;
  // Each record is id, cb and cb bytes; a record that runs past the list's end is dropped.
  while (off + 8 <= pp->cb) {
    ULONG id, cb;
    memcpy(&id, p + off, 4);
    memcpy(&cb, p + off + 4, 4);
    if (cb > pp->cb - off - 8) return false;
    StoreLocked(w, id, p + off + 8, cb);
    off += 8 + cb;
  }
  return true;
}

const std::vector<BYTE>* FindPresParamLocked(const Window* w, ULONG id, bool inherit,
                                             ULONG* foundId) {
  for (const Window* a = w; a && a != &Core().desktop && a != &Core().object; a = a->parent) {
    for (auto& pp : a->presParams) {
      if (pp.first == id) {
        if (foundId) *foundId = id;
        return &pp.second;
      }
    }
    if (!inherit || IsTopLevel(a)) break;
  }
  return nullptr;
}

}  // namespace korvane::pm::core

using namespace korvane::pm;
using namespace korvane::pm::core;

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cb, PVOID value) {
  if ((cb > 0 && !value) || cb > kMaxPresParamBytes || id == 0) {
    SetError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  StoreLocked(w, id, (const BYTE*)value, cb);
  AnnounceLocked(lk, w, id);
  return TRUE;
}

BOOL WinRemovePresParam(HWND hwnd, ULONG id) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w) return FALSE;
  auto it = std::find_if(w->presParams.begin(), w->presParams.end(),
                         [&](auto& pp) { return pp.first == id; });
  if (it == w->presParams.end()) return FALSE;
  w->presParams.erase(it);
  AnnounceLocked(lk, w, id);
  return TRUE;
}

ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG foundId, ULONG cb, PVOID value,
                        ULONG options) {
  if (foundId) *foundId = 0;
  if (!value || cb == 0 || (options & ~QPF_VALIDFLAGS)) return 0;
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w) return 0;
  bool inherit = !(options & QPF_NOINHERIT);
  for (const Window* a = w; a && a != &Core().desktop && a != &Core().object; a = a->parent) {
    for (ULONG id : {id1, id2}) {
      if (id == 0) continue;
      for (auto& pp : a->presParams) {
        if (pp.first != id) continue;
        if (foundId) *foundId = id;
        bool asRgb = (id == id1 && (options & QPF_ID1COLORINDEX)) ||
                     (id == id2 && (options & QPF_ID2COLORINDEX));
        if (asRgb && IsIndexForm(id) && pp.second.size() >= 4) {
          LONG index, rgb;
          memcpy(&index, pp.second.data(), 4);
          rgb = gfx::ResolveColour(index, false);
          if (rgb == CLR_ERROR || cb < 4) return 0;
          memcpy(value, &rgb, 4);
          return 4;
        }
        ULONG n = std::min<ULONG>(cb, (ULONG)pp.second.size());
        memcpy(value, pp.second.data(), n);
        return n;
      }
    }
    if (!inherit || IsTopLevel(a)) break;
  }
  return 0;
}
