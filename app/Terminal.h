#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/KeyDecoder.h"
#include "app/LineEditor.h"
#include "app/LineSource.h"
#include "app/TerminalModes.h"

// Lines edited at the terminal with the keys of app/LineEditor.h: waits for
// keys and signals, applies the keys and draws the line (app/LineDrawing.h).
// Output of the editor goes straight to the terminal, after standard
// output's buffer.
class TerminalLines : public LineSource {
 public:
  TerminalLines(int in, int out, const char* prompt, CompletionWords words);
  bool nextLine(std::string_view& line) override;

 private:
  enum class Wait { Input, Timeout, Woken, Ended };
  bool editLine(std::string& line);
  // Until bytes come, a signal or a resize wakes the wait, or input ends.
  Wait waitForInput();
  // As waitForInput, but gives up after the time the rest of an escape
  // sequence may take to come.
  Wait waitForRestOfSequence();
  Wait waitAtMost(const timespec* limit);
  void draw();
  void write(std::string_view text);

  int in;
  int out;
  const char* prompt;
  LineEditor editor;
  KeyDecoder decoder;
  size_t windowStart = 0;  // the first byte of the line on the screen
  std::string submitted;   // the line nextLine last handed out
};
