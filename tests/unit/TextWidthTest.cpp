/*
 * Checks how text is cut into characters and how many columns they take on screen. Tables of cases
 * go through expectCharacters, which walks each text in both directions, counts its columns, and
 * counts again what appendDrawn gives for it. Further tests look at escapes, at a cluster without
 * end, and at each code point outside the surrogates against wcwidth. The rule running through
 * them is that the count and the drawn text agree, even where a character is replaced by an
 * escape.
 */
#include "app/TextWidth.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <wchar.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/Utf8.h"

namespace {

std::string utf8(char32_t value) {
  std::string text;
  appendUtf8(text, static_cast<int32_t>(value));
  return text;
}

// The offsets where each character starts, going forwards and backwards.
std::vector<size_t> startsForwards(std::string_view text) {
  std::vector<size_t> starts;
  for (size_t at = 0; at < text.size(); at = nextCharacter(text, at)) {
    starts.push_back(at);
  }
  return starts;
}

std::vector<size_t> startsBackwards(std::string_view text) {
  std::vector<size_t> starts;
  for (size_t at = text.size(); at > 0;) {
    at = previousCharacter(text, at);
    // Put in front, so that the offsets come out ascending and compare with the forward walk.
    starts.insert(starts.begin(), at);
  }
  return starts;
}

struct CharacterCase {
  const char* name;
  const char* text;
  std::vector<size_t> starts;
  size_t columns;
};

// A byte outside valid UTF-8 is a character of its own and takes four columns: in the sequence cut
// short, two such bytes and the letter a make 4 + 4 + 1 = 9. Literals are split before a letter
// such as b because a \x escape would take it as another hex digit.
const CharacterCase kCharacterCases[] = {
    {"ASCII", "abc", {0, 1, 2}, 3},
    {"a letter of two bytes", "n\xc3\xa9", {0, 1}, 2},
    {"wide characters", "\xe6\x97\xa5\xe6\x9c\xac", {0, 3}, 4},
    {"a combining accent goes with its letter", "e\xcc\x81x", {0, 3}, 2},
    {"a rocket",
     "a\xf0\x9f\x9a\x80"
     "b",
     {0, 1, 5},
     4},
    {"a high voltage sign",
     "a\xe2\x9a\xa1"
     "b",
     {0, 1, 4},
     4},
    {"a star",
     "a\xe2\xad\x90"
     "b",
     {0, 1, 4},
     4},
    {"Thai with two marks", "\xe0\xb8\x81\xe0\xb8\xb1\xe0\xb9\x89", {0}, 1},
    {"a Devanagari conjunct with a vowel sign",
     "\xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7\xe0\xa4\xbf",
     {0},
     3},
    {"a Hangul syllable of jamo", "\xe1\x84\x92\xe1\x85\xa1\xe1\x86\xab", {0}, 2},
    {"a precomposed Hangul syllable", "\xed\x95\x9c", {0}, 2},
    {"a stray byte", "a\xff", {0, 1}, 5},
    {"a sequence cut short",
     "\xe6\x97"
     "a",
     {0, 1, 2},
     9},
    {"an overlong form is two stray bytes", "\xc0\xaf", {0, 1}, 8},
    {"a surrogate is three stray bytes", "\xed\xa0\x80", {0, 1, 2}, 12},
    {"past U+10FFFF", "\xf4\x90\x80\x80", {0, 1, 2, 3}, 16},
    {"a control byte", "\x01", {0}, 4},
    {"a C1 control code point", "\xc2\x85", {0}, 6},
    {"a tab", "\t", {0}, 1},
};

// Grapheme clusters: the emoji sequences, flags, and the format characters
// that would draw as nothing.
#define FAMILY "\xf0\x9f\x91\xa8\u200d\xf0\x9f\x91\xa9\u200d\xf0\x9f\x91\xa7"
#define FLAG_US "\xf0\x9f\x87\xba\xf0\x9f\x87\xb8"
#define FLAG_FR "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7"
#define ROCKET "\xf0\x9f\x9a\x80"
// Starts are byte offsets: the family is three emoji of 4 bytes and two joiners of 3, so the a
// after it starts at 18. A joiner holds only between emoji; after the rocket and before b it is an
// escape of six columns, giving 2 + 6 + 1 = 9.
const CharacterCase kClusterCases[] = {
    {"a ZWJ family is one emoji", FAMILY "a", {0, 18}, 3},
    {"a flag is a pair of regional indicators", FLAG_US FLAG_FR, {0, 8}, 4},
    {"a regional indicator left over", FLAG_US "\xf0\x9f\x87\xab", {0, 8}, 3},
    {"an emoji with a skin tone", "\xf0\x9f\x91\x8b\xf0\x9f\x8f\xbd" ROCKET, {0, 8}, 4},
    {"a skin tone after a letter is drawn beside it", "a\xf0\x9f\x8f\xbd", {0}, 3},
    {"U+FE0F makes an emoji of a heart", "\xe2\x9d\xa4\ufe0f\xe2\x9d\xa4", {0, 6}, 3},
    {"a keycap",
     "1\ufe0f\u20e3"
     "2",
     {0, 7},
     3},
    {"a rainbow flag", "\xf0\x9f\x8f\xb3\ufe0f\u200d\xf0\x9f\x8c\x88", {0}, 2},
    {"a flag of tags",
     "\xf0\x9f\x8f\xb4\U000e0067\U000e0062\U000e0065\U000e006e\U000e0067\U000e007f",
     {0},
     2},
    {"a Hangul syllable and a trailing jamo", "\uac00\u11a8", {0}, 2},
    {"a combining mark after a wide character", "\u65e5\u0301", {0}, 2},
    {"a zero width space is drawn",
     "a\u200b"
     "b",
     {0, 1, 4},
     8},
    {"a byte order mark before OPEN", "\ufeffOP", {0, 3, 4}, 8},
    {"a word joiner", "\u2060", {0}, 6},
    {"a non-joiner",
     "a\u200c"
     "b",
     {0, 1, 4},
     8},
    {"a ZWJ alone",
     "a\u200d"
     "b",
     {0, 1, 4},
     8},
    {"a ZWJ after an emoji, before a letter",
     ROCKET "\u200d"
            "b",
     {0, 4, 7},
     9},
    {"a ZWJ before an emoji, after a letter", "a\u200d" ROCKET, {0, 1, 4}, 9},
    {"a right-to-left override",
     "\u202e"
     "ab",
     {0, 3, 4},
     8},
};

void expectCharacters(const CharacterCase& c) {
  const std::string_view text(c.text);
  EXPECT_EQ(startsForwards(text), c.starts) << c.name;
  EXPECT_EQ(startsBackwards(text), c.starts) << c.name;
  EXPECT_EQ(displayWidth(text, 0, text.size()), c.columns) << c.name;
  std::string drawn;
  appendDrawn(drawn, text, 0, text.size());
  // What is drawn takes the columns counted: an escape or the text itself.
  EXPECT_EQ(displayWidth(drawn, 0, drawn.size()), c.columns) << c.name;
}

TEST(TextWidth, CharactersAndColumns) {
  for (const CharacterCase& c : kCharacterCases) {
    expectCharacters(c);
  }
}

TEST(TextWidth, GraphemeClusters) {
  for (const CharacterCase& c : kClusterCases) {
    expectCharacters(c);
  }
}

TEST(TextWidth, FormatCharactersDrawnAsEscapes) {
  std::string drawn;
  // The joiner at the end has nothing to join, so it is escaped although it follows a flag.
  const std::string_view text = "\ufeffOPEN a\u200b" FLAG_US "\u200d";
  appendDrawn(drawn, text, 0, text.size());
  EXPECT_EQ(drawn, "\\ufeffOPEN a\\u200b" FLAG_US "\\u200d");
}

// A run of code points that would join for ever is cut into clusters that
// the cursor crosses in both directions alike, without going back far.
TEST(TextWidth, AnEndlessClusterIsCut) {
  std::string marks = "e";
  for (int i = 0; i < 100000; ++i) {
    marks += "\u0301";
  }
  // Each mark is two bytes, so the text has 200,001; one step back from its end must stop less
  // than 10,000 bytes away instead of reaching the e.
  const size_t last = previousCharacter(marks, marks.size());
  EXPECT_LT(last, marks.size());
  EXPECT_GT(last, marks.size() - 10000);
  EXPECT_LE(nextCharacter(marks, 0), 2000u);
}

// The format characters that take no column: drawn as escapes.
struct Range {
  char32_t first;
  char32_t last;
};
// A code point left out, such as U+2065 between two of the ranges, is held to the library's answer
// instead.
const Range kInvisibleFormats[] = {
    {0x61c, 0x61c},     {0x180e, 0x180e},   {0x200b, 0x200f},   {0x202a, 0x202e},
    {0x2060, 0x2064},   {0x2066, 0x206f},   {0xfeff, 0xfeff},   {0xfff9, 0xfffb},
    {0x13430, 0x13438}, {0x1bca0, 0x1bca3}, {0x1d173, 0x1d17a}, {0xe0001, 0xe0001},
};

bool isInvisibleFormat(char32_t value) {
  for (const Range& range : kInvisibleFormats) {
    if (value >= range.first && value <= range.last) {
      return true;
    }
  }
  return false;
}

// Every code point takes the columns the C library gives it under C.UTF-8;
// the ones it finds unprintable, the format characters it gives none, and
// the control bytes, are escapes.
TEST(TextWidth, EveryCodePointAsTheCLibraryCountsIt) {
  locale_t cUtf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  // Checked before uselocale, so that a machine without this locale fails here with the thread's
  // locale unchanged.
  ASSERT_NE(cUtf8, static_cast<locale_t>(nullptr));
  locale_t previous = uselocale(cUtf8);
  size_t differences = 0;
  for (char32_t value = 0; value <= 0x10ffff; ++value) {
    // Surrogates have no valid UTF-8 form; the first table has one as three stray bytes.
    if (value >= 0xd800 && value <= 0xdfff) {
      continue;
    }
    const std::string text = utf8(value);
    const int library = ::wcwidth(static_cast<wchar_t>(value));
    int expected = library;
    // Comes before the library's answer because wcwidth gives 0 for NUL, which would otherwise
    // pass as its width.
    if (value < 0x20 || value == 0x7f) {
      expected = value == '\t' ? 1 : 4;
    } else if (library < 0 || isInvisibleFormat(value)) {
      // "\u" and the hex digits, at least 4.
      expected = value > 0xfffff ? 8 : value > 0xffff ? 7 : 6;
    }
    const int width = static_cast<int>(displayWidth(text, 0, text.size()));
    std::string drawn;
    appendDrawn(drawn, text, 0, text.size());
    // The last condition asks that a code point alone is one character, so that the next start is
    // the end of its text.
    if (width != expected || displayWidth(drawn, 0, drawn.size()) != static_cast<size_t>(width) ||
        nextCharacter(text, 0) != text.size()) {
      // All differences are counted but only ten are printed, as one wrong range could give
      // thousands.
      if (++differences <= 10) {
        ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(value) << ": " << width
                      << " columns, the library says " << library;
      }
    }
  }
  // The thread must leave the locale before it is freed.
  uselocale(previous);
  freelocale(cUtf8);
  EXPECT_EQ(differences, 0u);
}

}  // namespace
