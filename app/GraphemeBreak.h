#pragma once

#include <cstddef>
#include <cstdint>

// The classes of Unicode's grapheme cluster rules (UAX #29) that a code
// point belongs to, from the table that scripts/make_grapheme_table.py
// generates (app/GraphemeTable.cpp).

enum class GraphemeClass : uint8_t {
  Other,
  CR,
  LF,
  Control,
  Extend,
  ZWJ,
  RegionalIndicator,
  Prepend,
  SpacingMark,
  L,
  V,
  T,
  LV,
  LVT,
};

// Flags beside the class.
constexpr uint8_t kPictographic = 1;        // Extended_Pictographic
constexpr uint8_t kEmojiVariationBase = 2;  // drawn as an emoji, two columns, before U+FE0F

struct GraphemeRange {
  char32_t first;
  char32_t last;
  GraphemeClass kind;
  uint8_t flags;
};

// Sorted, not overlapping; a code point in none is Other with no flags.
extern const GraphemeRange kGraphemeRanges[];
extern const size_t kGraphemeRangeCount;

struct GraphemeProperties {
  GraphemeClass kind = GraphemeClass::Other;
  uint8_t flags = 0;
};

// The class and flags of the code point value (any int32_t: what is not a
// code point is Other).
GraphemeProperties graphemePropertiesOf(int32_t value);
