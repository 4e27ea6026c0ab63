#include "app/GraphemeBreak.h"

#include <algorithm>

namespace {

constexpr char32_t kFirstHangulSyllable = 0xac00;
constexpr char32_t kLastHangulSyllable = 0xd7a3;
// Each leading consonant and vowel start an LV syllable, followed by the 27
// LVT syllables that add a trailing consonant.
constexpr char32_t kSyllablesPerLV = 28;

}  // namespace

GraphemeProperties graphemePropertiesOf(int32_t value) {
  if (value < 0) {
    return {};
  }
  const auto point = static_cast<char32_t>(value);
  if (point >= kFirstHangulSyllable && point <= kLastHangulSyllable) {
    return {(point - kFirstHangulSyllable) % kSyllablesPerLV == 0 ? GraphemeClass::LV
                                                                  : GraphemeClass::LVT,
            0};
  }
  const GraphemeRange* end = kGraphemeRanges + kGraphemeRangeCount;
  const GraphemeRange* range = std::upper_bound(
      kGraphemeRanges, end, point,
      [](char32_t wanted, const GraphemeRange& candidate) { return wanted < candidate.first; });
  if (range == kGraphemeRanges || (--range)->last < point) {
    return {};
  }
  return {range->kind, range->flags};
}
