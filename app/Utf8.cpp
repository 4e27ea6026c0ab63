/*
 * Decodes UTF-8 forwards and backwards, and encodes it. codePointLength alone judges validity;
 * codePointAt and previousCodePoint follow its answer, so steps either way from a boundary meet
 * the same boundaries.
 */
#include "app/Utf8.h"

#include <algorithm>

size_t codePointLength(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 1;
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    // The second byte's range narrows after some leads: 0xe0 and 0xf0 would otherwise admit
    // overlong forms, 0xed surrogates, 0xf4 values past U+10FFFF.
    low = lead == 0xe0 ? 0xa0 : 0x80;
    high = lead == 0xed ? 0x9f : 0xbf;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    low = lead == 0xf0 ? 0x90 : 0x80;
    high = lead == 0xf4 ? 0x8f : 0xbf;
  }
  // Must precede the reads below, which would run past the end of a sequence cut short.
  if (length == 1 || at + length > text.size()) {
    return 1;
  }
  const auto second = static_cast<unsigned char>(text[at + 1]);
  if (second < low || second > high) {
    return 1;
  }
  for (size_t i = 2; i < length; ++i) {
    if (!isContinuation(static_cast<unsigned char>(text[at + i]))) {
      return 1;
    }
  }
  return length;
}

int32_t codePointAt(std::string_view text, size_t at) {
  const size_t length = codePointLength(text, at);
  const auto lead = static_cast<unsigned char>(text[at]);
  if (length == 1) {
    return lead < 0x80 ? lead : kNotACodePoint;
  }
  // The shift leaves the lead's payload bits: for e2 82 ac the mask is 0x0f, and the value grows
  // 0x2, 0x82, 0x20ac.
  int32_t value = lead & (0x7f >> length);
  for (size_t i = 1; i < length; ++i) {
    value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3f);
  }
  return value;
}

size_t previousCodePoint(std::string_view text, size_t at) {
  // Starting at min(4, at) keeps at - back from wrapping below zero; at 1 the loop is skipped.
  for (size_t back = std::min<size_t>(4, at); back >= 2; --back) {
    if (codePointLength(text, at - back) == back) {
      return at - back;
    }
  }
  return at - 1;
}

void appendUtf8(std::string& text, int32_t point) {
  const auto value = static_cast<uint32_t>(point);
  // Each bound picks the shortest form: 0xe9 takes two bytes, c3 a9.
  if (value < 0x80) {
    text += static_cast<char>(value);
  } else if (value < 0x800) {
    text += static_cast<char>(0xc0 | (value >> 6));
    text += static_cast<char>(0x80 | (value & 0x3f));
  } else if (value < 0x10000) {
    text += static_cast<char>(0xe0 | (value >> 12));
    text += static_cast<char>(0x80 | ((value >> 6) & 0x3f));
    text += static_cast<char>(0x80 | (value & 0x3f));
  } else {
    text += static_cast<char>(0xf0 | (value >> 18));
    text += static_cast<char>(0x80 | ((value >> 12) & 0x3f));
    text += static_cast<char>(0x80 | ((value >> 6) & 0x3f));
    text += static_cast<char>(0x80 | (value & 0x3f));
  }
}
