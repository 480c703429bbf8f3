// A hash table from CellKey to a small value, stored flat: open addressing with
// linear probing and deletion by backward shift, so an entry costs its key and
// value and no node of its own. The key 0 marks a free slot (no cell has it).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/cell_key.h"

namespace engine {

template <class V>
class CellKeyMap {
 public:
  V* find(CellKey key) {
    if (entries_.empty()) return nullptr;
    for (std::size_t i = home(key);; i = next(i)) {
      if (entries_[i].key == key) return &entries_[i].value;
      if (entries_[i].key == 0) return nullptr;
    }
  }
  const V* find(CellKey key) const { return const_cast<CellKeyMap*>(this)->find(key); }

  // The value of key, inserting V{} when there is none.
  V& operator[](CellKey key) {
    if ((size_ + 1) * 4 > entries_.size() * 3) grow();
    std::size_t i = home(key);
    for (; entries_[i].key != 0; i = next(i))
      if (entries_[i].key == key) return entries_[i].value;
    entries_[i] = {key, V{}};
    ++size_;
    return entries_[i].value;
  }

  void erase(CellKey key) {
    if (entries_.empty()) return;
    std::size_t hole = home(key);
    for (; entries_[hole].key != key; hole = next(hole))
      if (entries_[hole].key == 0) return;
    // Pull back every later entry of the probe run that may move into the hole.
    for (std::size_t i = next(hole); entries_[i].key != 0; i = next(i)) {
      const std::size_t distance_home = (i - home(entries_[i].key)) & mask();
      const std::size_t distance_hole = (i - hole) & mask();
      if (distance_home >= distance_hole) {
        entries_[hole] = std::move(entries_[i]);
        hole = i;
      }
    }
    entries_[hole] = Entry{};
    --size_;
  }

 private:
  struct Entry {
    CellKey key = 0;
    V value{};
  };

  std::size_t mask() const { return entries_.size() - 1; }
  std::size_t next(std::size_t i) const { return (i + 1) & mask(); }
  std::size_t home(CellKey key) const {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return static_cast<std::size_t>(key) & mask();
  }

  void grow() {
    std::vector<Entry> old = std::move(entries_);
    entries_.assign(old.empty() ? 16 : old.size() * 2, Entry{});
    size_ = 0;
    for (Entry& e : old)
      if (e.key != 0) (*this)[e.key] = std::move(e.value);
  }

  std::vector<Entry> entries_;  // a power of two in size
  std::size_t size_ = 0;
};

}  // namespace engine
