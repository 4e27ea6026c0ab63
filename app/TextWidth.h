#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/Utf8.h"

// UTF-8 text as a terminal shows it, by byte offsets into the text. A
// character, for the cursor, is an extended grapheme cluster by Unicode's
// rules (UAX #29: a letter with its marks, a Hangul syllable of jamo, an
// emoji with its modifier, variation selector or ZWJ sequence, a flag of two
// regional indicators), and an Indic consonant joined by its virama to the
// one before. Widths are the C library's (wcwidth) under its C.UTF-8 locale,
// named rather than taken from the environment, summed over a cluster,
// except that an emoji cluster takes the columns of its first emoji and
// U+FE0F makes an emoji of a narrow one: two columns. A tab is drawn as a
// blank. What a terminal could take for a control, could not draw, or draws
// as nothing, is a character of its own drawn as an escape of plain
// characters, so the screen and the count of columns always agree: a byte
// that is not part of valid UTF-8 or a control byte as "\xff", a code point
// the library finds unprintable or a format character of no width (U+200B,
// U+FEFF, U+2060, a ZWJ outside an emoji sequence, ...) as "\u200b".

// The offset after the character at `at`, which must be < text.size().
size_t nextCharacter(std::string_view text, size_t at);
// The offset of the character before `at`, which must be > 0.
size_t previousCharacter(std::string_view text, size_t at);
// Columns of text[from, to) as drawn; from starts a character.
size_t displayWidth(std::string_view text, size_t from, size_t to);
// Appends to `drawn` the bytes that draw text[from, to): displayWidth columns.
void appendDrawn(std::string& drawn, std::string_view text, size_t from, size_t to);
