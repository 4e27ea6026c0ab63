#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What the terminal is sent to show the line being edited: pure functions of
// the line and the window, so that every drawing can be checked as bytes.

// The line being edited and the window it is drawn in.
struct LineScene {
  std::string_view prompt;
  std::string_view text;
  size_t cursor = 0;       // a byte offset into text, between characters
  size_t columns = 80;     // the window's width
  size_t windowStart = 0;  // the first byte of text shown by the last drawing
};

struct LineDrawing {
  std::string bytes;
  size_t windowStart = 0;  // the first byte of text this drawing shows
};

// The line on one row, from the row's start and erased to its end, scrolled
// sideways so that the cursor stays in view, and the cursor moved to its
// column. The window keeps its start while the cursor stays in view and the
// text from there to the end fills the row; otherwise it starts as far left
// as the text up to the end of the line lets it.
LineDrawing drawLine(const LineScene& scene);

// The line on its row as drawLine shows it, with room kept for `after`,
// then `after` and a new row: a line dropped stays on the screen as far as
// it was in view, however long it is.
std::string drawLineThen(const LineScene& scene, std::string_view after);

// The whole line after the prompt, as a terminal shows a typed line, then
// `after` and a new line.
std::string drawWholeLine(std::string_view prompt, std::string_view text, std::string_view after);

// Rows shown below the line, each on a row of its own, then a new row for the
// line to be drawn on again.
std::string drawRows(const std::vector<std::string>& rows);

// The prompt shown during a history search for query, towards older lines
// or, when forward, newer ones.
std::string searchPrompt(std::string_view query, bool matched, bool forward);
