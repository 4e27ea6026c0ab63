#pragma once

#include <string>

// A key as the line editor understands it, whatever bytes the terminal sent
// for it.
enum class Key {
  Text,  // the characters in KeyPress::text go in at the cursor
  Enter,
  Left,
  Right,
  Home,
  End,
  Backspace,
  Delete,
  DeleteOrEnd,  // Ctrl-D: the end of input on an empty line, else Delete
  KillToEnd,
  KillToStart,
  KillWordBefore,
  KillWordAfter,
  Yank,          // Ctrl-Y: put back what the last kill removed
  YankPop,       // Alt-Y: what was put back becomes the kill before it
  YankLastWord,  // Alt-.: the last word of the line before
  Transpose,     // Ctrl-T
  UpperCaseWord,
  LowerCaseWord,
  CapitalizeWord,
  Undo,  // Ctrl-_, Ctrl-X Ctrl-U
  WordLeft,
  WordRight,
  HistoryUp,
  HistoryDown,
  Search,         // Ctrl-R: older lines
  SearchForward,  // Ctrl-S: newer lines
  Complete,
  ClearScreen,
  Interrupt,
  Suspend,
  Escape,   // a lone Escape key
  Abort,    // Ctrl-G
  Ignored,  // a control character or escape sequence that means nothing here
};

struct KeyPress {
  Key key = Key::Ignored;
  std::string text;
  bool operator==(const KeyPress&) const = default;
};
