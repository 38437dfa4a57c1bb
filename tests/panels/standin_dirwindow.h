// A stand-in for the DirWindow list control: it keeps rows, flags and the header the way the
// real control does and answers the same messages, without painting. The panel tests and the
// panel benchmarks give it to the panel model as its list window.
#pragma once

#include <string>
#include <vector>

#include "panels/dirwindow_msgs.h"
#include "programstate/chunkedarray.h"

namespace standin {

struct Row {
  std::string text;
  int directory = 0;
  int selected = 0;
};

struct ListState {
  korvane::panels::ChunkedArray<Row, 128> rows;
  std::string headerLeft, headerRight;
  int active = 0;
  // How often each message arrived, for tests that count sends.
  int inserts = 0, deletes = 0, clears = 0, textSets = 0, headerSets = 0;
};

inline constexpr PCSZ kClassName = "StandInDirWindow";

// Registers the class on the calling thread's anchor block.
bool RegisterStandInClass(HAB hab);
// The state of a stand-in list, or nullptr for any other window.
ListState* StateOf(HWND list);
// All row texts in order.
std::vector<std::string> RowTexts(HWND list);
// Indices of the selected rows.
std::vector<LONG> SelectedRows(HWND list);

}  // namespace standin
