#pragma once

#include <string_view>

// The one way up from the statements into the terminal: the hints that
// follow messages, and the questions a statement asks before it does what
// cannot be undone (replacing a file, ending the session). The shell
// installs it once, at a terminal only; off a terminal there is none, no
// hint is built and every statement runs exactly as piped.

// What the user said to a question.
enum class Answer {
  kYes,  // "y" alone, typed after the question was shown
  kNo,   // Enter, n, Esc or Ctrl-C: go back
  // No answer can come (input ended, the terminal went away, a signal ends
  // the run): the statement goes on as piped.
  kNone,
};

struct TerminalSide {
  // Adds hint, which has no end of line, to the statement's output, on a
  // row of its own below the message before it.
  void (*writeHint)(std::string_view hint);
  // Shows notice (no end of line) straight on the terminal, on a row of its
  // own below what was shown so far (a statement's held output stays held),
  // and waits for the answer. Throws nothing: a shortage of memory while it
  // waits counts as kNo.
  Answer (*ask)(std::string_view notice);
};

namespace terminal_side_detail {
inline const TerminalSide* installed = nullptr;
}

// The side in place, or nullptr off a terminal.
inline const TerminalSide* terminalSide() {
  return terminal_side_detail::installed;
}

// Installs side, which must live while it is installed: the shell installs
// its side once, for the rest of the run; a test may put nullptr back.
inline void installTerminalSide(const TerminalSide* side) {
  terminal_side_detail::installed = side;
}
