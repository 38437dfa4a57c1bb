// The automation channel. With KORVANE_AUTOMATION=PATH the program listens on a Unix-domain
// socket at PATH (mode 0600, removed at exit). One request a line, one line of JSON an answer:
//
//   tree                      {"windows":[{hwnd,parent,owner,class,id,text,x,y,cx,cy,dx,dy,
//                              visible,enabled,focus,active}, ...]}   parents before children
//   items HWND                what the control holds (each class answers its own form)
//   mouse HWND X Y EVENT      EVENT: move down1 up1 click1 dbl1 down2 up2 click2 dbl2;
//                              X, Y in that window's coordinates; goes the way real input goes
//   key NAME                  Enter Tab Esc Left ... F1..F12, letters, digits; Shift+ Ctrl+ Alt+
//   text STRING               the rest of the line typed as characters
//   screenshot PATH [HWND]    a PNG of the desktop or of one window
//   idle [MS]                 {"idle":true} once everything has been quiet for a moment,
//                              {"idle":false} after MS milliseconds (default 5000)
//
// A malformed request is answered with {"error":"..."} and the channel stays up.
#pragma once

#include <string>

#include "pm/pmdef.h"

namespace korvane::pm {

// A window class answers "items" with the JSON object this returns (text of one object, e.g.
// {"items":[...]}). It runs on the thread that owns the window, like a sent message.
using AutomationItemsFn = std::string (*)(HWND hwnd);
void RegisterAutomationItems(PCSZ className, AutomationItemsFn answer);

// Quotes a text as a JSON string, for the answers above.
std::string JsonString(const std::string& text);

}  // namespace korvane::pm
