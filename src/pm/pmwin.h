// Windows, classes, queues and messages, focus, capture, pointers, painting requests and timers.
//
// Threads: a thread calls WinInitialize and WinCreateMsgQueue before it creates windows. A window
// belongs to the thread that created it and its procedure only ever runs there. WinSendMsg to a
// window of another thread waits for the answer and, while it waits, serves messages sent to the
// waiting thread's own windows, so two threads sending to each other never deadlock.
// Any call on a handle that is no longer a window fails quietly with 0 / FALSE / NULLHANDLE.
#pragma once

#include "pm/pmdef.h"

// Anchor blocks and queues.
HAB WinInitialize(ULONG options);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG queueSize);  // 0 = default size
BOOL WinDestroyMsgQueue(HMQ hmq);
HAB WinQueryAnchorBlock(HWND hwnd);
ULONG WinGetLastError(HAB hab);
ULONG WinGetCurrentTime(HAB hab);

// Classes and windows.
BOOL WinRegisterClass(HAB hab, PCSZ className, PFNWP proc, ULONG classStyle, ULONG windowDataBytes);
HWND WinCreateWindow(HWND parent, PCSZ className, PCSZ text, ULONG style, LONG x, LONG y, LONG cx,
                     LONG cy, HWND owner, HWND insertBehind, ULONG id, PVOID ctlData,
                     PVOID presParams);
BOOL WinDestroyWindow(HWND hwnd);
BOOL WinIsWindow(HAB hab, HWND hwnd);
BOOL WinIsWindowVisible(HWND hwnd);  // it and all its parents are shown
BOOL WinIsWindowShowing(HWND hwnd);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinIsChild(HWND hwnd, HWND parent);
PFNWP WinSubclassWindow(HWND hwnd, PFNWP proc);              // answers the procedure it replaced
BOOL WinQueryClassName(HWND hwnd, LONG cchMax, PCH buffer);  // answers the length

BOOL WinSetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
// The smallest size the user may give a top-level window, by its sizing border or through the
// native window manager (0 x 0: no limit beyond the frame's own). This window system's own
// calls; the program's positioning calls are not limited by it.
BOOL WinSetMinimumTrackSize(HWND hwnd, LONG cx, LONG cy);
BOOL WinQueryMinimumTrackSize(HWND hwnd, PPOINTL size);
// The picture the native desktop shows for the program's windows (its task bar, window list and
// title bars): size x size pixels, rows from the top, four bytes R, G, B, A each. This window
// system's own call; frames made before and after it show it alike.
BOOL WinSetProgramIcon(LONG size, const BYTE* rgba);
BOOL WinQueryWindowPos(HWND hwnd, PSWP swp);
BOOL WinQueryWindowRect(HWND hwnd, PRECTL rect);  // (0, 0, cx, cy)
BOOL WinShowWindow(HWND hwnd, BOOL show);
BOOL WinEnableWindow(HWND hwnd,
                     BOOL enable);  // disabled: no mouse or key input for it and its children
BOOL WinEnableWindowUpdate(HWND hwnd, BOOL enable);
BOOL WinMapWindowPoints(HWND from, HWND to, PPOINTL points, LONG count);
HWND WinWindowFromPoint(HWND parent, PPOINTL point, BOOL children);
HWND WinWindowFromID(HWND parent, ULONG id);
HWND WinQueryWindow(HWND hwnd, LONG cmd);  // QW_*
BOOL WinSetParent(HWND hwnd, HWND parent, BOOL redraw);
BOOL WinSetOwner(HWND hwnd, HWND owner);
HWND WinQueryDesktopWindow(HAB hab, ULONG reserved);
HWND WinQueryObjectWindow(HWND desktop);

BOOL WinSetWindowText(HWND hwnd, PCSZ text);
LONG WinQueryWindowText(HWND hwnd, LONG cchBuffer, PCH buffer);  // answers the length copied
LONG WinQueryWindowTextLength(HWND hwnd);

// Presentation parameters (PP_*). Set: the value's bytes are copied; the window and those of
// its children that inherit the value hear WM_PRESPARAMCHANGED. Query: answers the number of
// bytes copied into value (at most cb) and which id was found; 0 when neither is set. id2 may
// be 0; when both are found on the same window id1 wins, otherwise the nearer one.
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cb, PVOID value);
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG foundId, ULONG cb, PVOID value,
                        ULONG options);
BOOL WinRemovePresParam(HWND hwnd, ULONG id);

ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG value);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT value);
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID value);

// Focus, activation, capture and pointers; the first argument is HWND_DESKTOP.
HWND WinQueryFocus(HWND desktop);
BOOL WinSetFocus(HWND desktop, HWND hwnd);
HWND WinQueryActiveWindow(HWND desktop);
BOOL WinSetActiveWindow(HWND desktop, HWND hwnd);
BOOL WinSetCapture(HWND desktop, HWND hwnd);  // NULLHANDLE releases
HWND WinQueryCapture(HWND desktop);
HPOINTER WinQuerySysPointer(HWND desktop, LONG id, BOOL copy);  // SPTR_*
BOOL WinSetPointer(HWND desktop, HPOINTER pointer);
HPOINTER WinQueryPointer(HWND desktop);
BOOL WinQueryPointerPos(HWND desktop, PPOINTL point);
LONG WinQuerySysValue(HWND desktop, LONG index);  // SV_*
BOOL WinAlarm(HWND desktop, ULONG style);

// Messages.
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
// FALSE when the message is WM_QUIT. Serves sent messages first (whatever the filters say),
// then posted ones matching the window and range filters, then WM_PAINT for invalid windows,
// then WM_TIMER. The window filter takes messages for that window and its descendants
// (NULLHANDLE: all); the range first..last takes those numbers (0, 0: all; first > last: all
// but those between). What the filters leave stays queued in its order.
BOOL WinGetMsg(HAB hab, PQMSG qmsg, HWND filter, ULONG first, ULONG last);
BOOL WinPeekMsg(HAB hab, PQMSG qmsg, HWND filter, ULONG first, ULONG last, ULONG fl);
MRESULT WinDispatchMsg(HAB hab, PQMSG qmsg);
BOOL WinInSendMsg(HAB hab);
BOOL WinWaitMsg(HAB hab, ULONG first, ULONG last);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinBroadcastMsg(HWND parent, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG flags);
#define BMSG_POST 0x0000
#define BMSG_SEND 0x0001
#define BMSG_DESCENDANTS 0x0004

// Timers: WM_TIMER with mp1 = id every interval milliseconds, lowest priority in the queue.
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG id, ULONG intervalMs);
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG id);

// Invalidation. WM_PAINT is made for an invalid window when nothing else waits in its queue.
BOOL WinInvalidateRect(HWND hwnd, PRECTL rect, BOOL includeChildren);  // NULL = whole window
BOOL WinValidateRect(HWND hwnd, PRECTL rect, BOOL includeChildren);
BOOL WinUpdateWindow(HWND hwnd);  // paints it and its children now if they are invalid
BOOL WinQueryUpdateRect(HWND hwnd, PRECTL rect);
BOOL WinScrollWindow(HWND hwnd, LONG dx, LONG dy, PRECTL scroll, PRECTL clip, PRECTL update);

// Rectangle helpers.
BOOL WinSetRect(HAB hab, PRECTL rect, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop);
BOOL WinSetRectEmpty(HAB hab, PRECTL rect);
BOOL WinIsRectEmpty(HAB hab, const RECTL* rect);
BOOL WinPtInRect(HAB hab, const RECTL* rect, const POINTL* point);
BOOL WinInflateRect(HAB hab, PRECTL rect, LONG cx, LONG cy);
BOOL WinOffsetRect(HAB hab, PRECTL rect, LONG cx, LONG cy);
BOOL WinIntersectRect(HAB hab, PRECTL dst, const RECTL* a, const RECTL* b);
BOOL WinUnionRect(HAB hab, PRECTL dst, const RECTL* a, const RECTL* b);
BOOL WinCopyRect(HAB hab, PRECTL dst, const RECTL* src);

namespace korvane::pm {

// Work that still runs when the display goes away and the program has to end at once: deleting
// temporary files and the like. A cleanup runs on whatever thread saw the loss, while other
// threads may hold any lock, so it must not take locks, wait, or call the window system. At most
// eight; the newest runs first.
void AddLostDisplayCleanup(void (*cleanup)());

}  // namespace korvane::pm
