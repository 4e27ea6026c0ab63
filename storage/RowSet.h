#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "storage/Interrupt.h"
#include "storage/Relation.h"
#include "storage/RowHash.h"

// Operands of at most this many rows each are compared row by row by union
// and difference: cheaper than building a RowSet, and the work stays bounded.
inline constexpr int32_t kSmallOperandRows = 8;

// A set of distinct rows of one table, held as row positions in an open
// addressing table of 6-byte slots sized once, for the rows it is expected
// to hold. The table may gain rows while indexed; it must outlive the set.
class RowSet {
 public:
  // How full the slots may get when the set holds every row it was made
  // for: the fuller, the less memory and the longer the probes.
  enum class Fill { kFourFifths, kHalf };

  // A set for up to capacityRows rows of table.
  RowSet(const Relation& table, size_t capacityRows, Fill fill = Fill::kFourFifths);

  // The row in the set equal to row `row` of other, whose hash is `hash`, or
  // -1 when there is none.
  int32_t find(const Relation& other, int32_t row, size_t hash) const;
  // Whether row `row` of other, whose hash is `hash`, equals a row in the set.
  bool contains(const Relation& other, int32_t row, size_t hash) const {
    return find(other, row, hash) >= 0;
  }

  // When no row equal to row `row` of the indexed table, whose hash is
  // `hash`, is in the set, adds it and returns true. One probe does both. The
  // set must hold fewer rows than it was made for.
  bool addIfAbsent(int32_t row, size_t hash);

  // Adds the distinct rows the indexed table holds now.
  void addEveryRow();

  size_t size() const { return count; }

  // Calls visit(row, hash) for every row of rows, in order. The hash of each
  // row is worked out a fixed distance ahead of its visit and its slot
  // fetched then, so that the probes of a large set keep that many cache
  // misses in flight instead of waiting on each. A stop asked for ends the
  // visits between two batches of rows.
  template <typename Visit>
  void forEachRowHash(const Relation& rows, Visit visit) const {
    constexpr int32_t kAhead = 32;
    constexpr int32_t kBatch = 16;  // rows between two looks for a stop
    size_t hashes[kAhead];
    const int32_t total = rows.rowCount();
    const auto fetch = [&](int32_t row) {
      const size_t hash = rowHash(rows, row);
      hashes[row % kAhead] = hash;
      // A probe run often goes on into the next cache line.
      const auto slot = reinterpret_cast<uintptr_t>(&slots[home(hash)]);
      __builtin_prefetch(reinterpret_cast<const void*>(slot));
      __builtin_prefetch(reinterpret_cast<const void*>(slot + 64));
    };
    for (int32_t row = 0; row < std::min(kAhead, total); ++row) {
      fetch(row);
    }
    for (int32_t row = 0; row < total; ++row) {
      if (row % kBatch == 0 && interruptRequested()) {
        return;
      }
      const size_t hash = hashes[row % kAhead];
      if (row + kAhead < total) {
        fetch(row + kAhead);
      }
      visit(row, hash);
    }
  }

 private:
  static constexpr size_t kNoSlot = SIZE_MAX;
  // All zero when empty, so that a new table is untouched zero pages. Six
  // bytes, unaligned: a 16-bit tag passes over all but one unequal row in
  // 65,536 as well as a wider one, and the table takes a quarter less.
  struct [[gnu::packed]] Slot {
    uint16_t tag;      // the hash's high bits, to pass over most unequal rows
    int32_t rowAfter;  // the row plus one; 0 in an empty slot
    bool empty() const { return rowAfter == 0; }
    int32_t row() const { return rowAfter - 1; }
  };
  static_assert(sizeof(Slot) == 6);
  // How the slots were had: from malloc, or mapped (from mapping, of
  // mappedBytes) where a large table asks for huge pages.
  struct Free {
    Free() noexcept {}
    Free(void* from, size_t bytes) noexcept : mapping(from), mappedBytes(bytes) {}
    void operator()(Slot* block) const;
    void* mapping = nullptr;
    size_t mappedBytes = 0;
  };

  static uint16_t tagOf(size_t hash) { return static_cast<uint16_t>(hash >> 48); }
  // The first slot of hash's probe run: its low 32 bits scaled to the slot
  // count, so that they pick apart from the tag's high bits.
  size_t home(size_t hash) const {
    return (uint64_t{static_cast<uint32_t>(hash)} * slotCount) >> 32;
  }
  // The slot of the row equal to row `row` of other, or the empty slot that
  // ends its probe run; kNoSlot when the probe went round a full table.
  size_t findSlot(const Relation& other, int32_t row, size_t hash) const;
  // slotsWanted empty slots, held in slots.
  void allocateSlots(size_t slotsWanted);
  // Maps the first bytes of the slots up front where that pays.
  void prefault(size_t bytes);
  // Puts row `row` into the empty slot `slot`.
  void fill(size_t slot, int32_t row, size_t hash);

  const Relation& table;
  std::unique_ptr<Slot[], Free> slots;
  size_t slotCount = 0;
  size_t count = 0;
  [[maybe_unused]] size_t capacityRows;  // read by the assertion only
};

// The probe runs once for every row of both operands: inline, like the hash.
inline size_t RowSet::findSlot(const Relation& other, int32_t row, size_t hash) const {
  const uint16_t tag = tagOf(hash);
  size_t i = home(hash);
  // Bounded by the table's size, so that even a full table, which the
  // capacity rule rules out, ends the probe instead of spinning for good.
  for (size_t probes = 0; probes < slotCount; ++probes) {
    if (slots[i].empty() || (slots[i].tag == tag && rowsEqual(table, slots[i].row(), other, row))) {
      return i;
    }
    i = i + 1 == slotCount ? 0 : i + 1;
  }
  return kNoSlot;
}

inline int32_t RowSet::find(const Relation& other, int32_t row, size_t hash) const {
  const size_t i = findSlot(other, row, hash);
  return i == kNoSlot || slots[i].empty() ? -1 : slots[i].row();
}

inline void RowSet::fill(size_t slot, int32_t row, size_t hash) {
  assert(count < capacityRows && "a RowSet never grows: size it for every row it gets");
  assert(5 * (count + 1) <= 4 * slotCount && "never more than four fifths of the slots in use");
  slots[slot] = Slot{tagOf(hash), row + 1};
  ++count;
}

inline bool RowSet::addIfAbsent(int32_t row, size_t hash) {
  const size_t i = findSlot(table, row, hash);
  if (i == kNoSlot) {
    assert(false && "a RowSet never grows: size it for every row it gets");
    return true;  // absent all the same: the row is not lost, only not indexed
  }
  if (!slots[i].empty()) {
    return false;
  }
  fill(i, row, hash);
  return true;
}
