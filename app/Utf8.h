#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Code points of UTF-8 text by byte offsets. Overlong forms, surrogates,
// values past U+10FFFF and sequences cut short are not valid: each of their
// bytes stands for itself.

constexpr int32_t kNotACodePoint = -1;

// Whether c is a continuation byte of a UTF-8 sequence.
inline bool isContinuation(unsigned char c) {
  return (c & 0xc0) == 0x80;
}
// The length of the valid UTF-8 sequence at `at` < text.size(), else 1.
size_t codePointLength(std::string_view text, size_t at);
// The code point at `at` < text.size(), or kNotACodePoint for a byte that
// begins no valid sequence.
int32_t codePointAt(std::string_view text, size_t at);
// The offset of the code point (or stray byte) that ends at `at` > 0.
size_t previousCodePoint(std::string_view text, size_t at);
// Appends the UTF-8 form of point, a code point (not a surrogate).
void appendUtf8(std::string& text, int32_t point);
