#include "app/LineEditor.h"

#include <algorithm>
#include <utility>

#include "app/TextCase.h"
#include "app/TextWidth.h"

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The length of the start that all of words share, which all of them begin
// with the first `typed` bytes of: cut back to a whole character, so that a
// completion never stops inside one.
size_t sharedStart(const std::vector<std::string>& words, size_t typed) {
  // words must not be empty.
  const std::string& first = words.front();
  size_t common = first.size();
  for (const std::string& word : words) {
    size_t same = 0;
    while (same < common && same < word.size() && word[same] == first[same]) {
      ++same;
    }
    common = same;
  }
  // Words can differ in the middle of a character: two that share only the first byte of a
  // two-byte character give common = 1, which is cut back to 0. The cut stops at typed, which is
  // already on the line.
  while (common > typed && common < first.size() &&
         isContinuation(static_cast<unsigned char>(first[common]))) {
    --common;
  }
  return common;
}

constexpr std::string_view kStatementEnd = ";";

// The last word of line for Alt-.: a statement's closing ";" is passed over.
std::string_view lastWordOf(std::string_view line) {
  std::string_view found;
  for (size_t at = 0; at < line.size();) {
    while (at < line.size() && isBlank(line[at])) {
      ++at;
    }
    const size_t start = at;
    while (at < line.size() && !isBlank(line[at])) {
      ++at;
    }
    const std::string_view word = line.substr(start, at - start);
    if (!word.empty() && (word != kStatementEnd || found.empty())) {
      found = word;
    }
  }
  return found;
}

}  // namespace

// Every change of the line goes through here, so that each can be undone.
void LineEditor::replace(size_t from, size_t to, std::string_view text) {
  if (from == to && text.empty()) {
    return;
  }
  edits.push_back({from, line.substr(from, to - from), text.size(), position});
  line.replace(from, to - from, text);
  position = from + text.size();
  keepCursorBetweenCharacters();
}

void LineEditor::insert(std::string_view text) {
  replace(position, position, text);
}

void LineEditor::erase(size_t from, size_t to) {
  replace(from, to, {});
}

// An edit can join what was on both sides of the cursor into one character
// (a letter typed before a mark, the halves of a flag): the cursor goes
// after it.
void LineEditor::keepCursorBetweenCharacters() {
  if (position > 0 && position < line.size()) {
    position = std::max(position, nextCharacter(line, previousCharacter(line, position)));
  }
}

void LineEditor::kill(size_t from, size_t to, bool backwards, bool joined) {
  if (from < to) {
    killed.add(std::string_view(line).substr(from, to - from), joined, backwards);
    erase(from, to);
  }
}

void LineEditor::undo() {
  if (edits.empty()) {
    return;
  }
  const Edit edit = std::move(edits.back());
  edits.pop_back();
  line.replace(edit.at, edit.inserted, edit.removed);
  position = std::min(edit.cursorBefore, line.size());
}

void LineEditor::yank() {
  if (killed.empty()) {
    return;
  }
  const std::string& text = killed.yank();
  yankedAt = position;
  yankedLength = text.size();
  insert(text);
}

void LineEditor::yankPop() {
  const std::string& text = killed.rotate();
  replace(yankedAt, yankedAt + yankedLength, text);
  yankedLength = text.size();
}

// The first Alt-. puts in the last word of the line before; each one right
// after it puts the word of the line before that in its place.
void LineEditor::yankLastWord(bool again) {
  if (history.empty() || (again && lastWordEntry == 0)) {
    return;
  }
  if (again) {
    --lastWordEntry;
  } else {
    lastWordEntry = history.size() - 1;
    yankedAt = position;
    yankedLength = 0;
  }
  const std::string_view word = lastWordOf(history[lastWordEntry]);
  const std::string text(word);
  replace(yankedAt, yankedAt + yankedLength, text);
  yankedLength = text.size();
}

// From the cursor to the end of the word, in the case of the key; the
// cursor goes to the end of the word.
void LineEditor::changeWordCase(Key key) {
  const size_t end = wordEndAfter(position);
  const std::string_view word = std::string_view(line).substr(position, end - position);
  const std::string changed = key == Key::UpperCaseWord   ? upperCase(word)
                              : key == Key::LowerCaseWord ? lowerCase(word)
                                                          : capitalized(word);
  if (changed == word) {
    position = end;
  } else {
    replace(position, end, changed);
  }
}

// Passes the blanks next to the cursor first, then the word: in "show  abc " from offset 10 it
// steps to 9 and then to 6.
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
  const std::string swapped =
      line.substr(middle, end - middle) + line.substr(start, middle - start);
  replace(start, end, swapped);
}

// The line shown is kept as the draft of its entry, so its edits come back
// with it until the line is taken.
void LineEditor::keepDraft() {
  // An entry edited back to its recorded text needs no draft, and an older draft of it must go or
  // recall would bring that back.
  if (historyAt < history.size() && line == history[historyAt]) {
    drafts.erase(historyAt);
  } else {
    drafts[historyAt] = line;
  }
}

// A line of its own, whose edits are not those of the line before.
void LineEditor::showLine(std::string text) {
  line = std::move(text);
  position = line.size();
  edits.clear();
}

void LineEditor::recall(size_t entry) {
  keepDraft();
  historyAt = entry;
  const auto draft = drafts.find(entry);
  if (draft != drafts.end()) {
    showLine(draft->second);
  } else {
    showLine(entry < history.size() ? history[entry] : std::string());
  }
}

void LineEditor::reset() {
  dropLine();
  drafts.clear();
}

void LineEditor::dropLine() {
  line.clear();
  position = 0;
  edits.clear();
  drafts.erase(history.size());
  historyAt = history.size();
  inSearch = false;
  last = Last::Other;
}

void LineEditor::restore(std::string text, size_t cursor) {
  // Comes before the assignments because it clears the line and the cursor.
  reset();
  line = std::move(text);
  position = std::min(cursor, line.size());
}

void LineEditor::remember(std::string text) {
  if (!text.empty() && (history.empty() || history.back() != text)) {
    history.push_back(std::move(text));
    if (history.size() > kHistoryLines) {
      history.pop_front();
    }
  }
  historyAt = history.size();
}

std::string LineEditor::takeLine() {
  std::string taken = std::move(line);
  remember(taken);
  reset();
  return taken;
}

// A Tab right after a Tab that found several candidates lists them.
EditResult LineEditor::complete(bool repeated) {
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
      insert(" ");
    }
    return EditResult::Editing;
  }
  const std::string& first = found.front();
  const size_t common = sharedStart(found, typed);
  last = Last::Complete;
  if (common > typed) {
    insert(std::string_view(first).substr(typed, common - typed));
  } else if (repeated) {
    listed = std::move(found);
    return EditResult::ListCandidates;
  }
  return EditResult::Editing;
}

void LineEditor::startSearch(bool forwards) {
  keepDraft();
  inSearch = true;
  forward = forwards;
  matched = true;
  query.clear();
  lineBeforeSearch = line;
  positionBeforeSearch = position;
  searchStart = historyAt;
  searchAt = historyAt;
}

// Shows the first entry from `entry` on (itself included) towards newer
// lines or older ones that holds the query; says whether there was one.
bool LineEditor::searchFrom(size_t entry, bool forwards) {
  const auto holdsQuery = [this](size_t at) {
    const size_t match = history[at].find(query);
    if (match == std::string::npos) {
      return false;
    }
    searchAt = at;
    line = history[at];
    position = match;
    return true;
  };
  matched = false;
  if (forwards) {
    for (size_t at = entry; at < history.size() && !matched; ++at) {
      matched = holdsQuery(at);
    }
  } else {
    for (size_t at = std::min(entry + 1, history.size()); at-- > 0 && !matched;) {
      matched = holdsQuery(at);
    }
  }
  return matched;
}

EditResult LineEditor::applySearching(const KeyPress& press) {
  switch (press.key) {
    case Key::Text:
      query += press.text;
      searchFrom(searchAt, forward);
      return EditResult::Editing;
    case Key::Backspace:
      if (!query.empty()) {
        query.erase(previousCharacter(query, query.size()));
      }
      searchAt = searchStart;
      line = lineBeforeSearch;
      position = positionBeforeSearch;
      matched = true;
      if (!query.empty()) {
        searchFrom(searchStart, forward);
      }
      return EditResult::Editing;
    case Key::Search:
    case Key::SearchForward:
      // Again the same way, or the other way, from the line found.
      forward = press.key == Key::SearchForward;
      if (!query.empty()) {
        if (forward) {
          searchFrom(searchAt + 1, true);
        } else if (searchAt > 0) {
          searchFrom(searchAt - 1, false);
        } else {
          matched = false;
        }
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
  if (searchAt != searchStart) {
    historyAt = searchAt;
    edits.clear();
  }
}

EditResult LineEditor::applyEditing(const KeyPress& press) {
  // The commands that go on from the one before see it here; any other
  // command ends the run.
  const Last before = last;
  last = Last::Other;
  switch (press.key) {
    case Key::Text:
      if (before == Last::Insert && !edits.empty() && edits.back().removed.empty() &&
          edits.back().at + edits.back().inserted == position) {
        // Characters typed in a row are undone together.
        line.insert(position, press.text);
        position += press.text.size();
        edits.back().inserted += press.text.size();
        keepCursorBetweenCharacters();
      } else {
        insert(press.text);
      }
      last = Last::Insert;
      break;
    case Key::Complete:
      return complete(before == Last::Complete);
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
    case Key::KillToStart:
    case Key::KillWordBefore:
    case Key::KillWordAfter:
      killAs(press.key, before == Last::Kill);
      last = Last::Kill;
      break;
    case Key::Yank:
      yank();
      last = Last::Yank;
      break;
    case Key::YankPop:
      if (before == Last::Yank && !killed.empty()) {
        yankPop();
        last = Last::Yank;
      }
      break;
    case Key::YankLastWord:
      yankLastWord(before == Last::YankLastWord);
      last = Last::YankLastWord;
      break;
    case Key::Transpose:
      transpose();
      break;
    case Key::UpperCaseWord:
    case Key::LowerCaseWord:
    case Key::CapitalizeWord:
      changeWordCase(press.key);
      break;
    case Key::Undo:
      undo();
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
    case Key::SearchForward:
      startSearch(press.key == Key::SearchForward);
      break;
    case Key::ClearScreen:
      return EditResult::ClearScreen;
    case Key::Interrupt:
      // The edits of the line stay with its history entry.
      keepDraft();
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

// Kills forwards add to the end of the kill before, kills backwards to its
// start.
void LineEditor::killAs(Key key, bool joined) {
  switch (key) {
    case Key::KillToEnd:
      kill(position, line.size(), false, joined);
      break;
    case Key::KillToStart:
      kill(0, position, true, joined);
      break;
    case Key::KillWordBefore:
      kill(wordStartBefore(position), position, true, joined);
      break;
    default:
      kill(position, wordEndAfter(position), false, joined);
      break;
  }
}

EditResult LineEditor::apply(const KeyPress& press) {
  return inSearch ? applySearching(press) : applyEditing(press);
}
