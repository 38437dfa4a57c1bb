// Text measures the program needs without drawing: the cells a text takes in the fixed-pitch
// list font.
#pragma once

#include <cstddef>
#include <string_view>

namespace korvane::pm {

// Cells of a UTF-8 text in a fixed-pitch line: two for an East Asian wide character, none for
// a combining mark, one for anything else (a byte that starts no valid sequence included).
size_t TextCells(std::string_view utf8);
// The byte offset where a line scrolled by `cells` cells starts: past every character that
// begins in the cells scrolled away, with its marks. `skipped` gets the cells actually passed,
// one more than asked when a wide character stood across the edge.
size_t SkipCells(std::string_view utf8, size_t cells, size_t* skipped);
// The longest start of a text of at most `bytes` bytes that splits no UTF-8 sequence and
// parts no character from the marks that sit on it.
size_t CutWhole(std::string_view utf8, size_t bytes);

}  // namespace korvane::pm
