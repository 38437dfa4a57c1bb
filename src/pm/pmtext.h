// Text measures the program needs without drawing: the cells a text takes in the fixed-pitch
// list font.
#pragma once

#include <cstddef>
#include <string_view>

namespace korvane::pm {

// Cells of a UTF-8 text in a fixed-pitch line: two for an East Asian wide character, none for
// a combining mark, one for anything else (a byte that starts no valid sequence included).
size_t TextCells(std::string_view utf8);

}  // namespace korvane::pm
