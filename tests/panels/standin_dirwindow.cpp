// The stand-in list: rows in a chunked array, so that inserting into a list of 100,000 rows
// costs what it costs in the real control and not a move of the whole list.
#include "standin_dirwindow.h"

#include <cstring>

namespace standin {
namespace {

// The size counts the terminating zero, so it must be at least 1: with 0, size - 1 wraps round and
// the copy is no longer bounded. With size 5, "abcdefg" arrives as "abcd".
void CopyOut(const std::string& text, PSZ buffer, size_t size) {
  size_t length = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

// A null text becomes an empty string, so a header can be cleared by sending null for either half.
std::string Cut(PCSZ text, size_t most) {
  std::string value = text != nullptr ? text : "";
  if (value.size() > most) value.resize(most);
  return value;
}

// The window owns its ListState: WM_CREATE allocates it into the window's own storage and
// WM_DESTROY frees it. A pointer kept from StateOf is dangling once the list is destroyed.
MRESULT Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ListState* state = static_cast<ListState*>(WinQueryWindowPtr(hwnd, QWL_USER));
  switch (msg) {
    case WM_CREATE: WinSetWindowPtr(hwnd, QWL_USER, new ListState); return 0;
    case WM_DESTROY:
      delete state;
      WinSetWindowPtr(hwnd, QWL_USER, nullptr);
      return 0;
  }
  // Messages can arrive before WM_CREATE or after WM_DESTROY. There is no state to work on then,
  // so they get default handling.
  if (state == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  auto& rows = state->rows;
  LONG count = static_cast<LONG>(rows.size());
  switch (msg) {
    case DWM_INSERTITEM: {
      LONG row = ROWFROMMP(mp1);
      // Counted before the range check, so a refused insert still counts as a send; deletes and
      // text changes are counted the same way.
      ++state->inserts;
      // A row equal to the count is valid here and appends, whereas the other row messages stop at
      // count - 1.
      if (row < 0 || row > count) return 0;
      Row item;
      item.text = static_cast<PCSZ>(mp2) != nullptr ? static_cast<PCSZ>(mp2) : "";
      item.directory = SHORT2FROMMP(mp1) ? 1 : 0;
      rows.insert(static_cast<size_t>(row), std::move(item));
      return 0;
    }
    case DWM_DELETEITEM: {
      LONG row = ROWFROMMP(mp1);
      ++state->deletes;
      if (row >= 0 && row < count) rows.erase(static_cast<size_t>(row));
      return 0;
    }
    case DWM_CLEAR:
      ++state->clears;
      rows.clear();
      return 0;
    case DWM_SETACTIVE: state->active = SHORT1FROMMP(mp1) ? 1 : 0; return 0;
    case DWM_SETHEADER:
      ++state->headerSets;
      state->headerLeft = Cut(static_cast<PCSZ>(mp1), kHeaderTextMax);
      state->headerRight = Cut(static_cast<PCSZ>(mp2), kHeaderTextMax);
      return 0;
    case DWM_QUERYITEMTEXT: {
      LONG row = ROWFROMMP(mp1);
      PSZ buffer = static_cast<PSZ>(mp2);
      if (buffer == nullptr) return 0;
      // A row out of range yields an empty string, so the caller never reads what its buffer held
      // before. The buffer must have room for kRowTextMax + 1 bytes.
      CopyOut(row >= 0 && row < count ? rows[static_cast<size_t>(row)].text : "", buffer,
              kRowTextMax + 1);
      return 0;
    }
    case DWM_SETITEMTEXT: {
      LONG row = ROWFROMMP(mp1);
      ++state->textSets;
      if (row >= 0 && row < count)
        rows[static_cast<size_t>(row)].text =
            static_cast<PCSZ>(mp2) != nullptr ? static_cast<PCSZ>(mp2) : "";
      return 0;
    }
    case DWM_QUERYNEXTSELECTED: {
      LONG after = ROWFROMMP(mp1);
      // The search starts behind the given row, so a caller can feed each answer back in. With
      // rows 1 and 4 selected, -1 gives 1, 1 gives 4, and 4 gives kNoRow.
      for (LONG row = after < 0 ? 0 : after + 1; row < count; ++row)
        if (rows[static_cast<size_t>(row)].selected) return MRFROMROW(row);
      return MRFROMROW(kNoRow);
    }
    case DWM_SETSELECTION: {
      LONG row = ROWFROMMP(mp1);
      if (row >= 0 && row < count)
        rows[static_cast<size_t>(row)].selected = SHORT1FROMMP(mp2) ? 1 : 0;
      return MRFROMSHORT(1);
    }
    case DWM_QUERYHEADER:
      if (mp2 != nullptr) CopyOut(state->headerLeft, static_cast<PSZ>(mp2), kHeaderTextMax + 1);
      return 0;
    case DWM_QUERYTOPINDEX:
    case DWM_SETTOPINDEX:
    case DWM_QUERYROWS:
    case DWM_SETFILECOLORS:
    case DWM_SETDIRCOLORS: return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

bool RegisterStandInClass(HAB hab) {
  // The extra window bytes asked for here are the slot at QWL_USER where Proc keeps the state
  // pointer.
  return WinRegisterClass(hab, kClassName, Proc, 0, sizeof(void*)) != FALSE;
}

// The class name is compared first because another class may keep something else at QWL_USER, and
// the cast would misread it.
ListState* StateOf(HWND list) {
  CHAR name[64] = "";
  WinQueryClassName(list, sizeof name, name);
  if (std::strcmp(name, kClassName) != 0) return nullptr;
  return static_cast<ListState*>(WinQueryWindowPtr(list, QWL_USER));
}

std::vector<std::string> RowTexts(HWND list) {
  std::vector<std::string> texts;
  if (ListState* state = StateOf(list))
    for (size_t i = 0; i < state->rows.size(); ++i) texts.push_back(state->rows[i].text);
  return texts;
}

std::vector<LONG> SelectedRows(HWND list) {
  std::vector<LONG> selected;
  if (ListState* state = StateOf(list))
    for (size_t i = 0; i < state->rows.size(); ++i)
      if (state->rows[i].selected) selected.push_back(static_cast<LONG>(i));
  return selected;
}

}  // namespace standin
