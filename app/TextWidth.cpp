#include "app/TextWidth.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

int sequenceLength(unsigned char lead) {
  if (lead >= 0xc2 && lead <= 0xdf) {
    return 2;
  }
  if (lead >= 0xe0 && lead <= 0xef) {
    return 3;
  }
  if (lead >= 0xf0 && lead <= 0xf4) {
    return 4;
  }
  return 1;
}

// The length of the code point at `at`: a whole valid sequence, else 1.
size_t codePointLength(std::string_view text, size_t at) {
  const size_t length = static_cast<size_t>(sequenceLength(static_cast<unsigned char>(text[at])));
  if (at + length > text.size()) {
    return 1;
  }
  for (size_t i = 1; i < length; ++i) {
    if (!isContinuation(static_cast<unsigned char>(text[at + i]))) {
      return 1;
    }
  }
  return length;
}

// The code point at `at`, or -1 for a byte that begins no valid sequence.
int32_t codePointAt(std::string_view text, size_t at) {
  const size_t length = codePointLength(text, at);
  const auto lead = static_cast<unsigned char>(text[at]);
  if (length == 1) {
    return lead < 0x80 ? lead : -1;
  }
  int32_t value = lead & (0x7f >> length);
  for (size_t i = 1; i < length; ++i) {
    value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3f);
  }
  return value;
}

struct Range {
  int32_t first;
  int32_t last;
};

// Combining marks and other characters that take no column of their own.
constexpr std::array<Range, 12> kZeroWidth{{
    {0x0300, 0x036f},
    {0x0483, 0x0489},
    {0x0591, 0x05bd},
    {0x0610, 0x061a},
    {0x064b, 0x065f},
    {0x1ab0, 0x1aff},
    {0x1dc0, 0x1dff},
    {0x200b, 0x200f},
    {0x20d0, 0x20ff},
    {0xfe00, 0xfe0f},
    {0xfe20, 0xfe2f},
    {0xe0100, 0xe01ef},
}};

// East Asian wide and fullwidth characters and the common emoji: two columns.
constexpr std::array<Range, 20> kWide{{
    {0x1100, 0x115f},   {0x231a, 0x231b},   {0x2329, 0x232a},   {0x23e9, 0x23ec},
    {0x2e80, 0x303e},   {0x3041, 0x33ff},   {0x3400, 0x4dbf},   {0x4e00, 0x9fff},
    {0xa000, 0xa4cf},   {0xa960, 0xa97f},   {0xac00, 0xd7a3},   {0xf900, 0xfaff},
    {0xfe10, 0xfe19},   {0xfe30, 0xfe6f},   {0xff00, 0xff60},   {0xffe0, 0xffe6},
    {0x1f300, 0x1f64f}, {0x1f900, 0x1f9ff}, {0x20000, 0x2fffd}, {0x30000, 0x3fffd},
}};

template <size_t N>
bool inRanges(const std::array<Range, N>& ranges, int32_t value) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](const Range& r) { return value >= r.first && value <= r.last; });
}

bool isZeroWidthAt(std::string_view text, size_t at) {
  return inRanges(kZeroWidth, codePointAt(text, at));
}

}  // namespace

size_t nextCharacter(std::string_view text, size_t at) {
  at += codePointLength(text, at);
  // Combining marks go with the character before them.
  while (at < text.size() && isZeroWidthAt(text, at)) {
    at += codePointLength(text, at);
  }
  return at;
}

size_t previousCharacter(std::string_view text, size_t at) {
  for (;;) {
    size_t start = at - 1;
    for (size_t back = std::min<size_t>(4, at); back >= 2; --back) {
      const auto lead = static_cast<unsigned char>(text[at - back]);
      if (!isContinuation(lead) && codePointLength(text, at - back) == back) {
        start = at - back;
        break;
      }
    }
    if (start == 0 || !isZeroWidthAt(text, start)) {
      return start;
    }
    at = start;
  }
}

int characterWidth(std::string_view text, size_t at) {
  const int32_t value = codePointAt(text, at);
  if (inRanges(kZeroWidth, value)) {
    return 0;
  }
  return inRanges(kWide, value) ? 2 : 1;
}

size_t displayWidth(std::string_view text, size_t from, size_t to) {
  size_t columns = 0;
  for (size_t at = from; at < to; at += codePointLength(text, at)) {
    columns += static_cast<size_t>(characterWidth(text, at));
  }
  return columns;
}
