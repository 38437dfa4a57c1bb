// The block array under the panel entries and the list rows, against a plain vector.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "programstate/chunkedarray.h"
#include "programstate/entrystore.h"
#include "programstate/panel.h"

using korvane::panels::ChunkedArray;

namespace {

// Reads through operator[] rather than the iterators, so each comparison also tests finding an
// index across blocks.
template <typename Array>
std::vector<int> Contents(Array& array) {
  std::vector<int> out;
  for (size_t i = 0; i < array.size(); ++i) out.push_back(array[i]);
  return out;
}

TEST(ChunkedArray, RandomInsertsAndErasesMatchAPlainVector) {
  ChunkedArray<int, 4> array;  // tiny blocks, so that splits and empty blocks happen often
  std::vector<int> expected;
  // The fixed seed repeats the same sequence on each run, so a failing step can be reproduced.
  std::mt19937 random(7);
  for (int step = 0; step < 5000; ++step) {
    // About two inserts for each erase, so the array grows to roughly 1,700 values while erases
    // keep thinning its blocks.
    if (expected.empty() || random() % 3 != 0) {
      size_t at = random() % (expected.size() + 1);
      ASSERT_TRUE(array.insert(at, step));
      expected.insert(expected.begin() + at, step);
    } else {
      size_t at = random() % expected.size();
      array.erase(at);
      expected.erase(expected.begin() + at);
    }
    // Comparing everything costs time in proportion to the length, so it is done at every 97th
    // step; the comparison after the loop covers the steps since 4947.
    if (step % 97 == 0) {
      ASSERT_EQ(Contents(array), expected) << "after step " << step;
    }
  }
  EXPECT_EQ(Contents(array), expected);
  EXPECT_FALSE(array.insert(array.size() + 1, 0));  // past the end: refused
  array.erase(array.size());                        // past the end: nothing
  EXPECT_EQ(Contents(array), expected);
}

TEST(ChunkedArray, AppendingFillsBlocksAndSortsInPlace) {
  ChunkedArray<int, 8> array;
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(array.push_back(100 - i));
  // 100 values in blocks of 8 need 12 full blocks and one of 4. Appending must therefore leave
  // full blocks behind it, not split them.
  EXPECT_EQ(array.BlockCount(), 13u);
  std::sort(array.begin(), array.end());
  for (int i = 0; i < 100; ++i) EXPECT_EQ(array[i], i + 1);
  std::vector<int> taken;
  ASSERT_TRUE(array.TakeAll(taken));
  EXPECT_TRUE(array.empty());
  EXPECT_EQ(taken.size(), 100u);
  ASSERT_TRUE(array.PutAll(taken));
  EXPECT_EQ(array.size(), 100u);
  EXPECT_EQ(array[99], 100);
}

TEST(ChunkedArray, KeepsMovableValuesWhole) {
  ChunkedArray<std::string, 3> array;
  // Inserting at i / 2 keeps hitting the middle, which forces full blocks of 3 to make room. A
  // string left empty by a move would show up as a length other than 40.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(array.insert(i / 2, std::string(40, char('a' + i))));
  std::vector<std::string> seen;
  for (size_t i = 0; i < array.size(); ++i) seen.push_back(array[i]);
  EXPECT_EQ(seen.size(), 20u);
  for (const std::string& text : seen) EXPECT_EQ(text.size(), 40u);
}

// Returns null when the store cannot allocate. The name is copied without a length check, so pass
// short ones; the entry stays at the given place until Sort is called.
PanelEntry* Add(PanelEntryStore& store, LONG at, PCSZ name) {
  PanelEntry* entry = store.InsertAt(at);
  if (entry) std::strcpy(entry->name, name);
  return entry;
}

TEST(PanelEntryStore, SortsMovesAndFindsPlaces) {
  PanelEntryStore store;
  for (PCSZ name : {"b", "A",
                    "\x1F"
                    "z",
                    "c", "B"})
    ASSERT_NE(Add(store, store.Count(), name), nullptr);
  store.Sort();
  std::vector<std::string> names;
  for (LONG i = 0; i < store.Count(); ++i) names.push_back(store[i].name);
  EXPECT_EQ(names, (std::vector<std::string>{"\x1Fz", "A", "B", "b", "c"}));
  EXPECT_EQ(store.LowerBound("A"), 1);
  EXPECT_EQ(store.LowerBound("a"), 2);  // case twins in byte order: "A" before "a"
  // "bb" belongs behind "B" and "b" and before "c", which stands at 4.
  EXPECT_EQ(store.LowerBound("bb"), 4);
  // The target is the index the entry has after the move, so 0 to 4 puts "c" back at the end of
  // five entries.
  store.Move(4, 0);
  EXPECT_STREQ(store[0].name, "c");
  store.Move(0, 4);
  EXPECT_STREQ(store[4].name, "c");
  store.RemoveAt(0);
  EXPECT_EQ(store.Count(), 4);
  store.RemoveAt(9);
  EXPECT_EQ(store.Count(), 4);
}

TEST(PanelEntryStore, AFailedAllocationChangesNothing) {
  PanelEntryStore store;
  ASSERT_NE(Add(store, 0, "a"), nullptr);
  // One more allocation succeeds and the next fails; -1 switches this off. The setting outlives
  // the store, so the checks in between are EXPECTs, which cannot leave the test before the reset.
  korvane::panels::testing::FailEntryAllocationsAfter(1);
  EXPECT_NE(Add(store, 1, "b"), nullptr);
  EXPECT_EQ(Add(store, 0, "c"), nullptr);
  korvane::panels::testing::FailEntryAllocationsAfter(-1);
  EXPECT_EQ(store.Count(), 2);
  // The refused insert was aimed at row 0, so "a" still being there shows that nothing was shifted
  // to make room.
  EXPECT_STREQ(store[0].name, "a");
}

}  // namespace
