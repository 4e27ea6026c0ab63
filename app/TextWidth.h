#pragma once

#include <cstddef>
#include <string_view>

// UTF-8 text as a terminal shows it, by byte offsets into the text: where
// each character starts and ends, and how many columns it takes. A byte that
// is not part of a valid UTF-8 character counts as a character of its own.

// Whether c is a continuation byte of a UTF-8 sequence.
inline bool isContinuation(unsigned char c) {
  return (c & 0xc0) == 0x80;
}
// The offset after the character at `at`, which must be < text.size().
size_t nextCharacter(std::string_view text, size_t at);
// The offset of the character before `at`, which must be > 0.
size_t previousCharacter(std::string_view text, size_t at);
// Columns the character at `at` takes on a terminal: 0, 1 or 2.
int characterWidth(std::string_view text, size_t at);
// Columns of text[from, to).
size_t displayWidth(std::string_view text, size_t from, size_t to);
