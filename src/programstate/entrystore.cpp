// Entries of a panel: one allocation each, pointers kept in blocks.
#include "programstate/entrystore.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "programstate/panel.h"

namespace {

std::atomic<long> allocationsLeft{-1};

// An entry with room for a name of nameRoom bytes (its NUL included), zeroed.
PanelEntry* NewEntry(size_t nameRoom = kEntryNameSize) {
  long left = allocationsLeft.load();
  if (left == 0) return nullptr;
  if (left > 0) allocationsLeft.store(left - 1);
  nameRoom = std::clamp<size_t>(nameRoom, 1, kEntryNameSize);
  auto* entry = static_cast<PanelEntry*>(std::calloc(1, offsetof(PanelEntry, name) + nameRoom));
  if (entry != nullptr) entry->nameRoom = static_cast<USHORT>(nameRoom);
  return entry;
}

// The bytes of a stored name, its NUL included, cut to what an entry can hold.
size_t StoredLength(PCSZ name) { return std::min(std::strlen(name) + 1, size_t(kEntryNameSize)); }

void CopyName(PanelEntry* entry, PCSZ name, size_t length) {
  std::memcpy(entry->name, name, length - 1);
  entry->name[length - 1] = '\0';
}

int FoldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// The first eight bytes of a name folded as CompareItems folds them, the first in the highest
// byte and zeros after the end: keys in integer order are names in CompareItems order, as far
// as eight bytes tell.
uint64_t SortKey(const char* name) {
  uint64_t key = 0;
  int i = 0;
  for (; i < 8 && name[i] != '\0'; ++i)
    key = key << 8 | static_cast<uint64_t>(FoldAscii(static_cast<unsigned char>(name[i])));
  return i == 0 ? 0 : key << (8 * (8 - i));
}

bool Before(const PanelEntry* a, const PanelEntry* b) {
  return ComparePanelNames(a->name, b->name) < 0;
}

}  // namespace

int CompareItems(PCSZ a, PCSZ b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    int difference = FoldAscii(*x) - FoldAscii(*y);
    if (difference != 0 || *x == '\0') return difference;
  }
}

int CompareItems(const PanelEntry& a, const PanelEntry& b) { return CompareItems(a.name, b.name); }

int ComparePanelNames(PCSZ a, PCSZ b) {
  int order = CompareItems(a, b);
  return order != 0 ? order : std::strcmp(a, b);
}

PanelEntry* PanelEntryStore::Append() { return InsertAt(Count()); }

PanelEntry* PanelEntryStore::InsertAt(LONG index) {
  PanelEntry* entry = NewEntry();
  if (entry == nullptr) return nullptr;
  if (!slots_.insert(static_cast<size_t>(index), entry)) {
    std::free(entry);
    return nullptr;
  }
  return entry;
}

PanelEntry* PanelEntryStore::Append(PCSZ name) { return InsertAt(Count(), name); }

PanelEntry* PanelEntryStore::InsertAt(LONG index, PCSZ name) {
  size_t length = StoredLength(name != nullptr ? name : "");
  PanelEntry* entry = NewEntry(length);
  if (entry == nullptr) return nullptr;
  CopyName(entry, name != nullptr ? name : "", length);
  if (!slots_.insert(static_cast<size_t>(index), entry)) {
    std::free(entry);
    return nullptr;
  }
  return entry;
}

PanelEntry* PanelEntryStore::Rename(LONG index, PCSZ name) {
  if (index < 0 || index >= Count() || name == nullptr) return nullptr;
  PanelEntry*& slot = slots_[static_cast<size_t>(index)];
  size_t length = StoredLength(name);
  if (length > slot->nameRoom) {
    PanelEntry* larger = NewEntry(length);
    if (larger == nullptr) return nullptr;
    std::memcpy(larger, slot, offsetof(PanelEntry, name));
    larger->nameRoom = static_cast<USHORT>(length);
    std::free(slot);
    slot = larger;
  }
  CopyName(slot, name, length);
  return slot;
}

void PanelEntryStore::Move(LONG from, LONG to) {
  LONG count = Count();
  if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
  auto first = slots_.begin();
  if (from < to)
    std::rotate(first + from, first + from + 1, first + to + 1);
  else
    std::rotate(first + to, first + from, first + from + 1);
}

void PanelEntryStore::RemoveAt(LONG index) {
  if (index < 0 || index >= Count()) return;
  std::free(slots_[static_cast<size_t>(index)]);
  slots_.erase(static_cast<size_t>(index));
}

void PanelEntryStore::Clear() {
  for (size_t i = 0; i < slots_.size(); ++i) std::free(slots_[i]);
  slots_.clear();
}

void PanelEntryStore::Sort() {
  // Each entry is sorted by a key made once of its first eight letters, folded as CompareItems
  // folds them, so most comparisons are one of two integers beside each other in memory; only
  // names that agree in those eight letters are compared whole.
  struct Keyed {
    uint64_t key;
    PanelEntry* entry;
  };
  std::vector<Keyed> flat;
  try {
    flat.reserve(slots_.size());
  } catch (const std::bad_alloc&) {
    // No room for a flat copy: sort in place, slower but without memory of its own.
    std::sort(slots_.begin(), slots_.end(), Before);
    return;
  }
  for (size_t i = 0; i < slots_.size(); ++i) flat.push_back({SortKey(slots_[i]->name), slots_[i]});
  std::sort(flat.begin(), flat.end(), [](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    return ComparePanelNames(a.entry->name, b.entry->name) < 0;
  });
  for (size_t i = 0; i < flat.size(); ++i) slots_[i] = flat[i].entry;
}

LONG PanelEntryStore::LowerBound(PCSZ name) const {
  size_t low = 0, high = slots_.size();
  while (low < high) {
    size_t middle = low + (high - low) / 2;
    if (ComparePanelNames(slots_[middle]->name, name) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  return static_cast<LONG>(low);
}

namespace korvane::panels::testing {
void FailEntryAllocationsAfter(long successes) { allocationsLeft.store(successes); }
}  // namespace korvane::panels::testing
