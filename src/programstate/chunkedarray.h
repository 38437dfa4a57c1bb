// An indexable sequence kept in blocks of at most kBlock elements.
//
// A panel of 100,000 entries must take an insertion or a removal in the middle without moving
// the whole array: here an insertion moves at most one block's elements and renumbers the block
// starts, and a lookup by index is a binary search over the block starts, with the block found
// last remembered so that walking the rows in order costs nothing extra. The panel's entry store
// and the row keepers of the list windows share it.
//
// Failures are values: every operation that allocates answers false when memory ran out and
// leaves the array as it was.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

namespace korvane::panels {

template <typename T, size_t kBlock = 512>
class ChunkedArray {
 public:
  static_assert(kBlock >= 2, "a block must be able to split");

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  T& operator[](size_t index) { return Locate(index); }
  const T& operator[](size_t index) const { return const_cast<ChunkedArray*>(this)->Locate(index); }

  void clear() {
    blocks_.clear();
    starts_.clear();
    size_ = 0;
    cached_ = 0;
  }

  bool push_back(T value) { return insert(size_, std::move(value)); }

  // Inserts before position index (index == size() appends).
  bool insert(size_t index, T value) {
    if (index > size_) return false;
    size_t block = 0;
    try {
      // Appending goes to a fresh block when the last one is full, so that a directory read in
      // order fills every block completely.
      if (blocks_.empty() || (index == size_ && blocks_.back().size() == kBlock)) {
        AppendBlock();
        block = blocks_.size() - 1;
      } else {
        block = index == size_ ? blocks_.size() - 1 : BlockOf(index);
        if (blocks_[block].size() == kBlock) {
          Split(block);
          if (index - starts_[block] > blocks_[block].size()) ++block;
        }
      }
      std::vector<T>& items = blocks_[block];
      items.insert(items.begin() + (index - starts_[block]), std::move(value));
    } catch (const std::bad_alloc&) {
      return false;
    }
    ++size_;
    cached_ = block;
    Renumber(block + 1);
    return true;
  }

  void erase(size_t index) {
    if (index >= size_) return;
    size_t block = BlockOf(index);
    std::vector<T>& items = blocks_[block];
    items.erase(items.begin() + (index - starts_[block]));
    --size_;
    if (items.empty()) {
      blocks_.erase(blocks_.begin() + block);
      starts_.erase(starts_.begin() + block);
      cached_ = 0;
    }
    Renumber(block);
  }

  // Takes every element out, in order, into one plain vector (for sorting) and leaves the array
  // empty. Answers false and changes nothing when memory ran out.
  bool TakeAll(std::vector<T>& out) {
    try {
      out.clear();
      out.reserve(size_);
      for (std::vector<T>& items : blocks_)
        for (T& item : items) out.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
      return false;
    }
    clear();
    return true;
  }

  // Refills the array from a plain vector, blocks full. Answers false when memory ran out;
  // the elements not yet put back then stay in the vector, from position size() on.
  bool PutAll(std::vector<T>& in) {
    clear();
    try {
      for (size_t i = 0; i < in.size(); ++i) {
        if (blocks_.empty() || blocks_.back().size() == kBlock) AppendBlock();
        blocks_.back().push_back(std::move(in[i]));
        ++size_;
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    in.clear();
    return true;
  }

  // A random-access iterator over the elements, for algorithms that must work in place.
  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;
    iterator() = default;
    iterator(ChunkedArray* array, difference_type index) : array_(array), index_(index) {}
    reference operator*() const { return (*array_)[static_cast<size_t>(index_)]; }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type n) const { return *(*this + n); }
    iterator& operator++() {
      ++index_;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++index_;
      return old;
    }
    iterator& operator--() {
      --index_;
      return *this;
    }
    iterator operator--(int) {
      iterator old = *this;
      --index_;
      return old;
    }
    iterator& operator+=(difference_type n) {
      index_ += n;
      return *this;
    }
    iterator& operator-=(difference_type n) {
      index_ -= n;
      return *this;
    }
    friend iterator operator+(iterator it, difference_type n) { return it += n; }
    friend iterator operator+(difference_type n, iterator it) { return it += n; }
    friend iterator operator-(iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const iterator& a, const iterator& b) {
      return a.index_ - b.index_;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.index_ == b.index_; }
    friend auto operator<=>(const iterator& a, const iterator& b) { return a.index_ <=> b.index_; }

   private:
    ChunkedArray* array_ = nullptr;
    difference_type index_ = 0;
  };
  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, static_cast<std::ptrdiff_t>(size_)); }

  // Physical room, for memory accounting.
  size_t BlockCount() const { return blocks_.size(); }

 private:
  size_t BlockOf(size_t index) {
    if (cached_ < blocks_.size() && index >= starts_[cached_] &&
        index < starts_[cached_] + blocks_[cached_].size())
      return cached_;
    auto above = std::upper_bound(starts_.begin(), starts_.end(), index);
    cached_ = static_cast<size_t>(above - starts_.begin()) - 1;
    return cached_;
  }

  T& Locate(size_t index) {
    size_t block = BlockOf(index);
    return blocks_[block][index - starts_[block]];
  }

  // Adds an empty block at the end; both tables stay in step if this throws.
  void AppendBlock() {
    std::vector<T> items;
    items.reserve(kBlock);
    blocks_.reserve(blocks_.size() + 1);
    starts_.reserve(starts_.size() + 1);
    starts_.push_back(size_);
    blocks_.push_back(std::move(items));
  }

  // Moves the upper half of a full block into a new block after it.
  void Split(size_t block) {
    // Reserve everything before changing anything, so that a failure leaves all as it was.
    std::vector<T> upper;
    upper.reserve(kBlock);
    blocks_.reserve(blocks_.size() + 1);
    starts_.reserve(starts_.size() + 1);
    std::vector<T>& items = blocks_[block];
    size_t half = items.size() / 2;
    for (size_t i = half; i < items.size(); ++i) upper.push_back(std::move(items[i]));
    items.erase(items.begin() + half, items.end());
    blocks_.insert(blocks_.begin() + block + 1, std::move(upper));
    starts_.insert(starts_.begin() + block + 1, starts_[block] + half);
    cached_ = block;
  }

  void Renumber(size_t from) {
    for (size_t b = from; b < blocks_.size(); ++b)
      starts_[b] = b == 0 ? 0 : starts_[b - 1] + blocks_[b - 1].size();
  }

  std::vector<std::vector<T>> blocks_;
  std::vector<size_t> starts_;
  size_t size_ = 0;
  size_t cached_ = 0;
};

}  // namespace korvane::panels
