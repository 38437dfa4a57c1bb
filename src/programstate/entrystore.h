// The entry array of one panel.
//
// The routines of the panel model address entries by index as into a plain array
// (entries[i].name), but the array of a big directory must take insertions and removals in
// the middle cheaply: each entry lives in its own allocation, as long as its name needs, and
// the store keeps the pointers in blocks (ChunkedArray), so an insertion moves a few kilobytes
// of pointers and a sort swaps pointers instead of records.
//
// The number of slots the panel model speaks of (Panel::capacity) is a logical count that the
// model keeps by its own rules; it does not depend on how much the store has allocated.
#pragma once

#include "platform/types.h"
#include "programstate/chunkedarray.h"

struct PanelEntry;

class PanelEntryStore {
 public:
  PanelEntryStore() = default;
  ~PanelEntryStore() { Clear(); }
  PanelEntryStore(const PanelEntryStore&) = delete;
  PanelEntryStore& operator=(const PanelEntryStore&) = delete;

  LONG Count() const { return static_cast<LONG>(slots_.size()); }
  PanelEntry& operator[](LONG index) { return *slots_[static_cast<size_t>(index)]; }
  const PanelEntry& operator[](LONG index) const { return *slots_[static_cast<size_t>(index)]; }

  // A new zeroed entry at the end, or at index; nullptr when memory ran out (nothing changed).
  // With a name the entry holds that name and has room for just it; without one it has room
  // for any name.
  PanelEntry* Append();
  PanelEntry* InsertAt(LONG index);
  PanelEntry* Append(PCSZ name);
  PanelEntry* InsertAt(LONG index, PCSZ name);
  // Gives the entry at index a new name, moving it to a larger allocation when the name needs
  // one; the entry's other fields stay. Answers the entry (references to it taken before may
  // be stale), or nullptr when memory ran out and the entry kept its old name.
  PanelEntry* Rename(LONG index, PCSZ name);
  // Moves the entry at from so that it ends up at position to, the others keeping their order.
  // Needs no memory, so a rename or refresh can never lose an entry on the way.
  void Move(LONG from, LONG to);
  void RemoveAt(LONG index);
  void Clear();

  // Sorts by the panel's order: CompareItems, and byte order between names that differ only
  // in letter case (which a case-sensitive host file system allows).
  void Sort();

  // The first position whose entry does not sort before the name (same order as Sort).
  LONG LowerBound(PCSZ name) const;

 private:
  korvane::panels::ChunkedArray<PanelEntry*, 512> slots_;
};

// The sort order of two names: ASCII letters compared without case, every other byte by its
// code; the difference of the first differing characters.
int CompareItems(PCSZ a, PCSZ b);
int CompareItems(const PanelEntry& a, const PanelEntry& b);
// The order of the panel: CompareItems first, byte order between case twins.
int ComparePanelNames(PCSZ a, PCSZ b);

namespace korvane::panels::testing {
// Makes entry allocations fail after the given number of further successes (-1: never), so
// that the out-of-memory paths can be tested.
void FailEntryAllocationsAfter(long successes);
}  // namespace korvane::panels::testing
