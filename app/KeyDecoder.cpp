#include "app/KeyDecoder.h"

namespace {

constexpr char kEscape = '\x1b';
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
    case 0x15:
      return Key::KillToStart;
    case 0x17:
      return Key::KillWordBefore;
    case 0x1a:
      return Key::Suspend;
    default:
      return Key::Ignored;
  }
}

// A cursor key's final byte, in its CSI or SS3 form; `modified` when a
// modifier (Ctrl or Alt) was held, which turns Left and Right into word moves.
Key cursorKey(char final, bool modified) {
  switch (final) {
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

// "ESC [ n ~" keys.
Key tildeKey(std::string_view parameters) {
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

// Returns false, taking nothing, while the sequence at `at` is not whole.
bool KeyDecoder::decodeEscape(KeyPress& press) {
  press = KeyPress{};
  if (at + 1 >= pending.size()) {
    return false;
  }
  const char kind = pending[at + 1];
  if (kind == '[') {
    size_t end = at + 2;
    while (end < pending.size() && pending[end] >= 0x30 && pending[end] <= 0x3f) {
      ++end;
    }
    const size_t parametersEnd = end;
    while (end < pending.size() && pending[end] >= 0x20 && pending[end] <= 0x2f) {
      ++end;
    }
    if (end >= pending.size()) {
      return false;
    }
    const char last = pending[end];
    if (last < 0x40 || last > 0x7e) {
      at = end;  // not a sequence after all: swallow its start only
      return true;
    }
    std::string_view parameters(pending.data() + at + 2, parametersEnd - at - 2);
    at = end + 1;
    if (last == '~') {
      if (parameters == "200") {
        inPaste = true;
      }
      press.key = tildeKey(parameters);
    } else {
      // "1;5C" is Ctrl-Right, "1;3C" Alt-Right; plain "C" is Right.
      press.key = cursorKey(last, parameters.find(';') != std::string_view::npos);
    }
    return true;
  }
  if (kind == 'O') {
    if (at + 2 >= pending.size()) {
      return false;
    }
    press.key = cursorKey(pending[at + 2], false);
    at += 3;
    return true;
  }
  if (kind == 'b' || kind == 'f') {
    press.key = kind == 'b' ? Key::WordLeft : Key::WordRight;
    at += 2;
    return true;
  }
  // Alt with another key means nothing here; a control character or a byte
  // of a longer character after the Escape is left to be read on its own.
  at += isText(static_cast<unsigned char>(kind)) && static_cast<unsigned char>(kind) < 0x80 ? 2 : 1;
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
  // What waits is the start of an escape sequence whose rest did not come.
  at = pending.size();
  press = KeyPress{};
  return true;
}
