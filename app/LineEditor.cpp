#include "app/LineEditor.h"

#include <algorithm>
#include <utility>

#include "app/TextWidth.h"

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The length of the start that all of words share, which all of them begin
// with the first `typed` bytes of: cut back to a whole character, so that a
// completion never stops inside one.
size_t sharedStart(const std::vector<std::string>& words, size_t typed) {
  const std::string& first = words.front();
  size_t common = first.size();
  for (const std::string& word : words) {
    size_t same = 0;
    while (same < common && same < word.size() && word[same] == first[same]) {
      ++same;
    }
    common = same;
  }
  while (common > typed && common < first.size() &&
         isContinuation(static_cast<unsigned char>(first[common]))) {
    --common;
  }
  return common;
}

}  // namespace

void LineEditor::insert(std::string_view text) {
  line.insert(position, text);
  position += text.size();
  keepCursorBetweenCharacters();
}

void LineEditor::erase(size_t from, size_t to) {
  line.erase(from, to - from);
  position = from;
  keepCursorBetweenCharacters();
}

// An edit can join what was on both sides of the cursor into one character
// (a letter typed before a mark, the halves of a flag): the cursor goes
// after it.
void LineEditor::keepCursorBetweenCharacters() {
  if (position > 0 && position < line.size()) {
    position = std::max(position, nextCharacter(line, previousCharacter(line, position)));
  }
}

void LineEditor::kill(size_t from, size_t to) {
  if (from < to) {
    killed = line.substr(from, to - from);
    erase(from, to);
  }
}

size_t LineEditor::wordStartBefore(size_t at) const {
  while (at > 0 && isBlank(line[at - 1])) {
    --at;
  }
  while (at > 0 && !isBlank(line[at - 1])) {
    --at;
  }
  return at;
}

size_t LineEditor::wordEndAfter(size_t at) const {
  while (at < line.size() && isBlank(line[at])) {
    ++at;
  }
  while (at < line.size() && !isBlank(line[at])) {
    ++at;
  }
  return at;
}

// The character before the cursor changes place with the one under it, and
// the cursor moves past both; at the end of the line the last two change.
void LineEditor::transpose() {
  if (position == 0) {
    return;
  }
  const size_t middle = position == line.size() ? previousCharacter(line, position) : position;
  if (middle == 0) {
    return;
  }
  const size_t start = previousCharacter(line, middle);
  const size_t end = nextCharacter(line, middle);
  const std::string second = line.substr(middle, end - middle);
  line.erase(middle, end - middle);
  line.insert(start, second);
  position = end;
}

// The line shown is kept as the draft of its entry, so its edits come back
// with it until the line is taken.
void LineEditor::keepDraft() {
  if (historyAt < history.size() && line == history[historyAt]) {
    drafts.erase(historyAt);
  } else {
    drafts[historyAt] = line;
  }
}

void LineEditor::recall(size_t entry) {
  keepDraft();
  historyAt = entry;
  const auto draft = drafts.find(entry);
  if (draft != drafts.end()) {
    line = draft->second;
  } else {
    line = entry < history.size() ? history[entry] : std::string();
  }
  position = line.size();
}

void LineEditor::reset() {
  line.clear();
  position = 0;
  historyAt = history.size();
  drafts.clear();
  inSearch = false;
  lastWasComplete = false;
}

void LineEditor::restore(std::string text, size_t cursor) {
  reset();
  line = std::move(text);
  position = std::min(cursor, line.size());
}

std::string LineEditor::takeLine() {
  std::string taken = std::move(line);
  if (!taken.empty() && (history.empty() || history.back() != taken)) {
    history.push_back(taken);
    if (history.size() > kHistoryLines) {
      history.pop_front();
    }
  }
  reset();
  return taken;
}

// A Tab right after a Tab that found several candidates lists them.
EditResult LineEditor::complete() {
  const bool repeated = lastWasComplete;
  lastWasComplete = false;
  size_t start = position;
  while (start > 0 && !isBlank(line[start - 1])) {
    --start;
  }
  const std::string_view prefix(line.data() + start, position - start);
  std::vector<std::string> found;
  for (std::string& word : words(std::string_view(line).substr(0, start))) {
    if (word.starts_with(prefix)) {
      found.push_back(std::move(word));
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  if (found.empty()) {
    return EditResult::Editing;
  }
  const size_t typed = prefix.size();
  if (found.size() == 1) {
    insert(std::string_view(found.front()).substr(typed));
    if (position == line.size() || !isBlank(line[position])) {
      line.insert(position++, 1, ' ');
    }
    return EditResult::Editing;
  }
  const std::string& first = found.front();
  const size_t common = sharedStart(found, typed);
  lastWasComplete = true;
  if (common > typed) {
    insert(std::string_view(first).substr(typed, common - typed));
  } else if (repeated) {
    listed = std::move(found);
    return EditResult::ListCandidates;
  }
  return EditResult::Editing;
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
    case Key::Abort:
      inSearch = false;
      line = lineBeforeSearch;
      position = positionBeforeSearch;
      return EditResult::Editing;
    case Key::Escape:
      endSearch();
      return EditResult::Editing;
    default:
      // Any other key takes the line found and acts on it as on a typed one.
      endSearch();
      return applyEditing(press);
  }
}

// The line found becomes the history entry shown, so Up and Down go on
// from there.
void LineEditor::endSearch() {
  inSearch = false;
  if (searchAt < history.size()) {
    historyAt = searchAt;
  }
}

EditResult LineEditor::applyEditing(const KeyPress& press) {
  if (press.key == Key::Complete) {
    return complete();
  }
  lastWasComplete = false;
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
        erase(position, nextCharacter(line, position));
      }
      break;
    case Key::KillToEnd:
      kill(position, line.size());
      break;
    case Key::KillToStart:
      kill(0, position);
      break;
    case Key::KillWordBefore:
      kill(wordStartBefore(position), position);
      break;
    case Key::KillWordAfter:
      kill(position, wordEndAfter(position));
      break;
    case Key::Yank:
      insert(killed);
      break;
    case Key::Transpose:
      transpose();
      break;
    case Key::WordLeft:
      position = wordStartBefore(position);
      break;
    case Key::WordRight:
      position = wordEndAfter(position);
      break;
    case Key::HistoryUp:
      if (historyAt > 0) {
        recall(historyAt - 1);
      }
      break;
    case Key::HistoryDown:
      if (historyAt < history.size()) {
        recall(historyAt + 1);
      }
      break;
    case Key::Search:
      keepDraft();
      inSearch = true;
      matched = true;
      query.clear();
      lineBeforeSearch = line;
      positionBeforeSearch = position;
      searchAt = history.size();
      break;
    case Key::Complete:  // taken above
      break;
    case Key::ClearScreen:
      return EditResult::ClearScreen;
    case Key::Interrupt:
      return EditResult::Cancelled;
    case Key::Suspend:
      return EditResult::Suspend;
    case Key::Escape:
    case Key::Abort:
    case Key::Ignored:
      break;
  }
  return EditResult::Editing;
}

EditResult LineEditor::apply(const KeyPress& press) {
  return inSearch ? applySearching(press) : applyEditing(press);
}
