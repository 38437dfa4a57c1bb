// Quick search: characters typed while a list is active move the keyboard cursor of the source
// panel's list to the first entry, in the list's order, whose name begins with the typed text
// (letters compared without regard to case, ASCII only, as LowerCopy lowers them). The text
// shows in the information line; Esc or a pause of a second ends the search.
#pragma once

#include <string>

#include "pm/pm.h"

// The timer that measures the pause, started on the window given to the routines below; its
// WM_TIMER goes to EndQuickSearch.
constexpr ULONG kQuickSearchTimer = 0x5153;
constexpr ULONG kQuickSearchPauseMs = 1000;

bool QuickSearchActive();
// The typed text so far.
const std::string& QuickSearchText();
// Adds a typed character (UTF-8) and moves the cursor. When no name begins with the longer text
// the text stays as it was, the cursor where it was, and the answer is false (with a beep).
bool QuickSearchAdd(HWND timerWindow, const std::string& character);
// Takes the last character off the text; the search ends when nothing is left.
void QuickSearchBack(HWND timerWindow);
// Ends the search: stops the timer and gives the information line back to the counters.
void EndQuickSearch(HWND timerWindow);
