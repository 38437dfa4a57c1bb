// Selection by hand is the DirWindow control's; these are the selection commands ("All",
// "None", "w/c Select", "w/c Deselect") and the wildcard matcher they and the wildcard rename
// share.
#include "panels/selection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "panels/dirwindow_msgs.h"
#include "panels/itemline.h"
#include "panels/panelmodel.h"
#include "programstate/globals.h"
#include "programstate/mainthread.h"
#include "programstate/panel.h"

int LowerCopy(PCSZ source, PSZ destination) {
  if (destination == nullptr) return 0;
  if (source == nullptr) {
    destination[0] = '\0';
    return 0;
  }
  int n = 0;
  for (; source[n] != '\0'; ++n) {
    const CHAR c = source[n];
    destination[n] = (c >= 'A' && c <= 'Z') ? static_cast<CHAR>(c - 'A' + 'a') : c;
  }
  destination[n] = '\0';
  return n;
}

// One pass over the pattern, no backtracking. A "?" needs a character: at the end of the name
// it does not match, so "???" takes exactly the three-character names and "*?" exactly the
// one-character ones.
int MatchWildcard(PCSZ name, PCSZ pattern) {
  if (name == nullptr || pattern == nullptr) return 0;
  if (pattern[0] == '\0') return name[0] == '\0' ? 1 : 0;
  const size_t length = std::strlen(name);
  size_t cursor = 0;
  for (size_t i = 0; pattern[i] != '\0'; ++i) {
    const CHAR p = pattern[i];
    if (p == '?') {
      if (cursor >= length) return 0;
      ++cursor;
    } else if (p == '*') {
      const CHAR next = pattern[i + 1];
      if (next == '\0') return 1;
      if (next == '*' || next == '?') continue;
      // The run after the star up to the next wildcard is looked for once; the following
      // positions then compare it as literal characters.
      const size_t segment = std::strcspn(pattern + i + 1, "*?");
      const char* found = nullptr;
      for (size_t at = cursor; at + segment <= length; ++at) {
        if (std::memcmp(name + at, pattern + i + 1, segment) == 0) {
          found = name + at;
          break;
        }
      }
      if (found == nullptr) return 0;
      cursor = static_cast<size_t>(found - name);
    } else {
      if (cursor >= length || name[cursor] != p) return 0;
      ++cursor;
    }
  }
  return cursor == length ? 1 : 0;
}

namespace {

LONG EntryCount(const Panel& panel) { return panel.stats.dirs + panel.stats.files; }

}  // namespace

// Every row of the source panel's list. The whole count is used: a panel of more than 32,767
// entries is selected to its end.
LONG SelectAll(HWND window, SHORT state) {
  if (!OnMainThread()) {
    LONG answer = 0;
    RunOnMainThread([&] { answer = SelectAll(window, state); });
    return answer;
  }
  if (panels == nullptr) return 0;
  const Panel& panel = panels[PanelIndexOf(sourceList)];
  HandlePostedSelections(panel.list);
  const LONG n = EntryCount(panel);
  for (LONG i = 0; i < n; ++i)
    WinSendMsg(panel.list, DWM_SETSELECTION, MPFROMROW(i), MPFROMSHORT(state ? 1 : 0));
  return 0;
}

void SelectWildcard(HWND list, PCSZ pattern, SHORT state) {
  if (!OnMainThread()) return RunOnMainThread([&] { SelectWildcard(list, pattern, state); });
  if (panels == nullptr || pattern == nullptr) return;
  const Panel& panel = panels[PanelIndexOf(list)];
  HandlePostedSelections(list);
  const LONG n = std::min(EntryCount(panel), panel.entries.Count());
  CHAR name[kEntryNameSize];
  for (LONG i = 0; i < n; ++i) {
    PCSZ stored = panel.entries[i].name;
    LowerCopy(stored[0] == kDirMarker ? stored + 1 : stored, name);
    if (MatchWildcard(name, pattern))
      WinSendMsg(list, DWM_SETSELECTION, MPFROMROW(i), MPFROMSHORT(state ? 1 : 0));
  }
}

void SelectAllCommand(HWND list, int panelIndex) {
  if (!OnMainThread()) return RunOnMainThread([&] { SelectAllCommand(list, panelIndex); });
  SetInfoLine("Selecting all files/dirs..");
  updateInfoLine = 0;
  SelectAll(list, 1);
  CountSelection(list, panelIndex);
  updateInfoLine = 1;
  ShowInfoLine(list);
}

void DeselectAllCommand(HWND list, int panelIndex) {
  if (!OnMainThread()) return RunOnMainThread([&] { DeselectAllCommand(list, panelIndex); });
  updateInfoLine = 0;
  SetInfoLine("Deselecting all files/dirs..");
  SelectAll(list, 0);
  updateInfoLine = 1;
  if (panels != nullptr && (panelIndex == 0 || panelIndex == 1)) {
    PanelStats& stats = panels[panelIndex].stats;
    stats.selectedFiles = 0;
    stats.selectedDirs = 0;
    stats.selectedBytes = 0;
  }
  ShowInfoLine(list);
}
