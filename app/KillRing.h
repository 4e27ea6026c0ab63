#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

// The texts the line editor's kills removed, newest first, as readline
// keeps them: kills in a row add up to one text, Ctrl-Y puts back the
// newest, and Alt-Y right after it turns what was put back into the one
// before it, round the ring.
class KillRing {
 public:
  static constexpr size_t kTexts = 10;  // readline's number

  // Adds what one kill removed: to the newest text when `joined` (the kill
  // before was the last command), after it for a kill forwards, before it
  // for one backwards; otherwise as a new text.
  void add(std::string_view text, bool joined, bool backwards);
  // The newest text, and the one the next rotate() gives.
  const std::string& yank();
  // The text before the last one given, round the ring; the last one given
  // when there is no other.
  const std::string& rotate();
  bool empty() const { return texts.empty(); }

 private:
  std::deque<std::string> texts;
  size_t given = 0;
};
