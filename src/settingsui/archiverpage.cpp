// The Archivers page (dialog 2300): the five archivers in a list; the one chosen shows its
// commands, switches, identifying bytes (as hexadecimal digits) and ident offset, and goes back
// into the settings when another one is chosen or the notebook stores its pages.
#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "launch/startprogram.h"
#include "resources/settingsids.h"
#include "settingsui/pages.h"

namespace {

// Edits one archiver record at a time through a shared set of fields. A selection in the list
// makes Choose store the fields into the previous record and then show the new one, so
// selectedArchiver must name the record on display until that store is done. The identifying bytes
// make a round trip: ShowArchiver turns them into hexadecimal digits and ParseIdent turns the
// digits back. Filling the page resets the selection, after which StoreArchiverPage does nothing
// until a row is chosen.
constexpr SHORT kNone = -1;
constexpr LONG kCommandLimit = 260;
constexpr LONG kDefaultLimit = 32;  // the entry field's own
constexpr LONG kIdentTextLength = 19;

// Index into settings.archivers of the record the fields hold, not necessarily the row highlighted
// in the list: during LN_SELECT the two differ until Choose has caught up.
SHORT selectedArchiver = kNone;

// The commands and their switches, field by field.
void ShowCommands(HWND page, const ArchiverDef& a) {
  ShowInField(page, ID_ARCARCHIVE, a.archiveCmd, kCommandLimit);
  ShowInField(page, ID_ARCARCHIVESW, a.archiveSwitches, kDefaultLimit);
  ShowInField(page, ID_ARCEXTRACT, a.extractCmd, kCommandLimit);
  ShowInField(page, ID_ARCEXTRACTSW, a.extractSwitches, kDefaultLimit);
  ShowInField(page, ID_ARCLISTCMD, a.listCmd, kCommandLimit);
  ShowInField(page, ID_ARCLISTSW, a.listSwitches, kDefaultLimit);
}

// Each buffer's own size bounds its query, so the limits set by ShowCommands and the sizes of the
// record's arrays need not match for the copy to stay in bounds.
void StoreCommands(HWND page, ArchiverDef& a) {
  QueryField(page, ID_ARCARCHIVE, a.archiveCmd, sizeof a.archiveCmd);
  QueryField(page, ID_ARCEXTRACT, a.extractCmd, sizeof a.extractCmd);
  QueryField(page, ID_ARCLISTCMD, a.listCmd, sizeof a.listCmd);
  QueryField(page, ID_ARCARCHIVESW, a.archiveSwitches, sizeof a.archiveSwitches);
  QueryField(page, ID_ARCEXTRACTSW, a.extractSwitches, sizeof a.extractSwitches);
  QueryField(page, ID_ARCLISTSW, a.listSwitches, sizeof a.listSwitches);
}

void ShowArchiver(HWND page, SHORT row) {
  const ArchiverDef& a = settings.archivers[row];
  WinSetDlgItemText(page, ID_ARCNAME, a.name);
  CHAR hex[2 * sizeof a.ident + 1] = "";
  // Stops at the terminating NUL or one short of the array's end. Each byte takes two digits at 2
  // * i, and the size of 3 leaves room for the NUL that the next pair overwrites. The unsigned
  // cast keeps bytes from 0x80 up at two digits; sign-extended, 0x8b would print as ffffff8b and
  // be cut to ff.
  for (size_t i = 0; a.ident[i] != '\0' && i + 1 < sizeof a.ident; ++i)
    std::snprintf(hex + 2 * i, 3, "%02x", static_cast<unsigned char>(a.ident[i]));
  WinSetDlgItemText(page, ID_ARCIDENT, hex);
  WinSendDlgItemMsg(page, ID_ARCOFFSET, SPBM_SETCURRENTVALUE, MPFROMLONG(a.identOffset), MPVOID);
  ShowCommands(page, a);
}

void Choose(HWND page) {
  // The store comes before selectedArchiver changes, because the fields still hold the old
  // record's values although the list has already moved on.
  if (selectedArchiver != kNone) StoreArchiverPage(page);
  const SHORT row = ListSelection(page, ID_ARCLIST);
  if (row < 0 || row >= kArchivers) return;
  selectedArchiver = row;
  ShowArchiver(page, row);
}

void Browse(HWND page, ULONG field) {
  CHAR chosen[CCHMAXPATH];
  // A result other than 0 leaves the field as it was. The chosen path reaches the settings with
  // the next StoreArchiverPage.
  if (FileDialog("Select archiver program..", "*.exe", chosen) == 0)
    ShowInField(page, field, chosen, kCommandLimit);
}

void FillArchiverPage(HWND page) {
  SetItemFonts(page, ID_ARCLIST, 322, "10.Helv.Normal");
  // Forgetting the selection before the fields are emptied keeps a later store from writing blanks
  // into the record that was being edited.
  selectedArchiver = kNone;
  WinSendDlgItemMsg(page, ID_ARCLIST, LM_DELETEALL, MPVOID, MPVOID);
  // Rows are appended in table order, so a row number serves directly as an index into
  // settings.archivers.
  for (const ArchiverDef& a : settings.archivers)
    WinSendDlgItemMsg(page, ID_ARCLIST, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(a.name));
  static PCSZ offsets[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  WinSendDlgItemMsg(page, ID_ARCOFFSET, SPBM_SETARRAY, MPFROMP(offsets), MPFROMLONG(10));
  // Nothing is shown until a row is chosen.
  for (ULONG id : {ID_ARCNAME, ID_ARCIDENT}) WinSetDlgItemText(page, id, "");
  ShowCommands(page, ArchiverDef{});
}

void PaintArchiverPage(HWND page) {
  PaintPage(page,
            {{4, 1, 446, 310, kSunken}, {11, 241, 409, 64, kRaised}, {204, 168, 216, 61, kSunken}},
            {{6, 1, 624, 388, kSunken}, {15, 301, 573, 80, kRaised}, {271, 210, 317, 76, kSunken}});
}

}  // namespace

// Reads the text in pairs of digits, so "1f8b" gives 1 * 16 + 15 = 31 and 8 * 16 + 11 = 139. A
// pair with a character that is no hexadecimal digit, or a last digit without a partner, becomes
// 0xFF. Digits beyond size - 1 bytes are ignored, and size must be at least 1 for the terminator.
void ParseIdent(PCSZ text, PSZ ident, size_t size) {
  const size_t length = std::strlen(text);
  size_t n = 0;
  for (size_t i = 0; i < length && n + 1 < size; i += 2) {
    int high = -1, low = -1;
    auto digit = [](CHAR c) {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    high = digit(text[i]);
    if (i + 1 < length) low = digit(text[i + 1]);
    const int byte = high < 0 || low < 0 ? 0xFF : high * 16 + low;
    if (byte == 0) break;  // the bytes are kept NUL-terminated
    ident[n++] = static_cast<CHAR>(byte);
  }
  ident[n] = '\0';
}

void StoreArchiverPage(HWND page) {
  if (selectedArchiver == kNone) return;
  ArchiverDef& a = settings.archivers[selectedArchiver];
  QueryField(page, ID_ARCNAME, a.name, sizeof a.name);
  CHAR hex[kIdentTextLength + 1];
  QueryField(page, ID_ARCIDENT, hex, sizeof hex);
  ParseIdent(hex, a.ident, sizeof a.ident);
  LONG offset = 0;
  // With a buffer length of 0 the spin button returns the index of the current entry instead of
  // its text. The entries are "0" to "9" in order, so the index is the offset itself.
  WinSendDlgItemMsg(page, ID_ARCOFFSET, SPBM_QUERYVALUE, MPFROMP(&offset),
                    MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
  a.identOffset = offset;
  StoreCommands(page, a);
}

MRESULT ArchiverPageProc(HWND page, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: FillArchiverPage(page); return MRFROMLONG(FALSE);
    case WM_PAINT: PaintArchiverPage(page); return 0;
    case WM_CONTROL:
      if (SHORT1FROMMP(mp1) == ID_ARCLIST && SHORT2FROMMP(mp1) == LN_SELECT) Choose(page);
      return 0;
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case ID_ARCBROWSEARCHIVE: Browse(page, ID_ARCARCHIVE); return 0;
        case ID_ARCBROWSEEXTRACT: Browse(page, ID_ARCEXTRACT); return 0;
        case ID_ARCBROWSELIST: Browse(page, ID_ARCLISTCMD); return 0;
        default: return WinDefDlgProc(page, msg, mp1, mp2);
      }
    default: return WinDefDlgProc(page, msg, mp1, mp2);
  }
}
