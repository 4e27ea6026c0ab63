#include "app/LineEditor.h"

#include <algorithm>
#include <utility>

#include "app/TextWidth.h"

namespace {

constexpr char kEscape = '\x1b';
constexpr std::string_view kPasteEnd = "\x1b[201~";

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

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

// ---- KeyDecoder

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

bool KeyDecoder::decodeEscape(KeyPress& press, bool final) {
  press = KeyPress{};
  if (at + 1 >= pending.size()) {
    if (final) {
      ++at;  // a lone Escape
      return true;
    }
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
      if (!final) {
        return false;
      }
      at = end;  // cut short: swallowed
      return true;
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
      if (!final) {
        return false;
      }
      at += 2;
      return true;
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

bool KeyDecoder::next(KeyPress& press, bool final) {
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
        if (kPasteEnd.starts_with(rest) && !final) {
          return false;
        }
        // An escape sequence inside a paste is not a key: swallowed whole.
        const bool taken = decodeEscape(press, final);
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
      return decodeEscape(press, final);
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

// ---- LineEditor

void LineEditor::insert(std::string_view text) {
  line.insert(position, text);
  position += text.size();
}

void LineEditor::erase(size_t from, size_t to) {
  line.erase(from, to - from);
  position = from;
}

void LineEditor::recall(size_t entry) {
  historyAt = entry;
  line = entry == history.size() ? newLine : history[entry];
  position = line.size();
}

void LineEditor::reset() {
  line.clear();
  position = 0;
  historyAt = history.size();
  newLine.clear();
  inSearch = false;
  lastWasComplete = false;
}

std::string LineEditor::takeLine() {
  std::string taken = std::move(line);
  if (!taken.empty() && (history.empty() || history.back() != taken)) {
    history.push_back(taken);
  }
  reset();
  return taken;
}

void LineEditor::complete(bool repeated, EditResult& result) {
  size_t start = position;
  while (start > 0 && !isBlank(line[start - 1])) {
    --start;
  }
  const std::string_view prefix(line.data() + start, position - start);
  std::vector<std::string> found;
  for (std::string& word : words()) {
    if (word.starts_with(prefix)) {
      found.push_back(std::move(word));
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  if (found.empty()) {
    return;
  }
  const size_t typed = prefix.size();
  if (found.size() == 1) {
    insert(std::string_view(found.front()).substr(typed));
    if (position == line.size() || !isBlank(line[position])) {
      line.insert(position++, 1, ' ');
    }
    return;
  }
  const std::string& first = found.front();
  size_t common = first.size();
  for (const std::string& word : found) {
    size_t same = 0;
    while (same < common && same < word.size() && word[same] == first[same]) {
      ++same;
    }
    common = same;
  }
  // Never stop inside a character.
  while (common > typed && common < first.size() &&
         isContinuation(static_cast<unsigned char>(first[common]))) {
    --common;
  }
  lastWasComplete = true;
  if (common > typed) {
    insert(std::string_view(first).substr(typed, common - typed));
  } else if (repeated) {
    listed = std::move(found);
    result = EditResult::ListCandidates;
  }
}

// Shows the newest entry before `limit` that holds the query, if any.
void LineEditor::searchBackFrom(size_t limit) {
  matched = false;
  for (size_t entry = limit; entry-- > 0;) {
    const size_t match = history[entry].find(query);
    if (match != std::string::npos) {
      searchAt = entry;
      line = history[entry];
      position = match;
      matched = true;
      return;
    }
  }
}

EditResult LineEditor::applySearching(const KeyPress& press) {
  switch (press.key) {
    case Key::Text:
      query += press.text;
      searchBackFrom(searchAt == history.size() ? history.size() : searchAt + 1);
      return EditResult::Editing;
    case Key::Backspace:
      if (!query.empty()) {
        query.erase(previousCharacter(query, query.size()));
      }
      searchAt = history.size();
      line = lineBeforeSearch;
      position = positionBeforeSearch;
      matched = true;
      if (!query.empty()) {
        searchBackFrom(history.size());
      }
      return EditResult::Editing;
    case Key::Search:
      if (!query.empty()) {
        searchBackFrom(searchAt);
      }
      return EditResult::Editing;
    case Key::Ignored:
      return EditResult::Editing;
    case Key::Interrupt:
      inSearch = false;
      return EditResult::Cancelled;
    default:
      // Any other key takes the line found and acts on it as on a typed one.
      inSearch = false;
      historyAt = history.size();
      newLine.clear();
      return applyEditing(press);
  }
}

EditResult LineEditor::applyEditing(const KeyPress& press) {
  const bool repeatedComplete = lastWasComplete;
  lastWasComplete = false;
  EditResult result = EditResult::Editing;
  switch (press.key) {
    case Key::Text:
      insert(press.text);
      break;
    case Key::Enter:
      return EditResult::Submitted;
    case Key::Left:
      if (position > 0) {
        position = previousCharacter(line, position);
      }
      break;
    case Key::Right:
      if (position < line.size()) {
        position = nextCharacter(line, position);
      }
      break;
    case Key::Home:
      position = 0;
      break;
    case Key::End:
      position = line.size();
      break;
    case Key::Backspace:
      if (position > 0) {
        erase(previousCharacter(line, position), position);
      }
      break;
    case Key::DeleteOrEnd:
      if (line.empty()) {
        return EditResult::EndOfInput;
      }
      [[fallthrough]];
    case Key::Delete:
      if (position < line.size()) {
        line.erase(position, nextCharacter(line, position) - position);
      }
      break;
    case Key::KillToEnd:
      line.erase(position);
      break;
    case Key::KillToStart:
      erase(0, position);
      break;
    case Key::KillWordBefore:
    case Key::WordLeft: {
      size_t start = position;
      while (start > 0 && isBlank(line[start - 1])) {
        --start;
      }
      while (start > 0 && !isBlank(line[start - 1])) {
        --start;
      }
      if (press.key == Key::KillWordBefore) {
        erase(start, position);
      } else {
        position = start;
      }
      break;
    }
    case Key::WordRight:
      while (position < line.size() && isBlank(line[position])) {
        ++position;
      }
      while (position < line.size() && !isBlank(line[position])) {
        ++position;
      }
      break;
    case Key::HistoryUp:
      if (historyAt > 0) {
        if (historyAt == history.size()) {
          newLine = line;
        }
        recall(historyAt - 1);
      }
      break;
    case Key::HistoryDown:
      if (historyAt < history.size()) {
        recall(historyAt + 1);
      }
      break;
    case Key::Search:
      inSearch = true;
      matched = true;
      query.clear();
      lineBeforeSearch = line;
      positionBeforeSearch = position;
      searchAt = history.size();
      break;
    case Key::Complete:
      complete(repeatedComplete, result);
      break;
    case Key::ClearScreen:
      return EditResult::ClearScreen;
    case Key::Interrupt:
      return EditResult::Cancelled;
    case Key::Suspend:
      return EditResult::Suspend;
    case Key::Ignored:
      break;
  }
  return result;
}

EditResult LineEditor::apply(const KeyPress& press) {
  return inSearch ? applySearching(press) : applyEditing(press);
}
