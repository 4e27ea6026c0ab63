#include "app/KeyDecoder.h"

#include <algorithm>

#include "app/Utf8.h"

namespace {

constexpr char kEscape = '\x1b';
constexpr unsigned char kCtrlU = 0x15;
constexpr unsigned char kCtrlV = 0x16;  // the next key goes in as it is
constexpr unsigned char kCtrlX = 0x18;  // the start of Ctrl-X Ctrl-U
constexpr std::string_view kPasteEnd = "\x1b[201~";

bool isText(unsigned char c) {
  return c >= 0x20 && c != 0x7f;
}

Key controlKey(unsigned char c) {
  switch (c) {
    case 0x01:
      return Key::Home;
    case 0x02:
      return Key::Left;
    case 0x03:
      return Key::Interrupt;
    case 0x04:
      return Key::DeleteOrEnd;
    case 0x05:
      return Key::End;
    case 0x06:
      return Key::Right;
    case 0x07:
      return Key::Abort;
    case 0x08:
    case 0x7f:
      return Key::Backspace;
    case 0x09:
      return Key::Complete;
    case 0x0b:
      return Key::KillToEnd;
    case 0x0c:
      return Key::ClearScreen;
    case 0x0e:
      return Key::HistoryDown;
    case 0x10:
      return Key::HistoryUp;
    case 0x12:
      return Key::Search;
    case 0x13:
      return Key::SearchForward;
    case 0x14:
      return Key::Transpose;
    case 0x15:
      return Key::KillToStart;
    case 0x17:
      return Key::KillWordBefore;
    case 0x19:
      return Key::Yank;
    case 0x1a:
      return Key::Suspend;
    case 0x1f:
      return Key::Undo;
    default:
      return Key::Ignored;
  }
}

// A cursor key's final byte, in its CSI or SS3 form; `modified` when a
// modifier (Ctrl or Alt) was held, which turns Left and Right into word moves.
// rxvt sends Ctrl-Right and Ctrl-Left as SS3 'c' and 'd' (in CSI form they
// are its Shift-Right and Shift-Left, which mean nothing here).
Key cursorKey(char final, bool modified) {
  switch (final) {
    case 'c':
      return modified ? Key::WordRight : Key::Ignored;
    case 'd':
      return modified ? Key::WordLeft : Key::Ignored;
    case 'A':
      return Key::HistoryUp;
    case 'B':
      return Key::HistoryDown;
    case 'C':
      return modified ? Key::WordRight : Key::Right;
    case 'D':
      return modified ? Key::WordLeft : Key::Left;
    case 'H':
      return Key::Home;
    case 'F':
      return Key::End;
    default:
      return Key::Ignored;
  }
}

// "ESC [ n ~" keys; Ctrl-Delete is "ESC [ 3 ; 5 ~", in rxvt "ESC [ 3 ^".
Key tildeKey(std::string_view parameters, char final) {
  if (final == '^') {
    return parameters == "3" ? Key::KillWordAfter : Key::Ignored;
  }
  if (parameters == "3;5") {
    return Key::KillWordAfter;
  }
  if (parameters == "1" || parameters == "7") {
    return Key::Home;
  }
  if (parameters == "4" || parameters == "8") {
    return Key::End;
  }
  if (parameters == "3") {
    return Key::Delete;
  }
  return Key::Ignored;
}

// Alt with a key: ESC and the key's byte.
Key altKey(unsigned char c) {
  switch (c) {
    case 'b':
      return Key::WordLeft;
    case 'f':
      return Key::WordRight;
    case 'd':
      return Key::KillWordAfter;
    case 'y':
      return Key::YankPop;
    case '.':
      return Key::YankLastWord;
    case 'u':
      return Key::UpperCaseWord;
    case 'l':
      return Key::LowerCaseWord;
    case 'c':
      return Key::CapitalizeWord;
    case 0x7f:
    case 0x08:
      return Key::KillWordBefore;
    default:
      return Key::Ignored;
  }
}

bool isParameter(char c) {
  return c >= 0x30 && c <= 0x3f;
}

bool isIntermediate(char c) {
  return c >= 0x20 && c <= 0x2f;
}

bool isFinal(char c) {
  return c >= 0x40 && c <= 0x7e;
}

constexpr size_t kLongestSequence = 32;

// How much of bytes, which begin with an Escape, one escape sequence takes.
struct Span {
  enum class Kind {
    Unfinished,  // the bytes end inside the sequence
    Whole,       // `length` bytes, up to and with the final byte
    Broken,      // `length` bytes begin a sequence that the byte after them cannot go on
  };
  Kind kind;
  size_t length;
};

// CSI is ESC '[', parameters, intermediates and a final byte; SS3 is ESC 'O',
// parameters (a modifier, in some terminals) and a final byte. A byte that
// cannot come next in the sequence is never part of it: it is read as a key
// of its own. No key's sequence is longer than kLongestSequence: a longer
// run of parameters is given up there, so a flood of them costs no more than
// text.
Span escapeSpan(std::string_view bytes) {
  if (bytes.size() < 2) {
    return {Span::Kind::Unfinished, 0};
  }
  const char kind = bytes[1];
  if (kind == kEscape) {
    // rxvt's Alt with a cursor key: Escape before the key's sequence.
    if (bytes.size() < 3) {
      return {Span::Kind::Unfinished, 0};
    }
    if (bytes[2] == '[' || bytes[2] == 'O') {
      const Span key = escapeSpan(bytes.substr(1));
      return key.kind == Span::Kind::Broken ? Span{Span::Kind::Broken, 1}
                                            : Span{key.kind, key.length + 1};
    }
    return {Span::Kind::Broken, 1};
  }
  if (kind == '[' || kind == 'O') {
    const size_t limit = std::min(bytes.size(), kLongestSequence);
    size_t end = 2;
    while (end < limit && isParameter(bytes[end])) {
      ++end;
    }
    while (kind == '[' && end < limit && isIntermediate(bytes[end])) {
      ++end;
    }
    if (end == bytes.size()) {
      return {Span::Kind::Unfinished, 0};
    }
    if (end == limit) {
      return {Span::Kind::Broken, end};
    }
    return isFinal(bytes[end]) ? Span{Span::Kind::Whole, end + 1} : Span{Span::Kind::Broken, end};
  }
  const auto c = static_cast<unsigned char>(kind);
  if ((isText(c) && c < 0x80) || altKey(c) != Key::Ignored) {
    return {Span::Kind::Whole, 2};
  }
  // A control character or the byte of a longer character: the Escape key
  // was pressed alone before it.
  return {Span::Kind::Broken, 1};
}

std::string_view parametersOf(std::string_view sequence) {
  size_t end = 2;
  while (end < sequence.size() && isParameter(sequence[end])) {
    ++end;
  }
  return sequence.substr(2, end - 2);
}

// The key of a whole sequence.
Key sequenceKey(std::string_view sequence) {
  const char last = sequence.back();
  if (sequence.size() == 2) {
    return altKey(static_cast<unsigned char>(last));
  }
  if (sequence[1] == kEscape) {
    // Alt with Left or Right moves a word; with other keys it means nothing.
    const Key key = sequenceKey(sequence.substr(1));
    if (key == Key::Left || key == Key::WordLeft) {
      return Key::WordLeft;
    }
    return key == Key::Right || key == Key::WordRight ? Key::WordRight : Key::Ignored;
  }
  const std::string_view parameters = parametersOf(sequence);
  if (sequence[1] == 'O') {
    return cursorKey(last, !parameters.empty() || last == 'c' || last == 'd');
  }
  if (last == '~' || last == '^') {
    return tildeKey(parameters, last);
  }
  // "1;5C" is Ctrl-Right, "1;3C" Alt-Right; plain "C" is Right.
  return cursorKey(last, parameters.find(';') != std::string_view::npos);
}

}  // namespace

void KeyDecoder::takeText(KeyPress& press) {
  const size_t start = at;
  while (at < pending.size()) {
    const auto c = static_cast<unsigned char>(pending[at]);
    if (!(isText(c) || (inPaste && c == '\t'))) {
      break;
    }
    ++at;
  }
  press = KeyPress{Key::Text, pending.substr(start, at - start)};
}

void KeyDecoder::feed(std::string_view bytes) {
  pending.erase(0, at);
  at = 0;
  if (!abandoned.empty() && pending.empty()) {
    // The rest of a sequence that came too late is still that sequence, not
    // text: a terminal across a slow link can split one anywhere. A human
    // who presses Escape and then types '[' sends the '[' alone, which is no
    // whole sequence and stays text. After a lone Escape, 'O' and a capital
    // is how OPEN begins, far likelier typed than a split SS3 key.
    const std::string start = abandoned + std::string(bytes.substr(0, kLongestSequence));
    const bool mayContinue = start[1] == '[' || (start[1] == 'O' && abandoned.size() > 1);
    if (mayContinue && escapeSpan(start).kind == Span::Kind::Whole) {
      pending = abandoned;
    }
  }
  abandoned.clear();
  pending.append(bytes);
}

// Returns false, taking nothing, while the sequence at `at` is not whole.
bool KeyDecoder::decodeEscape(KeyPress& press) {
  press = KeyPress{};
  const std::string_view rest(pending.data() + at, pending.size() - at);
  const Span span = escapeSpan(rest);
  switch (span.kind) {
    case Span::Kind::Unfinished:
      return false;
    case Span::Kind::Broken:
      press.key = span.length == 1 ? Key::Escape : Key::Ignored;
      break;
    case Span::Kind::Whole: {
      const std::string_view sequence = rest.substr(0, span.length);
      if (sequence == "\x1b[200~") {
        inPaste = true;
      }
      press.key = sequenceKey(sequence);
      break;
    }
  }
  at += span.length;
  return true;
}

bool KeyDecoder::next(KeyPress& press) {
  for (;;) {
    if (at >= pending.size()) {
      pending.clear();
      at = 0;
      return false;
    }
    const auto c = static_cast<unsigned char>(pending[at]);
    if (quoteNext) {
      // A character, or a byte of what is no character, as it is.
      quoteNext = false;
      afterCarriageReturn = false;
      const size_t length = codePointLength(pending, at);
      press = KeyPress{Key::Text, pending.substr(at, length)};
      at += length;
      return true;
    }
    if (afterCtrlX) {
      afterCtrlX = false;
      if (c == kCtrlU) {
        ++at;
        press = KeyPress{Key::Undo, {}};
        return true;
      }
      // Any other key after Ctrl-X is read as the key it is.
    }
    if (c == '\n' && afterCarriageReturn) {
      // A terminal or a paste may end a line with CR LF: one end of line.
      afterCarriageReturn = false;
      ++at;
      continue;
    }
    afterCarriageReturn = c == '\r';
    if (c == '\r' || c == '\n') {
      ++at;
      press = KeyPress{Key::Enter, {}};
      return true;
    }
    if (inPaste) {
      if (c == kEscape) {
        std::string_view rest(pending.data() + at, pending.size() - at);
        if (rest.starts_with(kPasteEnd)) {
          at += kPasteEnd.size();
          inPaste = false;
          press = KeyPress{};
          return true;
        }
        if (kPasteEnd.starts_with(rest)) {
          return false;
        }
        // An escape sequence inside a paste is not a key: swallowed whole.
        const bool taken = decodeEscape(press);
        press = KeyPress{};
        return taken;
      }
      if (isText(c) || c == '\t') {
        takeText(press);
      } else {
        ++at;
        press = KeyPress{};
      }
      return true;
    }
    if (c == kEscape) {
      return decodeEscape(press);
    }
    if (isText(c)) {
      takeText(press);
      return true;
    }
    ++at;
    // Ctrl-V and Ctrl-X wait for the key after them as long as it takes.
    quoteNext = c == kCtrlV;
    afterCtrlX = c == kCtrlX;
    press = KeyPress{controlKey(c), {}};
    return true;
  }
}

bool KeyDecoder::nextAtTimeout(KeyPress& press) {
  if (next(press)) {
    return true;
  }
  if (!hasPending()) {
    return false;
  }
  // What waits is the start of an escape sequence whose rest did not come;
  // Escape twice is the Escape key too.
  const std::string_view rest(pending.data() + at, pending.size() - at);
  const bool escapeKey = !inPaste && (rest == "\x1b" || rest == "\x1b\x1b");
  press = KeyPress{escapeKey ? Key::Escape : Key::Ignored, {}};
  abandoned = rest;  // shorter than kLongestSequence
  at = pending.size();
  return true;
}
