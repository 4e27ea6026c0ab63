#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/KeyPress.h"
#include "app/KillRing.h"

// The editing logic of the terminal line editor, free of any terminal: key
// presses (app/KeyDecoder makes them of bytes) change a line and its cursor.
// The terminal side (app/Terminal) only reads bytes and draws what this holds.

// What applying a key press asks of the terminal side.
enum class EditResult {
  Editing,         // redraw the line
  Submitted,       // the line is done: takeLine()
  EndOfInput,      // Ctrl-D on an empty line
  Cancelled,       // Ctrl-C: the line is dropped, after it is shown: dropLine()
  ClearScreen,     // clear the screen, then redraw
  ListCandidates,  // show candidates(), then redraw
  Suspend,         // Ctrl-Z
};

// The completion candidates for a word, given the line before the word.
using CompletionWords = std::function<std::vector<std::string>(std::string_view before)>;

// One line being edited, the history of the last kHistoryLines lines taken
// from it (a long paste would otherwise be kept twice, there and in the
// command log), incremental history searches (Ctrl-R older, Ctrl-S newer),
// completion of the word before the cursor, readline's kill ring
// (app/KillRing.h) and the undoing of the line's edits one by one. Edits to
// a line recalled from the history stay with it, while moving through the
// history and after Ctrl-C, until a line is taken. The cursor is a byte
// offset that always lies between two characters of UTF-8 text; a byte that
// is not part of a valid UTF-8 character counts as a character of its own.
class LineEditor {
 public:
  static constexpr size_t kHistoryLines = 1000;

  // words(before) gives the completion candidates at the moment Tab is
  // pressed.
  explicit LineEditor(CompletionWords candidates) : words(std::move(candidates)) {}

  // Applies one key press to the line, or to the search under way; says what
  // the terminal side must do next.
  EditResult apply(const KeyPress& press);

  const std::string& text() const { return line; }
  size_t cursor() const { return position; }
  bool searching() const { return inSearch; }
  // Whether the search under way looks at newer lines (Ctrl-S).
  bool searchingForward() const { return forward; }
  const std::string& searchQuery() const { return query; }
  // Whether the search found the query (an empty one counts as found).
  bool searchMatched() const { return matched; }
  // The candidates of the last Tab that had several.
  const std::vector<std::string>& candidates() const { return listed; }

  // The line after Submitted; it joins the history and the editor starts an
  // empty line.
  std::string takeLine();
  // Adds text to the history as a line taken would be (lines set aside
  // unrun, for Up to bring back).
  void remember(std::string text);
  // Drops the line being edited after Cancelled; the edits made to lines of
  // the history stay with them.
  void dropLine();
  // Drops the line being edited and the edits of the history (at a new
  // prompt).
  void reset();
  // Starts the line as text with the cursor at byte cursor (a line handed
  // back to be mended).
  void restore(std::string text, size_t cursor);

 private:
  // The last command, for the ones that go on from it.
  enum class Last { Other, Insert, Kill, Yank, YankLastWord, Complete };
  // What undoing one edit puts back: `removed` at `at` in place of the
  // `inserted` bytes there, and the cursor where it stood.
  struct Edit {
    size_t at;
    std::string removed;
    size_t inserted;
    size_t cursorBefore;
  };

  EditResult applyEditing(const KeyPress& press);
  EditResult applySearching(const KeyPress& press);
  void replace(size_t from, size_t to, std::string_view text);
  void insert(std::string_view text);
  void erase(size_t from, size_t to);
  void kill(size_t from, size_t to, bool backwards, bool joined);
  void keepCursorBetweenCharacters();
  void undo();
  void killAs(Key key, bool joined);
  void yank();
  void yankPop();
  void yankLastWord(bool again);
  void changeWordCase(Key key);
  size_t wordStartBefore(size_t at) const;
  size_t wordEndAfter(size_t at) const;
  void transpose();
  void keepDraft();
  void recall(size_t entry);
  void showLine(std::string text);
  EditResult complete(bool repeated);
  void startSearch(bool forwards);
  bool searchFrom(size_t entry, bool forwards);
  void endSearch();

  CompletionWords words;
  std::string line;
  size_t position = 0;
  Last last = Last::Other;

  KillRing killed;
  size_t yankedAt = 0;  // where the last yank put its text
  size_t yankedLength = 0;
  size_t lastWordEntry = 0;  // the history entry of the last Alt-.
  std::vector<Edit> edits;   // of the line shown, the newest last

  std::deque<std::string> history;
  size_t historyAt = 0;  // == history.size() while on the new line
  // The lines shown for history entries, the new line's at history.size(),
  // where they differ from the entries.
  std::map<size_t, std::string> drafts;

  bool inSearch = false;
  bool forward = false;
  std::string query;
  size_t searchStart = 0;  // the entry shown when the search began
  size_t searchAt = 0;     // the entry that matches, or searchStart
  std::string lineBeforeSearch;
  size_t positionBeforeSearch = 0;
  bool matched = true;

  std::vector<std::string> listed;
};
