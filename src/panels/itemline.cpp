// Display lines of entries, the header's free space and the information line.
#include "panels/itemline.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "panels/dirwindow_msgs.h"
#include "panels/panelmodel.h"
#include "platform/dos.h"
#include "pm/pmtext.h"
#include "programstate/globals.h"
#include "programstate/mainthread.h"

namespace korvane::panels {
namespace {

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Appends text and then spaces until the text takes width cells.
void AppendPadded(std::string& line, PCSZ text, LONG width) {
  line += text;
  LONG length = DisplayLength(text);
  if (length < width) line.append(static_cast<size_t>(width - length), ' ');
}

// Two decimal digits of a value below 100.
char* PutTwoDigits(char* out, int value, char leadingZero) {
  out[0] = value >= 10 ? static_cast<char>('0' + value / 10 % 10) : leadingZero;
  out[1] = static_cast<char>('0' + value % 10);
  return out + 2;
}

// "hh:mm  dd-Mon-yy" into out (16 characters), as FormatDateTime gives it.
char* PutDateTime(char* out, USHORT writeDate, USHORT writeTime) {
  int hours = writeTime >> 11, minutes = (writeTime >> 5) & 0x3F;
  int day = writeDate & 0x1F, month = (writeDate >> 5) & 0x0F, years = writeDate >> 9;
  // The year is shown in two digits for every year, so a date of 2026 keeps the line as wide
  // as one of 1994.
  const char* monthName = month >= 1 && month <= 12 ? kMonths[month - 1] : "???";
  out = PutTwoDigits(out, hours, '0');
  *out++ = ':';
  out = PutTwoDigits(out, minutes, '0');
  *out++ = ' ';
  *out++ = ' ';
  out = PutTwoDigits(out, day, ' ');
  *out++ = '-';
  out = std::copy(monthName, monthName + 3, out);
  *out++ = '-';
  return PutTwoDigits(out, (years + 80) % 100, '0');
}

// The attribute letters "RHSA", a "-" for each one not set (4 characters).
char* PutAttributes(char* out, ULONG attributes) {
  *out++ = attributes & FILE_READONLY ? 'R' : '-';
  *out++ = attributes & FILE_HIDDEN ? 'H' : '-';
  *out++ = attributes & FILE_SYSTEM ? 'S' : '-';
  *out++ = attributes & FILE_ARCHIVED ? 'A' : '-';
  return out;
}

// The size right-aligned in at least nine characters, as "%9lld" writes it.
char* PutSize(char* out, long long size) {
  char digits[24];
  int count = 0;
  unsigned long long magnitude = size < 0 ? 0ULL - static_cast<unsigned long long>(size)
                                          : static_cast<unsigned long long>(size);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (size < 0) digits[count++] = '-';
  for (int pad = count; pad < 9; ++pad) *out++ = ' ';
  while (count > 0) *out++ = digits[--count];
  return out;
}

}  // namespace

LONG DisplayLength(PCSZ text) {
  // Cells of the list font: a wide character takes two, a combining mark none; a stray byte of
  // a name in another encoding counts as one character of its own.
  LONG length = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  for (; *p; ++p) {
    if (*p >= 0x80) return length + (LONG)korvane::pm::TextCells(reinterpret_cast<PCSZ>(p));
    ++length;
  }
  return length;
}

std::string FormatDateTime(USHORT writeDate, USHORT writeTime) {
  char text[16];
  char* end = PutDateTime(text, writeDate, writeTime);
  return std::string(text, end);
}

std::string FormatAttributes(ULONG attributes) {
  char text[4];
  PutAttributes(text, attributes);
  return std::string(text, sizeof text);
}

std::string FormatItemLine(const PanelEntry& entry, LONG nameWidth) {
  bool directory = entry.attributes & FILE_DIRECTORY;
  PCSZ name = entry.name[0] == kDirMarker ? entry.name + 1 : entry.name;
  std::string line;
  line.reserve(static_cast<size_t>(nameWidth > 0 ? nameWidth : 0) + 64);
  AppendPadded(line, name, nameWidth);
  // The columns after the name: size (blank for a directory), attributes, time and date.
  char tail[64];
  char* out = tail;
  *out++ = ' ';
  if (directory) {
    out = std::fill_n(out, 9, ' ');
  } else {
    out = PutSize(out, static_cast<long long>(entry.size));
  }
  *out++ = ' ';
  out = PutAttributes(out, entry.attributes);
  *out++ = ' ';
  out = PutDateTime(out, entry.writeDate, entry.writeTime);
  if (!directory) *out++ = ' ';
  line.append(tail, out);
  return line;
}

std::string FormatFreeSpace(ULONGLONG freeBytes, int denomination, int useDenomination) {
  ULONGLONG shown = freeBytes;
  const char* unit = "b";
  if (denomination == 1) {
    shown = freeBytes >> 10;
    unit = "kb";
  } else if (denomination != 0) {
    shown = freeBytes >> 20;
    unit = "mb";
  }
  char text[40];
  std::snprintf(text, sizeof text, "%" PRIu64 "%s", static_cast<uint64_t>(shown),
                useDenomination ? unit : "");
  return text;
}

std::string FormatInfoLine(const PanelStats& stats) {
  char text[160];
  std::snprintf(text, sizeof text,
                "Dirs: %03" PRId32 "/%03" PRId32 "    Files: %03" PRId32 "/%03" PRId32
                "    Bytes: %08" PRId64 "/%08" PRId64,
                stats.selectedDirs, stats.dirs, stats.selectedFiles, stats.files,
                static_cast<int64_t>(stats.selectedBytes), static_cast<int64_t>(stats.totalBytes));
  return text;
}

}  // namespace korvane::panels

using namespace korvane::panels;

LONG MakeItemLine(HWND list, LONG index, int replace) {
  if (!OnMainThread()) {
    LONG answer = 0;
    RunOnMainThread([&] { answer = MakeItemLine(list, index, replace); });
    return answer;
  }
  Panel& panel = panels[PanelIndexOf(list)];
  if (index < 0 || index >= panel.entries.Count()) return -1;
  const PanelEntry& entry = panel.entries[index];
  // The whole line goes to the list, however long: a name of 255 characters makes a line
  // longer than a row hands back, and the list keeps it whole for showing and scrolling.
  std::string line = FormatItemLine(entry, panel.nameWidth);
  if (replace) {
    WinSendMsg(list, DWM_SETITEMTEXT, MPFROMROW(index), MPFROMP(line.c_str()));
  } else {
    USHORT directory = (entry.attributes & FILE_DIRECTORY) ? 1 : 0;
    WinSendMsg(list, DWM_INSERTITEM, MPFROMROW(index, directory), MPFROMP(line.c_str()));
  }
  return index;
}

namespace {

// The free space of the file system holding the panel's directory when the list shows one on
// this drive, else the drive's.
bool FreeBytesFor(HWND list, int drive, ULONGLONG& freeBytes) {
  const Panel& panel = panels[PanelIndexOf(list)];
  ULONGLONG total = 0;
  FSALLOCATE allocation{};
  if (panel.loaded && panel.drive == drive && panel.path[0] != '\0' &&
      korvane::platform::QueryPathSpace(panel.path, allocation, total, freeBytes) == NO_ERROR)
    return true;
  if (DosQueryFSInfo(static_cast<ULONG>(drive), FSIL_ALLOC, &allocation, sizeof allocation) !=
      NO_ERROR)
    return false;
  // The product is taken in 128 bits and capped, so no drive size wraps the text.
  unsigned __int128 product = static_cast<unsigned __int128>(allocation.cSectorUnit) *
                              allocation.cUnitAvail * allocation.cbSector;
  freeBytes = product > UINT64_MAX ? UINT64_MAX : static_cast<ULONGLONG>(product);
  return true;
}

}  // namespace

int ShowFreeSpace(HWND list, int drive) {
  if (!OnMainThread()) {
    int answer = 0;
    RunOnMainThread([&] { answer = ShowFreeSpace(list, drive); });
    return answer;
  }
  if (drive < 1 || drive > 26) return 1;
  ULONGLONG freeBytes = 0;
  if (!FreeBytesFor(list, drive, freeBytes)) return 1;
  FSINFO volume{};
  if (DosQueryFSInfo(static_cast<ULONG>(drive), FSIL_VOLSER, &volume, sizeof volume) != NO_ERROR)
    return 1;
  CHAR label[sizeof volume.vol.szVolLabel];
  size_t length = volume.vol.cch < sizeof label ? volume.vol.cch : sizeof label - 1;
  std::memcpy(label, volume.vol.szVolLabel, length);
  label[length] = '\0';
  std::string text = FormatFreeSpace(freeBytes, settings.denomination, settings.useDenomination);
  WinSendMsg(list, DWM_SETHEADER, MPFROMP(label), MPFROMP(text.c_str()));
  return 0;
}

void CountSelection(HWND list, int panelIndex) {
  if (!OnMainThread()) return RunOnMainThread([&] { CountSelection(list, panelIndex); });
  HandlePostedSelections(list);
  if (panelIndex < 0 || panelIndex > 1) return;
  Panel& panel = panels[panelIndex];
  panel.stats.selectedFiles = 0;
  panel.stats.selectedDirs = 0;
  panel.stats.selectedBytes = 0;
  LONG count = panel.stats.dirs + panel.stats.files;
  if (count > panel.entries.Count()) count = panel.entries.Count();
  // Each answer must lie after the last one and inside the panel; anything else ends the
  // count instead of looping or reading past the entries.
  LONG previous = kNoRow;
  for (LONG row = ROWFROMMR(WinSendMsg(list, DWM_QUERYNEXTSELECTED, MPFROMROW(kNoRow), MPVOID));
       row != kNoRow && row > previous && row < count;
       row = ROWFROMMR(WinSendMsg(list, DWM_QUERYNEXTSELECTED, MPFROMROW(row), MPVOID))) {
    const PanelEntry& entry = panel.entries[row];
    panel.stats.selectedBytes += entry.size;
    if (entry.name[0] == kDirMarker)
      ++panel.stats.selectedDirs;
    else
      ++panel.stats.selectedFiles;
    previous = row;
  }
}

void ShowInfoLine(HWND list) {
  if (!OnMainThread()) return RunOnMainThread([&] { ShowInfoLine(list); });
  std::string text = FormatInfoLine(panels[PanelIndexOf(list)].stats);
  // The whole current text is compared, so an unchanged line is never written again.
  CHAR current[256];
  LONG length = WinQueryWindowText(infoLine, sizeof current, current);
  if (length < 0) length = 0;
  current[length < static_cast<LONG>(sizeof current) ? length : sizeof current - 1] = '\0';
  if (text != current) WinSetWindowText(infoLine, text.c_str());
}

void RefreshSourceInfo(HWND window, int info, int free) {
  if (!OnMainThread()) return RunOnMainThread([&] { RefreshSourceInfo(window, info, free); });
  Panel& panel = panels[PanelIndexOf(sourceList)];
  if (info) ShowInfoLine(sourceList);
  if (free && panel.loaded) ShowFreeSpace(sourceList, panel.drive);
}
