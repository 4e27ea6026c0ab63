#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/KeyPress.h"

// The editing logic of the terminal line editor, free of any terminal: key
// presses (app/KeyDecoder makes them of bytes) change a line and its cursor.
// The terminal side (app/Terminal) only reads bytes and draws what this holds.

// What applying a key press asks of the terminal side.
enum class EditResult {
  Editing,         // redraw the line
  Submitted,       // the line is done: takeLine()
  EndOfInput,      // Ctrl-D on an empty line
  Cancelled,       // Ctrl-C: the line is dropped
  ClearScreen,     // clear the screen, then redraw
  ListCandidates,  // show candidates(), then redraw
  Suspend,         // Ctrl-Z
};

// One line being edited, the history of the last kHistoryLines lines taken
// from it (a long paste would otherwise be kept twice, there and in the
// command log), an
// incremental history search (Ctrl-R) and completion of the word before the
// cursor. The cursor is a byte offset that always lies between two
// characters of UTF-8 text; a byte that is not part of a valid UTF-8
// character counts as a character of its own.
class LineEditor {
 public:
  static constexpr size_t kHistoryLines = 1000;

  // words() gives the completion candidates at the moment Tab is pressed.
  explicit LineEditor(std::function<std::vector<std::string>()> words) : words(std::move(words)) {}

  EditResult apply(const KeyPress& press);

  const std::string& text() const { return line; }
  size_t cursor() const { return position; }
  bool searching() const { return inSearch; }
  const std::string& searchQuery() const { return query; }
  // Whether the search found the query (an empty one counts as found).
  bool searchMatched() const { return matched; }
  // The candidates of the last Tab that had several.
  const std::vector<std::string>& candidates() const { return listed; }

  // The line after Submitted; it joins the history and the editor starts an
  // empty line.
  std::string takeLine();
  // Drops the line being edited (after Cancelled, or at a new prompt).
  void reset();

 private:
  EditResult applyEditing(const KeyPress& press);
  EditResult applySearching(const KeyPress& press);
  void insert(std::string_view text);
  void erase(size_t from, size_t to);
  void recall(size_t entry);
  EditResult complete();
  void searchBackFrom(size_t limit);

  std::function<std::vector<std::string>()> words;
  std::string line;
  size_t position = 0;

  std::deque<std::string> history;
  size_t historyAt = 0;  // == history.size() while on the new line
  std::string newLine;   // the new line, kept while a history entry is shown

  bool inSearch = false;
  std::string query;
  size_t searchAt = 0;  // the history entry that matches, or history.size()
  std::string lineBeforeSearch;
  size_t positionBeforeSearch = 0;
  bool matched = true;

  bool lastWasComplete = false;
  std::vector<std::string> listed;
};
