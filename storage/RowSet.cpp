#include "storage/RowSet.h"

#include <cassert>
#include <functional>
#include <string_view>

size_t rowHash(const Relation& table, int32_t row) {
  size_t hash = 0;
  for (const Attribute& column : table.columns()) {
    size_t cell = std::hash<std::string_view>{}(column.cell(row));
    hash ^= cell + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
  }
  return hash;
}

bool rowsEqual(const Relation& a, int32_t i, const Relation& b, int32_t j) {
  const std::vector<Attribute>& left = a.columns();
  const std::vector<Attribute>& right = b.columns();
  for (size_t c = 0; c < left.size(); ++c) {
    if (left[c].cell(i) != right[c].cell(j)) {
      return false;
    }
  }
  return true;
}

RowSet::RowSet(const Relation& table, size_t capacityRows)
    : table(table), capacityRows(capacityRows) {
  // At most half the slots in use keeps the probe runs short.
  size_t capacity = 16;
  while (capacity < capacityRows * 2) {
    capacity *= 2;
  }
  slots.assign(capacity, Slot{});
}

size_t RowSet::findSlot(const Relation& other, int32_t row, size_t hash) const {
  const uint32_t tag = tagOf(hash);
  size_t i = hash & mask();
  while (slots[i].row != kEmpty &&
         !(slots[i].tag == tag && rowsEqual(table, slots[i].row, other, row))) {
    i = (i + 1) & mask();
  }
  return i;
}

bool RowSet::contains(const Relation& other, int32_t row, size_t hash) const {
  return slots[findSlot(other, row, hash)].row != kEmpty;
}

void RowSet::fill(size_t slot, int32_t row, size_t hash) {
  assert(count < capacityRows && "a RowSet never grows: size it for every row it gets");
  slots[slot] = Slot{tagOf(hash), row};
  ++count;
}

bool RowSet::addIfAbsent(const Relation& other, int32_t row, size_t hash, int32_t asRow) {
  const size_t i = findSlot(other, row, hash);
  if (slots[i].row != kEmpty) {
    return false;
  }
  fill(i, asRow, hash);
  return true;
}

void RowSet::addEveryRow() {
  forEachRowHash(table, [&](int32_t row, size_t hash) { addIfAbsent(table, row, hash, row); });
}
