// The panel state (the panel table, its entries and counters, sourceList) belongs to the main
// thread, which owns the lists and handles every click on them. The worker touches it only
// through RunOnMainThread, which posts the work to a window of the main thread and waits for it,
// so the work runs there between two of its messages, in their order, and never beside a click.
// The panel model's own routines (ChangeDir, AddItem, CountSelection ...) do this by themselves
// when called off the main thread. The main thread must therefore never wait for the worker
// without dispatching its posted messages.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "pm/pm.h"

// Makes the main thread's receiving window; call on the main thread once its message queue
// exists. Until then, and after StopMainThreadCalls, every thread counts as the main thread and
// RunOnMainThread runs the work at once.
bool StartMainThreadCalls(HAB hab);
void StopMainThreadCalls();

// True on the main thread, and on every thread while no receiving window exists.
bool OnMainThread();

// Runs work(data) on the main thread and returns when it is done. On the main thread itself,
// or when the main thread cannot be reached (the window is gone at shutdown), it runs here.
void RunOnMainThread(void (*work)(void* data), void* data);

// Hands work to the main thread and goes on at once, for changes whose answer nobody waits for
// (a row done, a row added). Work handed over runs there in the order it was handed over, and
// before any RunOnMainThread that this thread asks for afterwards. Pieces handed over while
// the main thread has not yet come to the earlier ones join them, so a quick run of them
// wakes it once. On the main thread, or when it cannot be reached, it runs here and now.
void PostToMainThread(std::function<void()> work);
// The same for a quick run of small changes, without waking the main thread for each: the work
// joins the list, and the main thread is woken for it once its oldest piece has waited 50 ms,
// or by HandQueuedToMainThread, PostToMainThread or RunOnMainThread, which run it first. Call
// HandQueuedToMainThread before anything that may keep this thread away for long (a question
// to the user, a long copy).
void QueueForMainThread(std::function<void()> work);
void HandQueuedToMainThread();

template <typename Work>
void RunOnMainThread(Work&& work) {
  using Callable = std::remove_reference_t<Work>;
  RunOnMainThread([](void* data) { (*static_cast<Callable*>(data))(); },
                  const_cast<void*>(static_cast<const void*>(&work)));
}
