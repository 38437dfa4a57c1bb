// Quick search in the source panel: the first entry whose name begins with the typed text gets
// the keyboard cursor.
#include "panels/quicksearch.h"

#include "panels/dirwindow_msgs.h"
#include "panels/itemline.h"
#include "programstate/globals.h"
#include "programstate/panel.h"

namespace {

std::string typed;
bool active = false;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool BeginsWith(PCSZ name, const std::string& prefix) {
  for (char c : prefix) {
    if (*name == '\0' || Lower(*name) != Lower(c)) return false;
    ++name;
  }
  return true;
}

// The first entry of the source panel whose name (without the directory marker) begins with
// text, or kNoRow.
LONG FirstMatch(const std::string& text) {
  const Panel& panel = panels[sourceList == panels[0].list ? 0 : 1];
  const LONG count = panel.stats.dirs + panel.stats.files;
  for (LONG i = 0; i < count; ++i) {
    PCSZ name = panel.entries[i].name;
    if (name[0] == kDirMarker) ++name;
    if (BeginsWith(name, text)) return i;
  }
  return kNoRow;
}

// Shows the text, moves the cursor to its first match and restarts the pause. False when
// nothing matches.
bool SearchFor(HWND timerWindow, const std::string& text) {
  const LONG row = FirstMatch(text);
  if (row == kNoRow) return false;
  typed = text;
  active = true;
  WinSendMsg(sourceList, DWM_MOVECURSOR, MPFROM2SHORT(CURSOR_TOROW, 0), MPFROMROW(row));
  SetInfoLine(("Quick search: " + typed).c_str());
  WinStartTimer(WinQueryAnchorBlock(timerWindow), timerWindow, kQuickSearchTimer,
                kQuickSearchPauseMs);
  return true;
}

}  // namespace

bool QuickSearchActive() { return active; }

const std::string& QuickSearchText() { return typed; }

bool QuickSearchAdd(HWND timerWindow, const std::string& character) {
  if (panels == nullptr) return false;
  if (SearchFor(timerWindow, typed + character)) return true;
  WinAlarm(HWND_DESKTOP, 0);
  if (active)
    WinStartTimer(WinQueryAnchorBlock(timerWindow), timerWindow, kQuickSearchTimer,
                  kQuickSearchPauseMs);
  return false;
}

void QuickSearchBack(HWND timerWindow) {
  if (!active) return;
  std::string shorter = typed;
  // Takes off a whole UTF-8 character.
  while (!shorter.empty() && (static_cast<unsigned char>(shorter.back()) & 0xC0) == 0x80)
    shorter.pop_back();
  if (!shorter.empty()) shorter.pop_back();
  if (shorter.empty() || !SearchFor(timerWindow, shorter)) EndQuickSearch(timerWindow);
}

void EndQuickSearch(HWND timerWindow) {
  WinStopTimer(WinQueryAnchorBlock(timerWindow), timerWindow, kQuickSearchTimer);
  if (!active) return;
  active = false;
  typed.clear();
  ShowInfoLine(sourceList);
}
