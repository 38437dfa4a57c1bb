// The automation channel. With KORVANE_AUTOMATION=PATH the program listens on a Unix-domain
// socket at PATH (mode 0600, removed at exit). Through it the program's UI tests and outside
// checkers look at the windows and drive them with the same input a person gives.
//
// Protocol. A client connects, writes one request a line ("\n" ends it; a "\r" before it is
// dropped) and reads one answer a line: a JSON object on one line. Any number of clients may
// come one after another or at once; requests run one at a time. A request that cannot be
// carried out is answered {"error":"<reason>"} and the channel stays up; a request longer than
// 1 MiB is answered with an error and skipped. HWND is a window handle as "tree" reports it
// (decimal, or hexadecimal with 0x); a handle that is not (or no longer) a window is an error.
// Coordinates are pixels with the origin at the lower left and y upwards.
//
//   tree
//     {"windows":[{"hwnd":N,"parent":N,"owner":N,"class":S,"id":N,"text":S,"x":N,"y":N,
//                  "cx":N,"cy":N,"dx":N,"dy":N,"visible":B,"enabled":B,"focus":B,"active":B},
//                 ...]}
//     Every window below the desktop, parents before their children, siblings from the top of
//     the z-order down, then the object windows. class is the registered name, or the name of
//     a standard class ("WC_BUTTON", "WC_LISTBOX" ...). x, y, cx, cy are relative to the
//     parent; dx, dy are the window's lower-left corner on the desktop. parent is 1
//     (HWND_DESKTOP) for top-level windows and 2 (HWND_OBJECT) for object windows; owner is 0
//     when there is none.
//
//   items HWND
//     What the control holds, in the form its class answers (run on the window's own thread):
//       list box        {"items":[{"text":S,"selected":B}, ...]}
//       drop-down list  {"items":[...],"text":S}   (the rows and the text shown)
//       button          {"checked":N,"hilite":B}
//       entry field     {"text":S}
//       spin button     {"value":S,...}
//       slider          {"arm":N,...}
//       notebook        {"page":N,"tabs":[...]}
//       menu            {"items":[{"id":N,"text":S,...}, ...]}
//     A control may add fields of its own (a slider its scale texts, a notebook where its tabs
//     are). Classes of the program add their own forms (DirWindow answers its rows, header
//     texts and active state). A window whose class answers nothing gives {"text":S}, its text.
//
//   mouse HWND X Y EVENT
//     EVENT is move, down1, up1, click1, dbl1, down2, up2, click2 or dbl2, optionally after
//     Shift+, Ctrl+ and Alt+ (held during the event: "Ctrl+click1"). X, Y are in HWND's
//     coordinates. The input takes the way real input takes: hit-testing from the desktop
//     point, capture, disabled windows. click is a press and a release; dbl is two clicks at
//     once, which the window system's double-click rule makes a press, a release, a
//     double-click and a release. As with a real mouse, two separate clicks at the same place
//     in quick succession also make a double-click. Answers {"ok":true}.
//
//   key NAME
//     One press and release of a key, to the window with the focus. NAME: Enter, PadEnter,
//     Tab, BackTab, Esc, Backspace, Space, Insert, Delete, Home, End, PageUp, PageDown, Up,
//     Down, Left, Right, F1 ... F12, Menu (any case), or one printable ASCII character, which types
//     itself ("a", "A" = Shift+a, "?" = Shift+/), optionally after Shift+, Ctrl+ and Alt+. With
//     Ctrl or Alt a letter names the key whatever its case ("Alt+F" = "Alt+f"). Shift+Tab is
//     BackTab. Each key carries its VK_* code, PC scan code (Enter 28, Esc 1, Tab 15 ...) and
//     character. Answers {"ok":true}.
//
//   text STRING
//     Types the rest of the line after the single blank that follows "text" (blanks kept,
//     UTF-8) as characters, to the window with the focus. Answers {"ok":true}.
//
//   screenshot PATH [HWND]
//     Writes a PNG of the desktop, or of that window as it shows on the screen. PATH is one
//     word, or a JSON string ("\"/tmp/a b.png\"") when it holds blanks; give it absolute, as
//     the program's current directory follows its current drive. Answers
//     {"ok":true,"width":N,"height":N}.
//
//   idle [MS]
//     Waits until every queue is empty, no window is invalid, no timer is due and every thread
//     with a queue waits for its next message, and that has held for 50 ms: {"idle":true}.
//     After MS milliseconds (default 5000, at most 600000) without that: {"idle":false}.
//     After input, ask for idle before looking at the effect.
//
//   desktop
//     {"backend":"headless"|"sdl","width":N,"height":N,"pointer":N}: the backend, the desktop's
//     size and the pointer shown (its SPTR_* number; 0 when none was set).
#pragma once

#include <string>

#include "pm/pmdef.h"

namespace korvane::pm {

// A window class answers "items" with the JSON object this returns (text of one object, e.g.
// {"items":[...]}). It runs on the thread that owns the window, like a sent message.
using AutomationItemsFn = std::string (*)(HWND hwnd);
void RegisterAutomationItems(PCSZ className, AutomationItemsFn answer);

// Quotes a text as a JSON string, for the answers above. Bytes that are not UTF-8 become U+FFFD.
std::string JsonString(const std::string& text);

// Starts the channel when KORVANE_AUTOMATION names a path. Meant for the window system's first
// WinInitialize; a program may call it itself after WinInitialize (the demo does). Later calls
// do nothing. True when the channel runs. A socket that
// cannot be made is reported on stderr and the program goes on without the channel.
bool StartAutomation();
// Closes the channel and removes the socket; also done at exit by itself. May be called
// again and before any start.
void StopAutomation();
// Removes only the socket file, for a program that ends at once (std::_Exit), without waiting
// for the channel's threads. SIGTERM and SIGINT do the same before they end the program.
void RemoveAutomationSocket();

// One request line answered as the channel answers it (no line end either way), without any
// socket; for tests and for in-process use.
std::string AnswerAutomationRequest(const std::string& request);

}  // namespace korvane::pm
