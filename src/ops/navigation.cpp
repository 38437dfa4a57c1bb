// The operations that run once per request, without an entry loop: selecting, re-reading,
// going to the root or the parent, and quitting. Each leaves the information line showing
// the source panel's counters.
#include <cstdio>

#include "ops/operation.h"
#include "ops/progress.h"
#include "ops/worker.h"
#include "panels/itemline.h"
#include "panels/panelmodel.h"
#include "panels/selection.h"
#include "programstate/mainthread.h"
#include "programstate/panel.h"

// Selecting runs on the main thread, which owns the lists and counts the rows as it goes.
void SelectAllOperation(const OperationContext& context) {
  WinPostMsg(context.mainWindow, WM_SELECTALL, MPFROMHWND(context.sourceList),
             MPFROMLONG(context.sourceIndex));
}

void DeselectAllOperation(const OperationContext& context) {
  DeselectAllCommand(context.sourceList, context.sourceIndex);
}

// The main thread asks for the pattern with the entry dialog and applies it.
void WildcardSelectOperation(const OperationContext& context, int select) {
  WinPostMsg(context.mainWindow, WM_SELECTWILDCARD, MPFROMHWND(context.sourceList),
             MPFROM2SHORT(select ? 1 : 0, context.sourceIndex));
}

// Re-reading, the root and the parent change the panel as a whole, so each runs on the main
// thread, which owns the panel and its list, in one piece between two of its messages.
void ReReadOperation(const OperationContext& context) {
  RunOnMainThread([&] {
    Panel& panel = panels[context.sourceIndex];
    if (panel.loaded) ChangeDir(panel.path, panel.list);
    CountSelection(context.sourceList, context.sourceIndex);
    ShowInfoLine(context.sourceList);
  });
}

void RootOperation(const OperationContext& context) {
  RunOnMainThread([&] {
    Panel& panel = panels[context.sourceIndex];
    if (!panel.loaded || panel.drive < 1 || panel.drive > 26) return;
    std::snprintf(panel.path, sizeof panel.path, "%c:\\", static_cast<char>(panel.drive + 0x60));
    ChangeDir(panel.path, context.sourceList);
    CountSelection(context.sourceList, context.sourceIndex);
    ShowInfoLine(context.sourceList);
  });
}

// A failure that opening ".." reported (at the root) stays in the information line instead of
// being replaced by the counters at once.
void ParentOperation(const OperationContext& context) {
  RunOnMainThread([&] {
    GotoParent(context.sourceIndex);
    CountSelection(context.sourceList, context.sourceIndex);
    if (!skipEntry) ShowInfoLine(context.sourceList);
  });
}

// The main loop ends and shutdown stops the worker, which is idle again by then.
void QuitOperation(const OperationContext& context) {
  WinPostMsg(context.mainWindow, WM_QUIT, MPVOID, MPVOID);
}
