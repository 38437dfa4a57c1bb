// Anchor blocks, message queues, posting, sending, getting and dispatching messages, timers.
//
// A sent message to another thread's window is a SentMessage on that thread's queue; the
// sender waits on its own queue's condition variable and, while it waits, serves the messages
// other threads send to it (the deadlock-free pattern of Wine's wait_message_reply). Nesting is
// capped: a send that would nest deeper than kMaxSendNesting fails with 0 instead of waiting,
// so a waiting thread can always serve what arrives and two threads can never wait on each
// other for good.
#include <algorithm>
#include <atomic>

#include "pm/core/core.h"

namespace korvane::pm::core {

namespace {

// The calling thread's anchor block and queue. When the thread ends without destroying its
// queue, the queue dies with it: waiting senders get 0 and its windows leave the tree.
struct ThreadSlot {
  HAB hab = NULLHANDLE;
  Queue* queue = nullptr;
  ULONG lastError = 0;
  ~ThreadSlot();
};

thread_local ThreadSlot t_thread;
std::atomic<ULONG> g_nextHab{1};
std::atomic<ULONG> g_nextHmq{1};

bool InRange(ULONG msg, ULONG first, ULONG last) {
  if (first == 0 && last == 0) return true;
  if (first <= last) return msg >= first && msg <= last;
  return msg >= first || msg <= last;  // a reversed range excludes what lies between
}

bool MatchesWindow(HWND hwnd, HWND filter) {
  if (filter == NULLHANDLE) return true;
  if (hwnd == filter) return true;
  Window* w = FindRealLocked(hwnd);
  Window* f = FindRealLocked(filter);
  return w && f && IsDescendantLocked(w, f);
}

ULONG NowMs() {
  return (ULONG)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - Core().start)
      .count();
}

void FinishSentLocked(SentMessage* sm, MRESULT result) {
  if (sm->async) {
    delete sm;
    return;
  }
  sm->result = result;
  sm->done = true;
  // Woken while we hold the lock: the sender cannot leave its wait (and free its wake object)
  // before we let go.
  sm->wake->notify_all();
}

// Fails every message still waiting in a dying queue.
void KillQueueLocked(Queue* q) {
  q->alive = false;
  HelperIdleLocked(q);
  while (!q->sent.empty()) {
    SentMessage* sm = q->sent.front();
    q->sent.pop_front();
    FinishSentLocked(sm, nullptr);
  }
  q->posted.clear();
  q->timers.clear();
  InputQueueGoneLocked(q);
}

// Windows whose thread is gone leave the tree without hearing anything: their procedure can
// no longer run anywhere.
void DropWindowsOfLocked(Lock& lk, Queue* q, Window* root);

}  // namespace

void DestroyQueueWindows(Lock& lk, Queue* q);

namespace {

ThreadSlot::~ThreadSlot() {
  if (!queue) return;
  Lock lk(Core().lock);
  Queue* q = queue;
  queue = nullptr;
  KillQueueLocked(q);
  DropWindowsOfLocked(lk, q, &Core().desktop);
  DropWindowsOfLocked(lk, q, &Core().object);
  lk.unlock();
  RunBackendOps();
}

}  // namespace

void RemoveWindowSilentlyLocked(Window* w);

namespace {
void DropWindowsOfLocked(Lock& lk, Queue* q, Window* root) {
  for (size_t i = 0; i < root->children.size();) {
    Window* c = root->children[i];
    if (c->queue == q) {
      RemoveWindowSilentlyLocked(c);  // removes it from root->children
    } else {
      DropWindowsOfLocked(lk, q, c);
      ++i;
    }
  }
}
}  // namespace

Queue* CurrentQueue() { return t_thread.queue; }
HAB CurrentAnchor() { return t_thread.hab; }
void SetError(ULONG code) { t_thread.lastError = code; }

void WakeLocked(Queue* q) { q->cv.notify_all(); }

bool PostLocked(Queue* q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (!q || !q->alive) return false;
  if (Queue* from = CurrentQueue(); from != nullptr && from != q)
    NoteOtherThreadWorkLocked(q, from);
  QMSG m{};
  m.hwnd = hwnd;
  m.msg = msg;
  m.mp1 = mp1;
  m.mp2 = mp2;
  m.time = NowMs();
  m.ptl = Core().pointerPos;
  q->posted.push_back(m);
  // A thread that is not asleep in its wait for messages looks at its queue again before it
  // sleeps (under the lock this runs under), so only a sleeping one needs waking: a stream of
  // posts to a busy thread makes no system calls.
  if (q->waiting) WakeLocked(q);
  return true;
}

MRESULT CallWindowProc(Lock& lk, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = FindRealLocked(hwnd);
  if (!w || !w->proc) return nullptr;
  PFNWP proc = w->proc;
  lk.unlock();
  MRESULT r = proc(hwnd, msg, mp1, mp2);
  lk.lock();
  return r;
}

namespace {

// Handles one message sent to this thread.
void ServeOneSentLocked(Lock& lk, Queue* me) {
  SentMessage* sm = me->sent.front();
  me->sent.pop_front();
  NoteOtherThreadWorkLocked(me);
  me->inSend++;
  MRESULT r = nullptr;
  if (sm->call) {
    std::function<void()> fn = std::move(sm->call);
    lk.unlock();
    fn();
    lk.lock();
  } else {
    r = CallWindowProc(lk, sm->hwnd, sm->msg, sm->mp1, sm->mp2);
  }
  me->inSend--;
  sm->served = true;
  FinishSentLocked(sm, r);
}

// Hands sm to q's thread and waits for the answer, serving what is sent to us meanwhile.
bool DeliverAndWaitLocked(Lock& lk, Queue* q, SentMessage* sm) {
  Queue* me = CurrentQueue();
  if (me && me->sendDepth >= kMaxSendNesting) {
    SetError(PMERR_INVALID_PARAMETER);
    return false;
  }
  std::condition_variable local;
  sm->wake = me ? &me->cv : &local;
  NoteOtherThreadWorkLocked(q, me);
  q->sent.push_back(sm);
  WakeLocked(q);
  if (me) me->sendDepth++;
  while (!sm->done) {
    if (me && !me->sent.empty()) {
      ServeOneSentLocked(lk, me);
      continue;
    }
    if (me && InputWaitingLocked(me)) continue;
    sm->wake->wait(lk);
  }
  if (me) me->sendDepth--;
  return true;
}

}  // namespace

MRESULT SendLocked(Lock& lk, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = FindRealLocked(hwnd);
  if (!w) {
    SetError(PMERR_INVALID_HWND);
    return nullptr;
  }
  Queue* q = w->queue;
  if (!q || !q->alive) return nullptr;
  // Within the thread a send is a plain call (and WinInSendMsg does not count it: that asks
  // whether another thread is waiting for us).
  if (q == CurrentQueue() || q->thread == std::this_thread::get_id())
    return CallWindowProc(lk, hwnd, msg, mp1, mp2);
  SentMessage sm;
  sm.hwnd = hwnd;
  sm.msg = msg;
  sm.mp1 = mp1;
  sm.mp2 = mp2;
  if (!DeliverAndWaitLocked(lk, q, &sm)) return nullptr;
  return sm.result;
}

bool RunOnThreadLocked(Lock& lk, Queue* q, std::function<void()> fn) {
  if (!q || !q->alive) return false;
  if (q->thread == std::this_thread::get_id()) {
    lk.unlock();
    fn();
    lk.lock();
    return true;
  }
  SentMessage sm;
  sm.call = std::move(fn);
  if (!DeliverAndWaitLocked(lk, q, &sm)) return false;
  return sm.served;
}

void RunLaterLocked(Queue* q, std::function<void()> fn) {
  if (!q || !q->alive) return;
  SentMessage* sm = new SentMessage;
  sm->async = true;
  sm->call = std::move(fn);
  q->sent.push_back(sm);
  WakeLocked(q);
}

namespace {

bool TakePostedLocked(Queue* q, PQMSG out, HWND filter, ULONG first, ULONG last, bool remove) {
  for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
    if (!InRange(it->msg, first, last)) continue;
    if (!MatchesWindow(it->hwnd, filter)) continue;
    *out = *it;
    if (remove) {
      q->posted.erase(it);
      InputTakenLocked(q, *out);
    }
    return true;
  }
  return false;
}

bool TakeTimerLocked(Queue* q, PQMSG out, HWND filter, bool remove, Clock::time_point now) {
  for (Timer& t : q->timers) {
    if (t.due > now) continue;
    if (!MatchesWindow(t.hwnd, filter)) continue;
    *out = QMSG{};
    out->hwnd = t.hwnd;
    out->msg = WM_TIMER;
    out->mp1 = MPFROMSHORT(t.id);
    out->time = NowMs();
    out->ptl = Core().pointerPos;
    // Late timers do not pile up: one WM_TIMER stands for every interval that passed.
    if (remove) t.due = now + std::chrono::milliseconds(t.interval);
    return true;
  }
  return false;
}

Clock::time_point NextTimerLocked(Queue* q) {
  Clock::time_point next = Clock::time_point::max();
  for (const Timer& t : q->timers) next = std::min(next, t.due);
  return next;
}

// Looks for a message in the order sent, posted, paint, timer. Sent messages are handled here
// and never returned. Answers false when nothing is there.
bool FindMessageLocked(Lock& lk, Queue* me, PQMSG out, HWND filter, ULONG first, ULONG last,
                       bool remove) {
  const bool paints = InRange(WM_PAINT, first, last);
  bool frameEnded = false;  // a frame that painted nothing ended: none begins again here
  for (;;) {
    InputNextLocked(me);
    const Clock::time_point now = Clock::now();
    // While other threads keep this one busy, an overdue frame, and then the rest of it, comes
    // before their messages; otherwise painting waits until nothing else is queued.
    if (paints && remove && !frameEnded && now - me->otherThreadWork < kQuietAfterOtherThreads &&
        (me->frameOpen || ((me->invalidWindows > 0 || HasDirtyLocked(me)) &&
                           now - me->lastFrame >= kPaintInterval))) {
      if (NextFramePaintLocked(lk, me, filter, out)) return true;
      frameEnded = me->paintedInFrame.empty();
      continue;
    }
    if (!me->sent.empty()) {
      ServeOneSentLocked(lk, me);
      continue;
    }
    if (TakePostedLocked(me, out, filter, first, last, remove)) {
      if (remove && !ResolveHitTestLocked(lk, me, out)) continue;
      return true;
    }
    // A frame whose windows are all painted ends here, with its present.
    if (paints && !frameEnded &&
        (me->frameOpen || (me->invalidWindows > 0 && PaintDueLocked(me, now)))) {
      if (!remove) {
        if (Window* w =
                me->invalidWindows > 0 ? FindPaintWindowLocked(me, filter, nullptr) : nullptr) {
          *out = QMSG{};
          out->hwnd = w->hwnd;
          out->msg = WM_PAINT;
          out->time = NowMs();
          out->ptl = Core().pointerPos;
          return true;
        }
      } else {
        if (NextFramePaintLocked(lk, me, filter, out)) return true;
        // Windows invalidated again since their paint in that frame begin the next one, when it
        // is due; a frame that found nothing to paint ends the looking.
        frameEnded = me->paintedInFrame.empty();
        continue;
      }
    }
    if (InRange(WM_TIMER, first, last) && !me->timers.empty() &&
        TakeTimerLocked(me, out, filter, remove, Clock::now()))
      return true;
    return false;
  }
}

Queue* QueueForHab(HAB hab) {
  // Any anchor block of the calling thread names its queue; a foreign one is refused.
  if (hab != NULLHANDLE && hab != CurrentAnchor()) return nullptr;
  return CurrentQueue();
}

// Waits until something may have arrived, or the next timer is due. What has been drawn is
// shown first; if that meant letting go of the lock, the caller looks at the queue again
// before sleeping, so that nothing that arrived meanwhile is slept through.
void WaitLocked(Lock& lk, Queue* me) {
  if (PresentDirty(lk, me)) return;
  if (InputWaitingLocked(me)) return;
  me->waiting = true;
  Clock::time_point next = NextTimerLocked(me);
  // A paint or a present held back by the pacing is waited for like a timer.
  if ((me->invalidWindows > 0 || HasDirtyLocked(me)) && !PaintDueLocked(me, Clock::now()))
    next = std::min(next, PaintDeadlineLocked(me));
  HelperIdleLocked(me);
  if (next == Clock::time_point::max())
    me->cv.wait(lk);
  else
    me->cv.wait_until(lk, next);
  me->waiting = false;
}

}  // namespace

}  // namespace korvane::pm::core

using namespace korvane::pm;
using namespace korvane::pm::core;

HAB WinInitialize(ULONG options) {
  EnsureBackend();
  RegisterInstallersOnce();
  if (t_thread.hab == NULLHANDLE) t_thread.hab = g_nextHab++;
  return t_thread.hab;
}

BOOL WinTerminate(HAB hab) {
  if (hab == NULLHANDLE || hab != t_thread.hab) return FALSE;
  if (t_thread.queue) WinDestroyMsgQueue(t_thread.queue->hmq);
  t_thread.hab = NULLHANDLE;
  return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG queueSize) {
  if (hab == NULLHANDLE || hab != t_thread.hab) {
    SetError(PMERR_INVALID_HAB);
    return NULLHANDLE;
  }
  if (t_thread.queue) return t_thread.queue->hmq;  // one queue a thread
  Lock lk(Core().lock);
  Queue* q = new Queue;
  q->hab = hab;
  q->hmq = g_nextHmq++;
  q->thread = std::this_thread::get_id();
  Core().queues.push_back(q);
  t_thread.queue = q;
  return q->hmq;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  Queue* q = t_thread.queue;
  if (!q || q->hmq != hmq) return FALSE;
  Lock lk(Core().lock);
  // The thread's windows are destroyed properly first: their procedures can still run here.
  DestroyQueueWindows(lk, q);
  KillQueueLocked(q);
  t_thread.queue = nullptr;
  lk.unlock();
  RunBackendOps();
  return TRUE;
}

ULONG WinGetLastError(HAB hab) {
  ULONG e = t_thread.lastError;
  t_thread.lastError = 0;
  return e;
}

ULONG WinGetCurrentTime(HAB hab) { return NowMs(); }

HAB WinQueryAnchorBlock(HWND hwnd) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  return w && w->queue ? w->queue->hab : NULLHANDLE;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Lock lk(Core().lock);
  if (hwnd == NULLHANDLE) return PostLocked(CurrentQueue(), NULLHANDLE, msg, mp1, mp2);
  Window* w = FindRealLocked(hwnd);
  if (!w) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  return PostLocked(w->queue, hwnd, msg, mp1, mp2);
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Lock lk(Core().lock);
  for (Queue* q : Core().queues)
    if (q->hmq == hmq && q->alive) return PostLocked(q, NULLHANDLE, msg, mp1, mp2);
  return FALSE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Lock lk(Core().lock);
  return SendLocked(lk, hwnd, msg, mp1, mp2);
}

BOOL WinGetMsg(HAB hab, PQMSG qmsg, HWND filter, ULONG first, ULONG last) {
  Queue* me = QueueForHab(hab);
  if (!me || !qmsg) {
    SetError(me ? PMERR_INVALID_PARAMETER : PMERR_NO_MSG_QUEUE);
    return FALSE;
  }
  Lock lk(Core().lock);
  while (!FindMessageLocked(lk, me, qmsg, filter, first, last, true)) {
    if (!me->alive) {
      *qmsg = QMSG{};
      qmsg->msg = WM_QUIT;
      return FALSE;
    }
    WaitLocked(lk, me);
  }
  return qmsg->msg != WM_QUIT;
}

BOOL WinPeekMsg(HAB hab, PQMSG qmsg, HWND filter, ULONG first, ULONG last, ULONG fl) {
  Queue* me = QueueForHab(hab);
  if (!me || !qmsg) return FALSE;
  Lock lk(Core().lock);
  if (FindMessageLocked(lk, me, qmsg, filter, first, last, (fl & PM_REMOVE) != 0)) return TRUE;
  PresentDirty(lk, me);
  return FALSE;
}

BOOL WinWaitMsg(HAB hab, ULONG first, ULONG last) {
  Queue* me = QueueForHab(hab);
  if (!me) return FALSE;
  Lock lk(Core().lock);
  QMSG m;
  while (!FindMessageLocked(lk, me, &m, NULLHANDLE, first, last, false)) {
    if (!me->alive) return FALSE;
    WaitLocked(lk, me);
  }
  return TRUE;
}

BOOL WinInSendMsg(HAB hab) {
  Queue* me = CurrentQueue();
  if (!me) return FALSE;
  Lock lk(Core().lock);
  return me->inSend > 0;
}

MRESULT WinDispatchMsg(HAB hab, PQMSG qmsg) {
  if (!qmsg || qmsg->hwnd == NULLHANDLE) return nullptr;
  Lock lk(Core().lock);
  Window* w = FindRealLocked(qmsg->hwnd);
  if (!w) return nullptr;
  // A window is only ever called on its own thread; a message taken elsewhere is handed over.
  if (w->queue != CurrentQueue())
    return SendLocked(lk, qmsg->hwnd, qmsg->msg, qmsg->mp1, qmsg->mp2);
  if (qmsg->msg == WM_PAINT) {
    w->beganPaint = false;
    HWND hwnd = qmsg->hwnd;
    MRESULT r = CallWindowProc(lk, hwnd, WM_PAINT, qmsg->mp1, qmsg->mp2);
    // A procedure that neither painted nor validated would get WM_PAINT for ever.
    if (Window* again = FindRealLocked(hwnd); again && !again->beganPaint)
      SetInvalidLocked(again, gfx::Region());
    return r;
  }
  return CallWindowProc(lk, qmsg->hwnd, qmsg->msg, qmsg->mp1, qmsg->mp2);
}

ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG id, ULONG intervalMs) {
  Lock lk(Core().lock);
  Queue* q = CurrentQueue();
  if (hwnd != NULLHANDLE) {
    Window* w = FindRealLocked(hwnd);
    if (!w) {
      SetError(PMERR_INVALID_HWND);
      return 0;
    }
    q = w->queue;
  }
  if (!q || !q->alive) return 0;
  if (hwnd == NULLHANDLE && id == 0) {
    // A timer without a window gets an id of its own.
    id = 0x7F00;
    for (bool used = true; used; ++id) {
      used = false;
      for (const Timer& t : q->timers) used = used || (t.hwnd == NULLHANDLE && t.id == id);
      if (!used) break;
    }
  }
  ULONG interval = std::max<ULONG>(intervalMs, 1);
  for (Timer& t : q->timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.interval = interval;
      t.due = Clock::now() + std::chrono::milliseconds(interval);
      WakeLocked(q);
      return id;
    }
  }
  q->timers.push_back(
      Timer{hwnd, id, interval, Clock::now() + std::chrono::milliseconds(interval)});
  WakeLocked(q);
  return id;
}

BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG id) {
  Lock lk(Core().lock);
  Queue* q = CurrentQueue();
  if (hwnd != NULLHANDLE) {
    Window* w = FindRealLocked(hwnd);
    if (!w) return FALSE;
    q = w->queue;
  }
  if (!q) return FALSE;
  auto it = std::find_if(q->timers.begin(), q->timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == q->timers.end()) return FALSE;
  q->timers.erase(it);
  return TRUE;
}

BOOL WinBroadcastMsg(HWND parent, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG flags) {
  Lock lk(Core().lock);
  Window* p = FindLocked(parent);
  if (!p) return FALSE;
  std::vector<HWND> targets;
  std::function<void(Window*)> collect = [&](Window* w) {
    for (Window* c : w->children) {
      targets.push_back(c->hwnd);
      if (flags & BMSG_DESCENDANTS) collect(c);
    }
  };
  collect(p);
  for (HWND h : targets) {
    if (flags & BMSG_SEND)
      SendLocked(lk, h, msg, mp1, mp2);
    else if (Window* w = FindRealLocked(h))
      PostLocked(w->queue, h, msg, mp1, mp2);
  }
  return TRUE;
}

namespace korvane::pm {

bool RunOnWindowThread(HWND hwnd, std::function<void()> fn) {
  Lock lk(Core().lock);
  Window* w = FindRealLocked(hwnd);
  if (!w) return false;
  return RunOnThreadLocked(lk, w->queue, std::move(fn));
}

bool IsIdle() {
  Lock lk(Core().lock);
  if (InputPendingLocked()) return false;
  Clock::time_point now = Clock::now();
  for (Queue* q : Core().queues) {
    if (!q->alive) continue;
    if (!q->waiting || !q->posted.empty() || !q->sent.empty() || q->invalidWindows > 0 ||
        HasDirtyLocked(q))
      return false;
    for (const Timer& t : q->timers)
      if (t.due <= now) return false;
  }
  return true;
}

}  // namespace korvane::pm
