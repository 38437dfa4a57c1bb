// The six pages of the settings notebook and what they share. Each page fills its controls
// from the live settings on WM_INITDLG (sent again by Load); pages 1 to 5 have a store routine
// that Use and Save call, the Fonts page changes the settings at once.
#pragma once

#include <initializer_list>

#include "dialogdrawing/dialogdrawing.h"
#include "pm/pm.h"

MRESULT GeneralPageProc(HWND page, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT DrivePageProc(HWND page, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ArchiverPageProc(HWND page, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT UserFunctionPageProc(HWND page, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ButtonPageProc(HWND page, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT FontPageProc(HWND page, ULONG msg, MPARAM mp1, MPARAM mp2);

void StoreGeneralPage(HWND page);
void StoreDrivePage(HWND page);
void StoreArchiverPage(HWND page);
void StoreUserFunctionPage(HWND page);
void StoreButtonPage(HWND page);
// The Buttons page's list of user functions filled again from the table, keeping its choice.
void ShowUserFunctionNames(HWND page);

// The identifying bytes an ident text of hexadecimal digits gives: each pair of digits (either
// case) one byte, high digit first; a pair that is not two digits, a last digit alone among
// them, gives 0xFF; a pair 00 ends the bytes. At most size - 1 bytes and the NUL.
void ParseIdent(PCSZ text, PSZ ident, size_t size);

// A 3-D box of a page, in the page's pixels.
struct PageBox {
  LONG x, y, cx, cy;
  BoxKind kind;
};
// A page's painting: pale grey without a frame, then, with the 3-D boxes setting on, its boxes
// for the normal or the large layout.
void PaintPage(HWND page, std::initializer_list<PageBox> normal,
               std::initializer_list<PageBox> large);

// Gives the page's controls first to last (ids without a control skipped) a font.
void SetItemFonts(HWND page, ULONG first, ULONG last, PCSZ font);
// Puts a text into an entry field whose limit is `limit` characters, raised to the text's
// length when a longer text is shown, so that storing the field never cuts a stored value.
void ShowInField(HWND page, ULONG id, PCSZ text, LONG limit);
// The text of a control, at most size - 1 bytes, into buffer.
void QueryField(HWND page, ULONG id, PSZ buffer, LONG size);
LONG IsChecked(HWND page, ULONG id);
void SetCheck(HWND page, ULONG id, LONG state);
// The selection of a list (or drop-down list) as a 16-bit number; LIT_NONE when none.
SHORT ListSelection(HWND page, ULONG id);
