// The requests of the automation channel as data, and how one line becomes one. The protocol
// itself is described in pm/automation.h.
#pragma once

#include <string>
#include <string_view>

#include "pm/backend/keys.h"
#include "pm/pmdef.h"

namespace korvane::pm {

enum class AutomationVerb { Tree, Items, Mouse, Key, Text, Screenshot, Idle, Desktop };

// One mouse request expands into these steps, in order.
enum class MouseStep { Move, Down, Up };

struct AutomationRequest {
  AutomationVerb verb = AutomationVerb::Tree;
  HWND hwnd = NULLHANDLE;   // items, mouse, screenshot (NULLHANDLE: the desktop)
  LONG x = 0, y = 0;        // mouse, in hwnd's coordinates
  int button = 0;           // mouse: 0 for a move, else 1 or 2
  MouseStep steps[4] = {};  // mouse: what the event stands for
  int stepCount = 0;
  unsigned modifiers = 0;  // mouse: KC_SHIFT | KC_CTRL | KC_ALT held during the steps
  KeyStroke key;           // key
  std::string text;        // text: what to type; screenshot: the path
  long waitMs = 5000;      // idle
};

// The longest wait an idle request may ask for.
constexpr long kLongestIdleWaitMs = 600000;

// Parses one request line (without its line end). False with the reason in *error.
bool ParseAutomationRequest(std::string_view line, AutomationRequest* out, std::string* error);

}  // namespace korvane::pm
