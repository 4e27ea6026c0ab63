#include "app/TextWidth.h"

#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

constexpr int32_t kNotACodePoint = -1;
// The escapes' shapes: "\xff" for a byte, "\u" and at least 4 hex digits for
// a code point.
constexpr int kByteEscapeColumns = 4;
constexpr int kLeastHexDigits = 4;
constexpr std::string_view kHexDigits = "0123456789abcdef";

// The viramas that join two consonants into one conjunct as terminals draw it.
constexpr std::array<int32_t, 6> kLinkingViramas = {0x094d, 0x09cd, 0x0acd, 0x0b4d, 0x0c4d, 0x0d4d};

// The C.UTF-8 locale of the C library, made once; null where it is missing,
// and then every printable code point counts one column.
struct Utf8Locale {
  locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  wctype_t combining = locale == nullptr ? 0 : wctype_l("combining", locale);
};

const Utf8Locale& utf8Locale() {
  static const Utf8Locale made;
  return made;
}

// wcwidth is of the thread's locale only: the C.UTF-8 one is put in place
// for the calls in this object's life.
class InUtf8 {
 public:
  InUtf8() : previous(utf8Locale().locale == nullptr ? nullptr : uselocale(utf8Locale().locale)) {}
  ~InUtf8() {
    if (previous != nullptr) {
      uselocale(previous);
    }
  }
  InUtf8(const InUtf8&) = delete;
  InUtf8& operator=(const InUtf8&) = delete;

 private:
  locale_t previous;
};

// The C library's columns for value, -1 when it is not printable.
int libraryWidth(int32_t value) {
  if (value >= 0x20 && value < 0x7f) {
    return 1;
  }
  if (utf8Locale().locale == nullptr) {
    return value >= 0x80 && value < 0xa0 ? -1 : 1;
  }
  return ::wcwidth(static_cast<wchar_t>(value));
}

bool isCombining(int32_t value) {
  const Utf8Locale& utf8 = utf8Locale();
  return utf8.combining != 0 &&
         ::iswctype_l(static_cast<wint_t>(value), utf8.combining, utf8.locale) != 0;
}

bool isLetter(int32_t value) {
  const Utf8Locale& utf8 = utf8Locale();
  return utf8.locale != nullptr && ::iswalpha_l(static_cast<wint_t>(value), utf8.locale) != 0;
}

// A control byte, drawn as an escape: all but the tab.
bool isControl(int32_t value) {
  return (value >= 0 && value < 0x20 && value != '\t') || value == 0x7f;
}

// The length of the valid UTF-8 sequence at `at`, else 1. Overlong forms,
// surrogates and values past U+10FFFF are not valid.
size_t codePointLength(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 1;
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    low = lead == 0xe0 ? 0xa0 : 0x80;
    high = lead == 0xed ? 0x9f : 0xbf;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    low = lead == 0xf0 ? 0x90 : 0x80;
    high = lead == 0xf4 ? 0x8f : 0xbf;
  }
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

// The code point at `at`, or kNotACodePoint for a byte that begins no valid
// sequence.
int32_t codePointAt(std::string_view text, size_t at) {
  const size_t length = codePointLength(text, at);
  const auto lead = static_cast<unsigned char>(text[at]);
  if (length == 1) {
    return lead < 0x80 ? lead : kNotACodePoint;
  }
  int32_t value = lead & (0x7f >> length);
  for (size_t i = 1; i < length; ++i) {
    value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3f);
  }
  return value;
}

// The offset of the code point (or stray byte) that ends at `at` > 0.
size_t previousCodePoint(std::string_view text, size_t at) {
  for (size_t back = std::min<size_t>(4, at); back >= 2; --back) {
    if (codePointLength(text, at - back) == back) {
      return at - back;
    }
  }
  return at - 1;
}

size_t hexDigitsOf(int32_t value) {
  size_t digits = 1;
  while (value >= 16) {
    value >>= 4;
    ++digits;
  }
  return std::max<size_t>(digits, kLeastHexDigits);
}

// Whether the code point `value` belongs to the same character as the one
// before it, `previous`.
bool joinsPrevious(int32_t previous, int32_t value) {
  // Below U+0300 nothing combines.
  if (value < 0x300) {
    return false;
  }
  const int width = libraryWidth(value);
  if (width == 0 || (width > 0 && isCombining(value))) {
    return true;
  }
  return std::find(kLinkingViramas.begin(), kLinkingViramas.end(), previous) !=
             kLinkingViramas.end() &&
         isLetter(value);
}

int widthOf(int32_t value) {
  if (value == kNotACodePoint || isControl(value)) {
    return kByteEscapeColumns;
  }
  if (value == '\t') {
    return 1;
  }
  const int width = libraryWidth(value);
  return width >= 0 ? width : static_cast<int>(2 + hexDigitsOf(value));
}

void appendHex(std::string& drawn, uint32_t value, size_t digits) {
  for (size_t shift = digits * 4; shift > 0; shift -= 4) {
    drawn += kHexDigits[(value >> (shift - 4)) & 0xf];
  }
}

}  // namespace

size_t nextCharacter(std::string_view text, size_t at) {
  const InUtf8 inUtf8;
  int32_t previous = codePointAt(text, at);
  at += codePointLength(text, at);
  while (at < text.size()) {
    const int32_t value = codePointAt(text, at);
    if (!joinsPrevious(previous, value)) {
      break;
    }
    previous = value;
    at += codePointLength(text, at);
  }
  return at;
}

size_t previousCharacter(std::string_view text, size_t at) {
  const InUtf8 inUtf8;
  size_t start = previousCodePoint(text, at);
  while (start > 0) {
    const size_t before = previousCodePoint(text, start);
    if (!joinsPrevious(codePointAt(text, before), codePointAt(text, start))) {
      break;
    }
    start = before;
  }
  return start;
}

int characterWidth(std::string_view text, size_t at) {
  const InUtf8 inUtf8;
  return widthOf(codePointAt(text, at));
}

size_t displayWidth(std::string_view text, size_t from, size_t to) {
  const InUtf8 inUtf8;
  size_t columns = 0;
  for (size_t at = from; at < to; at += codePointLength(text, at)) {
    columns += static_cast<size_t>(widthOf(codePointAt(text, at)));
  }
  return columns;
}

void appendDrawn(std::string& drawn, std::string_view text, size_t from, size_t to) {
  const InUtf8 inUtf8;
  for (size_t at = from; at < to;) {
    // Printable ASCII, most of any line, is drawn as it is, a run at a time.
    size_t plain = at;
    while (plain < to && text[plain] >= 0x20 && text[plain] < 0x7f) {
      ++plain;
    }
    if (plain > at) {
      drawn.append(text, at, plain - at);
      at = plain;
      continue;
    }
    const size_t length = codePointLength(text, at);
    const int32_t value = codePointAt(text, at);
    if (value == kNotACodePoint || isControl(value)) {
      drawn += "\\x";
      appendHex(drawn, static_cast<unsigned char>(text[at]), 2);
    } else if (value == '\t') {
      drawn += ' ';
    } else if (libraryWidth(value) < 0) {
      drawn += "\\u";
      appendHex(drawn, static_cast<uint32_t>(value), hexDigitsOf(value));
    } else {
      drawn.append(text, at, length);
    }
    at += length;
  }
}
