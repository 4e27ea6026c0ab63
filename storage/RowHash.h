#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "storage/Relation.h"
#include "storage/SameText.h"

// The hash and the equality of rows that union and difference match by. Both
// are inline: they run once or twice for every row of both operands, and
// the calls cost a twentieth of a union of 10M rows.

namespace row_hash {

constexpr uint64_t kLow = 0x9e3779b97f4a7c15ULL;
constexpr uint64_t kHigh = 0xd6e8feb86659fd93ULL;

// The two halves of the 128-bit product of a and b, folded: every bit of
// either factor reaches the low bits, which pick the slot, and the high ones,
// which make the tag (storage/RowSet.h), so no finishing pass is needed.
inline uint64_t fold(uint64_t a, uint64_t b) {
  __extension__ using Wide = unsigned __int128;
  const Wide product = static_cast<Wide>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

// Values are mostly short: one of up to 16 bytes is read in two loads and
// mixed in with one wide multiply, far cheaper than a general byte hash.
inline uint64_t mixInValue(uint64_t hash, std::string_view value) {
  const char* text = value.data();
  const size_t size = value.size();
  uint64_t low = 0;
  uint64_t high = 0;
  if (size > 16) {
    // Whole 16-byte pieces, then the last 16 bytes, which may overlap them.
    for (size_t at = 0; at + 16 < size; at += 16) {
      hash = fold(load64(text + at) ^ hash ^ kLow, load64(text + at + 8) ^ kHigh);
    }
    low = load64(text + size - 16);
    high = load64(text + size - 8);
  } else if (size >= 8) {
    low = load64(text);
    high = load64(text + size - 8);
  } else if (size > 0) {
    low = tailAt(text, size);
  }
  // The length goes in too: the loads above may overlap.
  return fold(low ^ hash ^ kLow, high ^ kHigh ^ (size * kLow));
}

}  // namespace row_hash

// A hash of the values of row `row` of table; equal rows hash alike.
inline size_t rowHash(const Relation& table, int32_t row) {
  uint64_t hash = 0;
  for (const Attribute& column : table.columns()) {
    hash = row_hash::mixInValue(hash, column.cell(row));
  }
  return hash;
}

// Whether row i of a equals row j of b, tables with the same number of columns.
inline bool rowsEqual(const Relation& a, int32_t i, const Relation& b, int32_t j) {
  const std::vector<Attribute>& left = a.columns();
  const std::vector<Attribute>& right = b.columns();
  for (size_t c = 0; c < left.size(); ++c) {
    if (!sameText(left[c].cell(i), right[c].cell(j))) {
      return false;
    }
  }
  return true;
}
