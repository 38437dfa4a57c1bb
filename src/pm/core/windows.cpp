// The window tree: handles, classes, creation and destruction, the family queries, window
// words and texts.
//
// Destruction order. WinDestroyWindow first sends WM_DESTROY to the window while all its
// children still exist (so a parent can still ask its children for their state, e.g. save a
// list's contents), then destroys each child the same way, top of the z-order first, and
// only then lets the window's own handle go stale. So every child's handle is stale before its
// parent's, and a window never hears WM_DESTROY after any of its ancestors has gone.
#include <algorithm>
#include <cstring>

#include "pm/core/core.h"
#include "pm/pmctl.h"

namespace korvane::pm::core {

// The function-local static is built once, on the first call, even when several threads arrive
// together. The two roots live inside the state and have no slot, so FindLocked answers for them
// by their fixed handles.
CoreState& Core() {
  // Never destroyed: threads that end after main() returns still find it.
  static CoreState* state = [] {
    CoreState* s = new CoreState;
    s->desktop.hwnd = HWND_DESKTOP;
    s->desktop.style = WS_VISIBLE;
    s->desktop.cx = s->screenCx;
    s->desktop.cy = s->screenCy;
    s->object.hwnd = HWND_OBJECT;
    s->slots.push_back(nullptr);  // slot 0 is never a window
    // generations runs parallel to slots: the two must grow together, since AllocateHandleLocked
    // indexes both with one slot number.
    s->generations.push_back(0);
    return s;
  }();
  return *state;
}

namespace {

// A handle holds the slot's generation in the upper 16 bits and the slot number in the lower 16.
// Slot 5 used for the first time gives 0x10005, and its next user gets 0x20005, so the old handle
// no longer matches in FindRealLocked. The window's own hwnd field is left to the caller to set.
HWND AllocateHandleLocked(Window* w) {
  CoreState& c = Core();
  uint32_t slot;
  // A freed slot is reused only when more than 1024 are waiting or the table is full, and then the
  // oldest goes first. This spaces out the reuse of a slot, so a stale handle takes long to become
  // valid again.
  if (c.freeSlots.size() > 1024 || (c.slots.size() >= 0xFFFF && !c.freeSlots.empty())) {
    slot = c.freeSlots.front();
    c.freeSlots.pop_front();
  } else if (c.slots.size() < 0xFFFF) {
    slot = (uint32_t)c.slots.size();
    c.slots.push_back(nullptr);
    c.generations.push_back(0);
  } else {
    return NULLHANDLE;  // 65,534 windows at once
  }
  // The cast wraps: after generation 0xFFFF comes 0, which the next line turns into 1.
  uint16_t gen = (uint16_t)(c.generations[slot] + 1);
  if (gen == 0) gen = 1;  // handles below 0x10000 are the special ones (HWND_DESKTOP ...)
  c.generations[slot] = gen;
  c.slots[slot] = w;
  return ((HWND)gen << 16) | slot;
}

// Does nothing for a handle that is not the slot's present one, so a second free cannot put a slot
// in the list twice. It reads the window through the slot, so it must run before the window is
// deleted. The generation stays as it is; the next allocation raises it.
void FreeHandleLocked(HWND hwnd) {
  CoreState& c = Core();
  uint32_t slot = hwnd & 0xFFFF;
  if (slot < c.slots.size() && c.slots[slot] && c.slots[slot]->hwnd == hwnd) {
    c.slots[slot] = nullptr;
    c.freeSlots.push_back(slot);
  }
}

// Compares names by content. The pointer may be kept, as WinCreateWindow does in w->cls, because
// the list owns each class through a unique_ptr and growing it does not move the class itself.
const WindowClass* FindClassLocked(PCSZ name) {
  if (!name) return nullptr;
  for (auto& cls : Core().classes)
    if (cls->name == name) return cls.get();
  return nullptr;
}

// Only cuts the link and frees nothing. Afterwards the window has no parent, so IsVisibleLocked
// and TopLevelLocked no longer count it as on the desktop.
void UnlinkLocked(Window* w) {
  if (!w->parent) return;
  auto& kids = w->parent->children;
  kids.erase(std::remove(kids.begin(), kids.end(), w), kids.end());
  w->parent = nullptr;
}

// The front of children is the top of the z-order. With children A, B, C and behind naming B the
// result is A, B, w, C; a handle that is no child of this parent puts w on top. The window must
// already be out of its former parent's list, which is not touched here.
void InsertLocked(Window* parent, Window* w, HWND behind) {
  auto& kids = parent->children;
  if (behind == HWND_BOTTOM) {
    kids.push_back(w);
  } else {
    auto it = kids.begin();
    if (behind != HWND_TOP && behind != NULLHANDLE) {
      auto at =
          std::find_if(kids.begin(), kids.end(), [&](Window* k) { return k->hwnd == behind; });
      if (at != kids.end()) it = at + 1;
    }
    kids.insert(it, w);
  }
  w->parent = parent;
}

// Walks everything below root, because an owner may be named by a window at any depth. Callers run
// it for both roots, so that no window in the tree keeps a handle that is about to go stale.
void ClearOwnerReferencesLocked(Window* root, HWND gone) {
  for (Window* c : root->children) {
    if (c->owner == gone) c->owner = NULLHANDLE;
    ClearOwnerReferencesLocked(c, gone);
  }
}

// Timers are kept on the queue and name their window by handle, so they have to be taken out here
// or they would outlive it.
void StopTimersLocked(Window* w) {
  if (!w->queue) return;
  auto& t = w->queue->timers;
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == w->hwnd; }),
          t.end());
}

// Frees a window that is already out of the tree's bookkeeping.
void FreeWindowLocked(Window* w) {
  // The calls before the delete still read the window's fields, such as its queue and handle, so
  // the delete has to come last.
  SetInvalidLocked(w, gfx::Region());
  StopTimersLocked(w);
  ReleaseSurfaceLocked(w);
  FreeHandleLocked(w->hwnd);
  delete w;
}

}  // namespace

namespace {

// The top-level window of w's owner, when it is another top-level window.
Window* OwnerTopLevelLocked(Window* w) {
  if (!IsTopLevel(w) || w->owner == NULLHANDLE) return nullptr;
  // The owner may be a child deep inside another window, hence the climb to its top-level window.
  // If the climb ends at w itself, the answer is null, or w would be asked to stand above itself.
  Window* owner = FindRealLocked(w->owner);
  Window* top = owner ? TopLevelLocked(owner) : nullptr;
  return top == w ? nullptr : top;
}

}  // namespace

// Reorders the desktop's children so that an owned window comes before, that is above, its owner's
// top-level window. The answer tells only whether w itself changed its place, not whether others
// did.
bool KeepOwnedAboveOwnersLocked(Window* w) {
  auto& kids = Core().desktop.children;
  // Gives kids.size() for a window that is not on the desktop. The index is therefore no proof of
  // presence, and the restacking below has to clamp it.
  auto indexOf = [&](Window* k) {
    return (size_t)(std::find(kids.begin(), kids.end(), k) - kids.begin());
  };
  size_t wasAt = indexOf(w);
  std::vector<Window*> moved;
  // Each pass moves one window found below its owner to just above it; a chain of owners
  // settles in as many passes as it is long. The bound stops a circle of owners.
  for (size_t pass = 0; pass <= kids.size() * kids.size(); ++pass) {
    bool changed = false;
    for (size_t i = 0; i < kids.size() && !changed; ++i) {
      Window* owner = OwnerTopLevelLocked(kids[i]);
      if (!owner) continue;
      size_t at = indexOf(owner);
      // A lower index is higher on the screen, so an owner at a higher index is already below its
      // window. With owner A and dialog D in the order A, D, D is at 1 and A at 0; D is moved to
      // 0, giving D, A.
      if (at >= i) continue;
      Window* k = kids[i];
      // Erasing at i leaves the owner's index valid, since at is smaller than i.
      kids.erase(kids.begin() + (long)i);
      kids.insert(kids.begin() + (long)at, k);
      if (std::find(moved.begin(), moved.end(), k) == moved.end()) moved.push_back(k);
      changed = true;
    }
    if (!changed) break;
  }
  // The native windows are stacked again from the lowest one that moved (or w) up, so that
  // they stand in the order of the tree; a frame the window manager is activating has been
  // raised by it already and is not asked again.
  if (!moved.empty()) {
    size_t lowest = indexOf(w);
    for (Window* k : moved) lowest = std::max(lowest, indexOf(k));
    // Counts down from the lowest affected window to index 0. Each Raise puts its window above
    // those raised before it, so the topmost must come last. The min keeps the start in range when
    // w is not among the children.
    for (size_t i = std::min(lowest, kids.size() - 1) + 1; i-- > 0;) {
      if (!kids[i]->native || kids[i]->hwnd == Core().nativelyActivating) continue;
      HWND h = kids[i]->hwnd;
      // Operations capture the handle by value, never the Window pointer: they run later, when the
      // window may have been freed.
      QueueBackendOpLocked([h](Backend* b) { b->Raise(h); });
    }
  }
  return indexOf(w) != wasAt;
}

// Use this where the desktop or the object root is a valid argument, such as a parent;
// FindRealLocked refuses both.
Window* FindLocked(HWND hwnd) {
  if (hwnd == HWND_DESKTOP) return &Core().desktop;
  if (hwnd == HWND_OBJECT) return &Core().object;
  return FindRealLocked(hwnd);
}

// The whole handle is compared, not just its slot, so a stale handle fails even when its slot has
// a new window. The pointer holds only while the lock is held: look it up again after anything
// that may release the lock, such as SendLocked.
Window* FindRealLocked(HWND hwnd) {
  if (hwnd < 0x10000) return nullptr;
  CoreState& c = Core();
  uint32_t slot = hwnd & 0xFFFF;
  if (slot >= c.slots.size()) return nullptr;
  Window* w = c.slots[slot];
  return w && w->hwnd == hwnd ? w : nullptr;
}

bool IsTopLevel(const Window* w) { return w && w->parent == &Core().desktop; }

// Null for the desktop itself, for windows below the object root and for a window already
// unlinked, so callers must check the answer.
Window* TopLevelLocked(Window* w) {
  while (w && w->parent && w->parent != &Core().desktop) w = w->parent;
  return w && w->parent == &Core().desktop ? w : nullptr;
}

// Judges by the root the climb ends at, so the object root itself counts, while an unlinked window
// does not.
bool IsObjectWindow(const Window* w) {
  while (w && w->parent) w = w->parent;
  return w == &Core().object;
}

bool IsVisibleLocked(const Window* w) {
  for (; w; w = w->parent) {
    if (w == &Core().desktop) return true;
    if (!(w->style & WS_VISIBLE)) return false;
  }
  return false;  // object windows and windows out of the tree are never visible
}

// One disabled ancestor is enough to disable a window. WinIsWindowEnabled differs: it looks at the
// window's own style bit alone.
bool IsEnabledLocked(const Window* w) {
  for (; w && w != &Core().desktop && w != &Core().object; w = w->parent)
    if (w->style & WS_DISABLED) return false;
  return w != nullptr;
}

// Adds up the positions on the way to the root, which adds nothing itself. A child at (10, 20) in
// a top-level window at (100, 50) gives (110, 70).
POINTL DesktopOriginLocked(const Window* w) {
  POINTL p{0, 0};
  for (; w && w->parent; w = w->parent) {
    p.x += w->x;
    p.y += w->y;
  }
  return p;
}

// Like DesktopOriginLocked but stops before adding the top-level window's own position, so the
// same child gives (10, 20), its place within the top-level window.
POINTL SurfaceOriginLocked(const Window* w) {
  POINTL p{0, 0};
  for (; w && w->parent && w->parent != &Core().desktop && w->parent != &Core().object;
       w = w->parent) {
    p.x += w->x;
    p.y += w->y;
  }
  return p;
}

// A window counts as its own descendant. WinSetParent relies on that to refuse a window as its own
// parent, and WinIsChild has to rule it out separately.
bool IsDescendantLocked(const Window* w, const Window* ancestor) {
  for (; w; w = w->parent)
    if (w == ancestor) return true;
  return false;
}

// Takes a window and everything below it out of the tree without a message; used when its
// thread has ended.
void RemoveWindowSilentlyLocked(Window* w) {
  while (!w->children.empty()) RemoveWindowSilentlyLocked(w->children.front());
  CoreState& c = Core();
  // Focus, capture and activation are held as handles and are cleared while w still exists to
  // compare with.
  if (c.focus == w->hwnd) c.focus = NULLHANDLE;
  if (c.capture == w->hwnd) c.capture = NULLHANDLE;
  if (c.active == w->hwnd) c.active = NULLHANDLE;
  ClearOwnerReferencesLocked(&c.desktop, w->hwnd);
  ClearOwnerReferencesLocked(&c.object, w->hwnd);
  UnlinkLocked(w);
  if (w->native) {
    HWND hwnd = w->hwnd;
    QueueBackendOpLocked([hwnd](Backend* b) { b->DestroyTopLevel(hwnd); });
  }
  FreeWindowLocked(w);
}

namespace {

void DestroyLocked(Lock& lk, HWND hwnd);

// Destroys a window on the thread it belongs to.
void DestroyOnOwnerLocked(Lock& lk, HWND hwnd) {
  // WM_DESTROY has to run on the window's own thread, so a window of another live thread is handed
  // over and this call waits. WinDestroyWindow takes the lock itself, which works because the
  // handed-over function runs with the lock released. With a dead queue the work is done here, and
  // SendLocked then delivers nothing.
  Window* w = FindRealLocked(hwnd);
  if (!w) return;
  if (w->queue && w->queue->thread != std::this_thread::get_id() && w->queue->alive) {
    RunOnThreadLocked(lk, w->queue, [hwnd] { WinDestroyWindow(hwnd); });
    return;
  }
  DestroyLocked(lk, hwnd);
}

void DestroyLocked(Lock& lk, HWND hwnd) {
  Window* w = FindRealLocked(hwnd);
  // The flag makes a second destroy a no-op, for instance when the procedure calls
  // WinDestroyWindow on itself during WM_DESTROY.
  if (!w || w->destroying) return;
  w->destroying = true;
  // Must be asked now: once unlinked, the window counts as invisible and the parent would not be
  // repainted.
  bool wasVisible = IsVisibleLocked(w);
  ForgetWindowLocked(lk, w);

  SendLocked(lk, hwnd, WM_DESTROY, nullptr, nullptr);

  // The lock was released while the procedure ran, so the old pointer may dangle and is fetched
  // again by handle. The same holds after the children are destroyed.
  w = FindRealLocked(hwnd);
  if (!w) return;
  // Handles are copied because each destroy changes w->children and may release the lock, which
  // would break a loop over the list itself.
  std::vector<HWND> kids;
  for (Window* c : w->children) kids.push_back(c->hwnd);
  for (HWND k : kids) DestroyOnOwnerLocked(lk, k);

  w = FindRealLocked(hwnd);
  if (!w) return;
  // A child still here is itself being destroyed further up the stack (its WM_DESTROY
  // destroyed us); it goes with us, and that caller finds its handle stale.
  while (!w->children.empty()) RemoveWindowSilentlyLocked(w->children.front());

  // Everything needed after the delete is copied out first.
  Window* parent = w->parent;
  LONG x = w->x, y = w->y, cx = w->cx, cy = w->cy;
  bool native = w->native;
  CoreState& c = Core();
  if (c.focus == hwnd) c.focus = NULLHANDLE;
  if (c.capture == hwnd) c.capture = NULLHANDLE;
  if (c.active == hwnd) c.active = NULLHANDLE;
  ClearOwnerReferencesLocked(&c.desktop, hwnd);
  ClearOwnerReferencesLocked(&c.object, hwnd);
  UnlinkLocked(w);
  FreeWindowLocked(w);
  if (native) QueueBackendOpLocked([hwnd](Backend* b) { b->DestroyTopLevel(hwnd); });
  if (parent && wasVisible && parent != &c.desktop && FindLocked(parent->hwnd) == parent) {
    // x and y are relative to the parent, so this is the uncovered area in the parent's
    // coordinates.
    RECTL r{x, y, x + cx, y + cy};
    InvalidateLocked(lk, parent, &r, true);
  }
}

}  // namespace

// Destroys every window of a queue whose thread is about to give it up.
void DestroyQueueWindows(Lock& lk, Queue* q) {
  for (Window* root : {&Core().desktop, &Core().object}) {
    // Searches from the root again after each victim, since procedures run with the lock released
    // and may change the tree. Windows of other queues are searched through, because a window of q
    // may sit below them.
    for (;;) {
      HWND victim = NULLHANDLE;
      std::function<void(Window*)> find = [&](Window* w) {
        for (Window* c : w->children) {
          if (victim) return;
          // A window already being destroyed further up the stack is not chosen again, but its
          // children are still looked at.
          if (c->queue == q && !c->destroying)
            victim = c->hwnd;
          else
            find(c);
        }
      };
      find(root);
      if (!victim) break;
      DestroyLocked(lk, victim);
      // If DestroyLocked left the victim in place, it is removed without a message, so the queue's
      // death leaves no window pointing to it.
      if (Window* w = FindRealLocked(victim)) RemoveWindowSilentlyLocked(w);
    }
  }
}

std::string ClassDisplayNameLocked(const Window* w) {
  if (!w || !w->cls) return "";
  return w->cls->wcName.empty() ? w->cls->name : w->cls->wcName;
}

}  // namespace korvane::pm::core

using namespace korvane::pm;
using namespace korvane::pm::core;

BOOL WinRegisterClass(HAB hab, PCSZ className, PFNWP proc, ULONG classStyle,
                      ULONG windowDataBytes) {
  if (!className || !*className || !proc) {
    SetError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock lk(Core().lock);
  for (auto& cls : Core().classes) {
    if (cls->name == className) {
      // Registering again replaces the procedure and styles, as the original system allows
      // for the program's own classes.
      cls->proc = proc;
      // The class is changed in place. Existing windows see the new style through w->cls, but keep
      // the procedure and the window words they were given at creation.
      cls->style = classStyle;
      cls->windowBytes = windowDataBytes;
      return TRUE;
    }
  }
  auto cls = std::make_unique<WindowClass>();
  cls->name = className;
  cls->proc = proc;
  cls->style = classStyle;
  cls->windowBytes = windowDataBytes;
  Core().classes.push_back(std::move(cls));
  return TRUE;
}

namespace korvane::pm {

void RegisterStandardClass(PCSZ wcName, PFNWP proc, ULONG classStyle, ULONG windowBytes) {
  struct Known {
    const char* id;
    const char* name;
  };
  static const Known known[] = {
      {"#1", "WC_FRAME"},     {"#2", "WC_COMBOBOX"},    {"#3", "WC_BUTTON"},
      {"#4", "WC_MENU"},      {"#5", "WC_STATIC"},      {"#6", "WC_ENTRYFIELD"},
      {"#7", "WC_LISTBOX"},   {"#8", "WC_SCROLLBAR"},   {"#9", "WC_TITLEBAR"},
      {"#10", "WC_MLE"},      {"#32", "WC_SPINBUTTON"}, {"#38", "WC_SLIDER"},
      {"#40", "WC_NOTEBOOK"},
  };
  if (!wcName) return;
  WinRegisterClass(0, wcName, proc, classStyle, windowBytes);
  // Taken only after WinRegisterClass has returned, because that call locks the same non-recursive
  // mutex. For "#3" the loop sets the display name WC_BUTTON; a class not in the table gets none,
  // and ClassDisplayNameLocked falls back to the registered name.
  Lock lk(Core().lock);
  for (auto& cls : Core().classes) {
    if (cls->name != wcName) continue;
    for (const Known& k : known)
      if (cls->name == k.id) cls->wcName = k.name;
  }
}

std::string WindowClassName(HWND hwnd) {
  Lock lk(Core().lock);
  return ClassDisplayNameLocked(FindRealLocked(hwnd));
}

std::string WindowClassId(HWND hwnd) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  return w && w->cls ? w->cls->name : "";
}

// Sends no message to the window: it only stores the text and, for a top-level window, queues the
// new native title. The lock is released before the queued operations run.
BOOL StoreWindowText(HWND hwnd, const std::string& text) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w) return FALSE;
  w->text = text;
  if (w->native) QueueBackendOpLocked([hwnd, text](Backend* b) { b->SetTitle(hwnd, text); });
  lk.unlock();
  RunBackendOps();
  return TRUE;
}

std::string StoredWindowText(HWND hwnd) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  return w ? w->text : "";
}

HWND TopLevelOf(HWND hwnd) {
  Lock lk(Core().lock);
  Window* t = TopLevelLocked(FindRealLocked(hwnd));
  return t ? t->hwnd : NULLHANDLE;
}

bool WindowDesktopOrigin(HWND hwnd, POINTL* origin) {
  Lock lk(Core().lock);
  Window* w = FindLocked(hwnd);
  if (!w || !origin) return false;
  *origin = DesktopOriginLocked(w);
  return true;
}

// The whole tree is copied under one hold of the lock, so the entries agree with each other. The
// two roots get no entry of their own; they appear only as parent handles.
std::vector<WindowInfo> SnapshotWindowTree() {
  Lock lk(Core().lock);
  std::vector<WindowInfo> out;
  CoreState& c = Core();
  // Parents before children, each window followed by everything below it.
  std::function<void(Window*)> depth = [&](Window* w) {
    for (Window* k : w->children) {
      WindowInfo i;
      i.hwnd = k->hwnd;
      i.parent = w->hwnd;
      i.owner = k->owner;
      i.className = ClassDisplayNameLocked(k);
      i.id = k->id;
      i.text = k->text;
      i.x = k->x;
      i.y = k->y;
      i.cx = k->cx;
      i.cy = k->cy;
      // x and y are relative to the parent, dx and dy to the desktop.
      POINTL d = DesktopOriginLocked(k);
      i.dx = d.x;
      i.dy = d.y;
      i.visible = IsVisibleLocked(k);
      i.enabled = IsEnabledLocked(k);
      i.focus = c.focus == k->hwnd;
      i.active = c.active == k->hwnd;
      // Stored before the descent, which is what puts each parent ahead of its children.
      out.push_back(std::move(i));
      depth(k);
    }
  };
  depth(&c.desktop);
  depth(&c.object);
  return out;
}

}  // namespace korvane::pm

BOOL WinSetMinimumTrackSize(HWND hwnd, LONG cx, LONG cy) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w || !IsTopLevel(w)) return FALSE;
  // Negative limits become 0. The values are copied to locals below, so that the queued operation
  // does not depend on w.
  w->minimumCx = std::max<LONG>(cx, 0);
  w->minimumCy = std::max<LONG>(cy, 0);
  LONG ncx = w->minimumCx, ncy = w->minimumCy;
  if (w->native) QueueBackendOpLocked([=](Backend* b) { b->SetMinimumSize(hwnd, ncx, ncy); });
  lk.unlock();
  RunBackendOps();
  return TRUE;
}

BOOL WinSetProgramIcon(LONG size, const BYTE* rgba) {
  if (size <= 0 || size > 1024 || !rgba) return FALSE;
  // The caller must supply size * size * 4 bytes, 4096 for a size of 32. They are copied because
  // the operation holds them beyond this statement; the inner block then releases the lock before
  // the operations run.
  std::vector<unsigned char> pixels(rgba, rgba + (size_t)size * (size_t)size * 4);
  {
    Lock lk(Core().lock);
    QueueBackendOpLocked([size, pixels](Backend* b) { b->SetIcon(size, pixels); });
  }
  RunBackendOps();
  return TRUE;
}

BOOL WinQueryMinimumTrackSize(HWND hwnd, PPOINTL size) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w || !size) return FALSE;
  size->x = w->minimumCx;
  size->y = w->minimumCy;
  return TRUE;
}

// The calling thread's queue becomes the window's queue, so its procedure runs on this thread. The
// window is in the tree, with a valid handle, before WM_CREATE, so the procedure can already use
// it and create children. NULLHANDLE comes back when there is no queue, the parent or class is
// unknown, the handles are used up, or the window refused creation or was destroyed during it.
HWND WinCreateWindow(HWND parent, PCSZ className, PCSZ text, ULONG style, LONG x, LONG y, LONG cx,
                     LONG cy, HWND owner, HWND insertBehind, ULONG id, PVOID ctlData,
                     PVOID presParams) {
  Queue* me = CurrentQueue();
  if (!me) {
    SetError(PMERR_NO_MSG_QUEUE);
    return NULLHANDLE;
  }
  Lock lk(Core().lock);
  Window* p = FindLocked(parent == NULLHANDLE ? HWND_DESKTOP : parent);
  const WindowClass* cls = FindClassLocked(className);
  if (!p || !cls) {
    SetError(p ? PMERR_INVALID_PARAMETER : PMERR_INVALID_HWND);
    return NULLHANDLE;
  }
  Window* w = new Window;
  HWND hwnd = AllocateHandleLocked(w);
  if (!hwnd) {
    delete w;
    return NULLHANDLE;
  }
  w->hwnd = hwnd;
  w->cls = cls;
  // Copied for each window, so that WinSubclassWindow can replace it for one window without
  // touching the class.
  w->proc = cls->proc;
  if (p == &Core().object) style &= ~WS_VISIBLE;  // object windows are never shown
  w->style = style;
  w->id = id;
  w->x = x;
  w->y = y;
  w->cx = std::max<LONG>(cx, 0);
  w->cy = std::max<LONG>(cy, 0);
  // An unknown owner is dropped without an error, and the window is created ownerless.
  w->owner = FindRealLocked(owner) ? owner : NULLHANDLE;
  w->queue = me;
  w->text = text ? text : "";
  w->words.assign(cls->windowBytes, 0);
  ParsePresParams(w, presParams);
  InsertLocked(p, w, insertBehind);
  if (IsTopLevel(w)) {
    w->surface = std::make_unique<gfx::Surface>(w->cx, w->cy, 0xCCCCCC);
    w->native = true;
    // Copies for the queued operation, which may run after w has changed or gone.
    LONG wx = w->x, wy = w->y, wcx = w->cx, wcy = w->cy;
    std::string title = w->text;
    bool visible = (style & WS_VISIBLE) != 0;
    // Frames are managed by the native window manager, an owned one as a dialog of its
    // owner's top-level window; menus and drop-down lists are popups it never sees.
    NativeRole role = NativeRole::Popup;
    HWND nativeOwner = NULLHANDLE;
    if (cls->name == "#1") {
      Window* ownerTop = TopLevelLocked(FindRealLocked(w->owner));
      role = ownerTop != nullptr && ownerTop != w ? NativeRole::Dialog : NativeRole::Main;
      if (role == NativeRole::Dialog) nativeOwner = ownerTop->hwnd;
    }
    QueueBackendOpLocked([=](Backend* b) {
      b->CreateTopLevel(hwnd, wx, wy, wcx, wcy, role, nativeOwner);
      // The title is set before the window is shown.
      if (!title.empty()) b->SetTitle(hwnd, title);
      if (visible) b->SetVisible(hwnd, true);
    });
  }

  CREATESTRUCT cs{};
  cs.pPresParams = presParams;
  cs.pCtlData = ctlData;
  cs.id = id;
  cs.hwndInsertBehind = insertBehind;
  cs.hwndOwner = w->owner;
  cs.cy = w->cy;
  cs.cx = w->cx;
  cs.y = y;
  cs.x = x;
  cs.flStyle = style;
  cs.pszText = text;
  cs.pszClass = className;
  cs.hwndParent = p->hwnd;
  // Any result other than null refuses the creation. The lock is released during the call, so w is
  // looked up again: the procedure may have destroyed the window.
  MRESULT refused = CallWindowProc(lk, hwnd, WM_CREATE, ctlData, &cs);
  w = FindRealLocked(hwnd);
  if (!w) {
    lk.unlock();
    RunBackendOps();
    return NULLHANDLE;
  }
  if (refused) {
    w->created = true;
    // A refused window still gets WM_DESTROY, and children it created in WM_CREATE are destroyed
    // with it.
    DestroyLocked(lk, hwnd);
    lk.unlock();
    RunBackendOps();
    return NULLHANDLE;
  }
  w->created = true;
  if (w->cx || w->cy) {
    // The first size is announced as a change from 0 by 0; a window of no size hears nothing.
    SendLocked(lk, hwnd, WM_SIZE, MPFROM2SHORT(0, 0), MPFROM2SHORT(cs.cx, cs.cy));
    w = FindRealLocked(hwnd);
  }
  if (w && IsVisibleLocked(w)) InvalidateLocked(lk, w, nullptr, true);
  lk.unlock();
  RunBackendOps();
  return FindRealLocked(hwnd) ? hwnd : NULLHANDLE;
}

BOOL WinDestroyWindow(HWND hwnd) {
  Lock lk(Core().lock);
  if (!FindRealLocked(hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  // TRUE is returned even if the window is already being destroyed, in which case nothing more
  // happens here.
  DestroyOnOwnerLocked(lk, hwnd);
  lk.unlock();
  RunBackendOps();
  return TRUE;
}

BOOL WinIsWindow(HAB hab, HWND hwnd) {
  Lock lk(Core().lock);
  return FindLocked(hwnd) != nullptr;
}

BOOL WinIsWindowVisible(HWND hwnd) {
  Lock lk(Core().lock);
  Window* w = FindLocked(hwnd);
  return w && IsVisibleLocked(w);
}

BOOL WinIsWindowShowing(HWND hwnd) { return WinIsWindowVisible(hwnd); }

BOOL WinIsWindowEnabled(HWND hwnd) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL WinIsChild(HWND hwnd, HWND parent) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  Window* p = FindLocked(parent);
  return w && p && w != p && IsDescendantLocked(w, p);
}

PFNWP WinSubclassWindow(HWND hwnd, PFNWP proc) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w || !proc) return nullptr;
  // The old procedure is returned so that the new one can pass messages on to it. CallWindowProc
  // reads w->proc at each call, so the change takes effect with the next message.
  PFNWP old = w->proc;
  w->proc = proc;
  return old;
}

BOOL WinQueryClassName(HWND hwnd, LONG cchMax, PCH buffer) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w || !buffer || cchMax <= 0) return 0;
  // Leaves room for the closing zero and returns the length copied without it. "#10" with cchMax 3
  // yields "#1" and the result 2.
  size_t n = std::min<size_t>(w->cls->name.size(), (size_t)cchMax - 1);
  memcpy(buffer, w->cls->name.data(), n);
  buffer[n] = 0;
  return (BOOL)n;
}

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
  Lock lk(Core().lock);
  Window* w = FindLocked(hwnd);
  if (!w) return NULLHANDLE;
  // Next means one step down the z-order. The index is signed so that a step above the first child
  // gives -1, which the range check turns into NULLHANDLE.
  auto sibling = [&](int delta) -> HWND {
    if (!w->parent) return NULLHANDLE;
    auto& kids = w->parent->children;
    auto it = std::find(kids.begin(), kids.end(), w);
    long i = (long)(it - kids.begin()) + delta;
    return i >= 0 && i < (long)kids.size() ? kids[i]->hwnd : NULLHANDLE;
  };
  switch (cmd) {
    case QW_NEXT: return sibling(1);
    case QW_PREV: return sibling(-1);
    case QW_TOP: return w->children.empty() ? NULLHANDLE : w->children.front()->hwnd;
    case QW_BOTTOM: return w->children.empty() ? NULLHANDLE : w->children.back()->hwnd;
    case QW_OWNER: return w->owner;
    case QW_PARENT: return w->parent ? w->parent->hwnd : NULLHANDLE;
    case QW_FRAMEOWNER: {
      // The owner of the window's frame: the window itself when it is top-level.
      Window* t = TopLevelLocked(w);
      return t ? t->owner : w->owner;
    }
    case QW_NEXTTOP:
    case QW_PREVTOP: {
      // Starts from the top-level window that contains w, so a child gets the neighbours of its
      // frame.
      Window* t = TopLevelLocked(w);
      if (!t) return NULLHANDLE;
      auto& kids = Core().desktop.children;
      auto it = std::find(kids.begin(), kids.end(), t);
      long i = (long)(it - kids.begin()) + (cmd == QW_NEXTTOP ? 1 : -1);
      return i >= 0 && i < (long)kids.size() ? kids[i]->hwnd : NULLHANDLE;
    }
  }
  return NULLHANDLE;
}

// Looks at direct children only; if several share the id, the topmost one is returned.
HWND WinWindowFromID(HWND parent, ULONG id) {
  Lock lk(Core().lock);
  Window* p = FindLocked(parent);
  if (!p) return NULLHANDLE;
  for (Window* c : p->children)
    if (c->id == id) return c->hwnd;
  return NULLHANDLE;
}

HWND WinWindowFromPoint(HWND parent, PPOINTL point, BOOL children) {
  if (!point) return NULLHANDLE;
  Lock lk(Core().lock);
  Window* p = FindLocked(parent);
  if (!p || p == &Core().object) return NULLHANDLE;
  LONG x = point->x, y = point->y;
  // A point outside a window finds nothing, while the desktop accepts any point.
  if (p != &Core().desktop && (x < 0 || y < 0 || x >= p->cx || y >= p->cy)) return NULLHANDLE;
  // Each round takes the topmost visible child under the point and moves the point into its
  // coordinates. From the desktop, (110, 70) hits a window at (100, 50) and becomes (10, 20),
  // which is then tried against that window's children. Without the children flag the first hit is
  // the answer.
  for (;;) {
    Window* hit = nullptr;
    for (Window* c : p->children) {
      if (!(c->style & WS_VISIBLE)) continue;
      if (x >= c->x && y >= c->y && x < c->x + c->cx && y < c->y + c->cy) {
        hit = c;
        break;
      }
    }
    if (!hit) return p == &Core().desktop ? HWND_DESKTOP : p->hwnd;
    x -= hit->x;
    y -= hit->y;
    p = hit;
    if (!children) return p->hwnd;
  }
}

BOOL WinMapWindowPoints(HWND from, HWND to, PPOINTL points, LONG count) {
  Lock lk(Core().lock);
  Window* a = FindLocked(from);
  Window* b = FindLocked(to);
  if (!a || !b || (count > 0 && !points)) return FALSE;
  POINTL oa = DesktopOriginLocked(a), ob = DesktopOriginLocked(b);
  for (LONG i = 0; i < count; ++i) {
    // Changed in place, by way of the desktop. From an origin of (110, 70) to one of (100, 50),
    // the point (1, 2) becomes (11, 22).
    points[i].x += oa.x - ob.x;
    points[i].y += oa.y - ob.y;
  }
  return TRUE;
}

BOOL WinSetParent(HWND hwnd, HWND parent, BOOL redraw) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  Window* p = FindLocked(parent);
  // Refuses w itself and anything below it as the new parent, which would close the tree into a
  // circle.
  if (!w || !p || IsDescendantLocked(p, w)) return FALSE;
  if (w->parent == p) return TRUE;
  // Moving a window between the desktop and a window would need a surface made or dropped;
  // the program never does that, so only moves below one kind of root are allowed.
  if (IsTopLevel(w) || p == &Core().desktop) {
    SetError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  // The old parent, visibility and rectangle are noted before the move, since they describe the
  // area to repaint where the window was.
  Window* old = w->parent;
  bool wasVisible = IsVisibleLocked(w);
  RECTL r{w->x, w->y, w->x + w->cx, w->y + w->cy};
  UnlinkLocked(w);
  // The window lands on top of its new siblings and keeps x and y, now measured from the new
  // parent.
  InsertLocked(p, w, HWND_TOP);
  if (p == &Core().object) w->style &= ~WS_VISIBLE;
  if (wasVisible && old != &Core().desktop) InvalidateLocked(lk, old, &r, true);
  if (!IsVisibleLocked(w))
    DropInvalidTreeLocked(w);
  else if (redraw)
    InvalidateLocked(lk, w, nullptr, true);
  return TRUE;
}

BOOL WinSetOwner(HWND hwnd, HWND owner) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w) return FALSE;
  if (owner != NULLHANDLE && !FindRealLocked(owner)) return FALSE;
  // Only the link is changed: nothing is restacked here, and circles of owners are not refused,
  // which is why KeepOwnedAboveOwnersLocked bounds its passes.
  w->owner = owner;
  return TRUE;
}

HWND WinQueryDesktopWindow(HAB hab, ULONG reserved) { return HWND_DESKTOP; }
HWND WinQueryObjectWindow(HWND desktop) { return HWND_OBJECT; }
