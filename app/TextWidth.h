#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 text as a terminal shows it, by byte offsets into the text. Widths
// are the C library's (wcwidth) under its C.UTF-8 locale, named rather than
// taken from the environment. A character, for the cursor, is a grapheme
// cluster as terminals draw it: a code point with the combining marks and
// zero-width code points that follow it, and in Indic scripts a virama with
// the consonant after it. A tab is drawn as a blank. What a terminal could
// take for a control, or could not draw, is drawn as an escape of plain
// characters, so the screen and the count of columns always agree: a byte
// that is not part of valid UTF-8 or a control byte as "\xff", a code point
// the library finds unprintable as "\u0085".

// Whether c is a continuation byte of a UTF-8 sequence.
inline bool isContinuation(unsigned char c) {
  return (c & 0xc0) == 0x80;
}
// The offset after the character at `at`, which must be < text.size().
size_t nextCharacter(std::string_view text, size_t at);
// The offset of the character before `at`, which must be > 0.
size_t previousCharacter(std::string_view text, size_t at);
// Columns the code point (or stray byte) at `at` takes as drawn.
int characterWidth(std::string_view text, size_t at);
// Columns of text[from, to) as drawn.
size_t displayWidth(std::string_view text, size_t from, size_t to);
// Appends to `drawn` the bytes that draw text[from, to): displayWidth columns.
void appendDrawn(std::string& drawn, std::string_view text, size_t from, size_t to);
