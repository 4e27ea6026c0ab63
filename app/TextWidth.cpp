#include "app/TextWidth.h"

#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "app/GraphemeBreak.h"

namespace {

// The escapes' shapes: "\xff" for a byte, "\u" and at least 4 hex digits for
// a code point.
constexpr size_t kByteEscapeColumns = 4;
constexpr size_t kLeastHexDigits = 4;
constexpr std::string_view kHexDigits = "0123456789abcdef";

constexpr int32_t kZeroWidthNonJoiner = 0x200c;
constexpr int32_t kEmojiPresentation = 0xfe0f;
constexpr int32_t kFirstSkinTone = 0x1f3fb;
constexpr int32_t kLastSkinTone = 0x1f3ff;
constexpr size_t kEmojiColumns = 2;

// The viramas that join two consonants into one conjunct as terminals draw it.
constexpr std::array<int32_t, 6> kLinkingViramas = {0x094d, 0x09cd, 0x0acd, 0x0b4d, 0x0c4d, 0x0d4d};

// No cluster of real text comes near this many code points; a longer run
// that would join is cut here, and the look back for where a cluster starts
// goes no further than a few of them, so no run costs more than its length
// to cross.
constexpr size_t kLongestCluster = 256;
constexpr size_t kLongestLookBack = 4 * kLongestCluster;

// The C.UTF-8 locale of the C library, made once; null where it is missing,
// and then every printable code point counts one column.
struct Utf8Locale {
  locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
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

bool isLetter(int32_t value) {
  const Utf8Locale& utf8 = utf8Locale();
  return utf8.locale != nullptr && ::iswalpha_l(static_cast<wint_t>(value), utf8.locale) != 0;
}

// A control byte, drawn as an escape: all but the tab.
bool isControl(int32_t value) {
  return (value >= 0 && value < 0x20 && value != '\t') || value == 0x7f;
}

bool isAscii(char c) {
  return static_cast<unsigned char>(c) < 0x80;
}

bool isPrintableAscii(char c) {
  return c >= 0x20 && c < 0x7f;
}

size_t hexDigitsOf(int32_t value) {
  size_t digits = 1;
  while (value >= 16) {
    value >>= 4;
    ++digits;
  }
  return std::max(digits, kLeastHexDigits);
}

// One code point (or stray byte) as the cluster rules see it.
struct Unit {
  int32_t value;
  size_t length;
  GraphemeClass kind;
  uint8_t flags;

  bool pictographic() const { return (flags & kPictographic) != 0; }
  bool is(GraphemeClass other) const { return kind == other; }
  bool breaksAlways() const {
    return kind == GraphemeClass::Control || kind == GraphemeClass::CR || kind == GraphemeClass::LF;
  }
};

Unit unitAt(std::string_view text, size_t at) {
  const int32_t value = codePointAt(text, at);
  const GraphemeProperties properties = graphemePropertiesOf(value);
  return {value, codePointLength(text, at), properties.kind, properties.flags};
}

enum class Drawn { Itself, Blank, ByteEscape, CodePointEscape };

// How a unit that begins a cluster is drawn. A ZWJ begins one only when it
// joins no emoji sequence: alone, it draws nothing.
Drawn drawnAs(const Unit& unit) {
  if (unit.value == kNotACodePoint || isControl(unit.value)) {
    return Drawn::ByteEscape;
  }
  if (unit.value == '\t') {
    return Drawn::Blank;
  }
  if (unit.value < 0x80) {
    return Drawn::Itself;
  }
  const int width = libraryWidth(unit.value);
  const bool invisibleFormat =
      width == 0 && (unit.is(GraphemeClass::Control) || unit.is(GraphemeClass::ZWJ) ||
                     unit.value == kZeroWidthNonJoiner);
  return width < 0 || invisibleFormat ? Drawn::CodePointEscape : Drawn::Itself;
}

// Drawn as an escape wherever it stands: a character of its own.
bool standsAlone(const Unit& unit) {
  return !unit.is(GraphemeClass::ZWJ) && drawnAs(unit) != Drawn::Itself;
}

bool isLinkingVirama(int32_t value) {
  return std::find(kLinkingViramas.begin(), kLinkingViramas.end(), value) != kLinkingViramas.end();
}

// Whether b joins a by the rules that look at the two alone: Hangul jamo,
// marks and spacing marks, a prepended mark, a virama's conjunct.
bool pairJoins(const Unit& a, const Unit& b) {
  using enum GraphemeClass;
  if (a.breaksAlways() || b.breaksAlways()) {
    return false;
  }
  if (a.is(L) && (b.is(L) || b.is(V) || b.is(LV) || b.is(LVT))) {
    return true;
  }
  if ((a.is(LV) || a.is(V)) && (b.is(V) || b.is(T))) {
    return true;
  }
  if ((a.is(LVT) || a.is(T)) && b.is(T)) {
    return true;
  }
  if (b.is(Extend) || b.is(SpacingMark) || a.is(Prepend)) {
    return true;
  }
  return isLinkingVirama(a.value) && isLetter(b.value);
}

// What the rules that look further back need of the cluster so far.
struct ClusterSoFar {
  bool emoji = false;     // ends in an emoji and marks after it
  bool emojiZwj = false;  // ends in an emoji, marks and a ZWJ
  size_t regional = 0;    // the regional indicators it ends in

  void add(const Unit& unit) {
    emojiZwj = emoji && unit.is(GraphemeClass::ZWJ);
    emoji = unit.pictographic() || (emoji && unit.is(GraphemeClass::Extend));
    regional = unit.is(GraphemeClass::RegionalIndicator) ? regional + 1 : 0;
  }
};

// Whether b joins the cluster that ends in a; `thenPictographic` says
// whether an emoji follows b (which a ZWJ needs to join an emoji sequence).
bool joins(const ClusterSoFar& cluster, const Unit& a, const Unit& b, bool thenPictographic) {
  using enum GraphemeClass;
  if (standsAlone(a) || standsAlone(b)) {
    return false;
  }
  if (a.is(ZWJ)) {
    return cluster.emojiZwj && b.pictographic();
  }
  if (b.is(ZWJ)) {
    return cluster.emoji && thenPictographic;
  }
  if (a.is(RegionalIndicator) && b.is(RegionalIndicator)) {
    return cluster.regional % 2 == 1;
  }
  return pairJoins(a, b);
}

// Whether a cluster starts at b, whatever comes before a: the place the
// look back for a cluster's start can stop at.
bool breaksWhateverBefore(const Unit& a, const Unit& b) {
  using enum GraphemeClass;
  if (a.is(ZWJ)) {
    return !b.pictographic();
  }
  if (b.is(ZWJ) || (a.is(RegionalIndicator) && b.is(RegionalIndicator))) {
    return false;
  }
  return standsAlone(a) || standsAlone(b) || !pairJoins(a, b);
}

// ASCII before ASCII is a character of its own: most of any line, found
// without the locale.
bool endsAsciiCharacter(std::string_view text, size_t at) {
  return isAscii(text[at]) && (at + 1 == text.size() || isAscii(text[at + 1]));
}

bool startsAsciiCharacter(std::string_view text, size_t at) {
  return isAscii(text[at - 1]) && (at == 1 || isAscii(text[at - 2]));
}

// The end of the cluster that starts at `at`, in the C.UTF-8 locale.
size_t clusterEnd(std::string_view text, size_t at) {
  if (endsAsciiCharacter(text, at)) {
    return at + 1;
  }
  Unit previous = unitAt(text, at);
  size_t end = at + previous.length;
  ClusterSoFar cluster;
  cluster.add(previous);
  for (size_t units = 1; end < text.size() && units < kLongestCluster; ++units) {
    const Unit unit = unitAt(text, end);
    const size_t after = end + unit.length;
    const bool thenPictographic = after < text.size() && unitAt(text, after).pictographic();
    if (!joins(cluster, previous, unit, thenPictographic)) {
      break;
    }
    cluster.add(unit);
    previous = unit;
    end = after;
  }
  return end;
}

// The start of the cluster that ends at `at`, in the C.UTF-8 locale: back
// to a sure start, then forwards from there.
size_t clusterStart(std::string_view text, size_t at) {
  if (startsAsciiCharacter(text, at)) {
    return at - 1;
  }
  size_t start = previousCodePoint(text, at);
  for (size_t units = 0; start > 0 && units < kLongestLookBack; ++units) {
    const size_t before = previousCodePoint(text, start);
    if (breaksWhateverBefore(unitAt(text, before), unitAt(text, start))) {
      break;
    }
    start = before;
  }
  for (size_t end = clusterEnd(text, start); end < at; end = clusterEnd(text, start)) {
    start = end;
  }
  return start;
}

// Columns of text[from, to), one cluster or the start of one.
size_t clusterColumns(std::string_view text, size_t from, size_t to) {
  const Unit first = unitAt(text, from);
  size_t columns = 0;
  switch (drawnAs(first)) {
    case Drawn::Itself:
      columns = static_cast<size_t>(std::max(libraryWidth(first.value), 0));
      break;
    case Drawn::Blank:
      columns = 1;
      break;
    case Drawn::ByteEscape:
      columns = kByteEscapeColumns;
      break;
    case Drawn::CodePointEscape:
      columns = 2 + hexDigitsOf(first.value);
      break;
  }
  Unit previous = first;
  for (size_t at = from + first.length; at < to; at += previous.length) {
    const Unit unit = unitAt(text, at);
    if (unit.value == kEmojiPresentation && at == from + first.length &&
        (first.flags & kEmojiVariationBase) != 0) {
      columns = std::max(columns, kEmojiColumns);
    } else if (!(previous.is(GraphemeClass::ZWJ) && unit.pictographic()) &&
               !(first.pictographic() && unit.value >= kFirstSkinTone &&
                 unit.value <= kLastSkinTone)) {
      // An emoji joined by a ZWJ, or a skin tone, is drawn over the emoji
      // before it; anything else takes its own columns.
      columns += static_cast<size_t>(std::max(libraryWidth(unit.value), 0));
    }
    previous = unit;
  }
  return columns;
}

void appendHex(std::string& drawn, uint32_t value, size_t digits) {
  for (size_t shift = digits * 4; shift > 0; shift -= 4) {
    drawn += kHexDigits[(value >> (shift - 4)) & 0xf];
  }
}

}  // namespace

size_t nextCharacter(std::string_view text, size_t at) {
  if (endsAsciiCharacter(text, at)) {
    return at + 1;
  }
  const InUtf8 inUtf8;
  return clusterEnd(text, at);
}

size_t previousCharacter(std::string_view text, size_t at) {
  if (startsAsciiCharacter(text, at)) {
    return at - 1;
  }
  const InUtf8 inUtf8;
  return clusterStart(text, at);
}

size_t displayWidth(std::string_view text, size_t from, size_t to) {
  std::optional<InUtf8> inUtf8;
  size_t columns = 0;
  for (size_t at = from; at < to;) {
    // Printable ASCII before ASCII, most of any line, is a column a byte.
    if (isPrintableAscii(text[at]) && (at + 1 == to || isAscii(text[at + 1]))) {
      ++columns;
      ++at;
      continue;
    }
    if (!inUtf8) {
      inUtf8.emplace();
    }
    const size_t end = std::min(clusterEnd(text, at), to);
    columns += clusterColumns(text, at, end);
    at = end;
  }
  return columns;
}

void appendDrawn(std::string& drawn, std::string_view text, size_t from, size_t to) {
  std::optional<InUtf8> inUtf8;
  for (size_t at = from; at < to;) {
    // Printable ASCII, most of any line, is drawn as it is, a run at a time.
    size_t plain = at;
    while (plain < to && isPrintableAscii(text[plain])) {
      ++plain;
    }
    if (plain > at) {
      drawn.append(text, at, plain - at);
      at = plain;
      continue;
    }
    if (!inUtf8) {
      inUtf8.emplace();
    }
    const size_t end = std::min(clusterEnd(text, at), to);
    const Unit first = unitAt(text, at);
    switch (drawnAs(first)) {
      case Drawn::Itself:
        drawn.append(text, at, end - at);
        break;
      case Drawn::Blank:
        drawn += ' ';
        break;
      case Drawn::ByteEscape:
        drawn += "\\x";
        appendHex(drawn, static_cast<unsigned char>(text[at]), 2);
        break;
      case Drawn::CodePointEscape:
        drawn += "\\u";
        appendHex(drawn, static_cast<uint32_t>(first.value), hexDigitsOf(first.value));
        break;
    }
    at = end;
  }
}
