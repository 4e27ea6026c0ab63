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

  enum class Answer { kYes, kNo, kEnded };
  // Shows notice on a row of its own and waits for a key pressed after it is
  // drawn: Enter or y answers kYes; Esc, n or Ctrl-C kNo; a signal that ends
  // the run, or the end of input, kEnded. What was typed or pasted ahead is
  // set aside unread, and the notice says how many lines it held.
  Answer ask(std::string_view notice);
  // Makes the next line start as the last one handed out was, its cursor
  // where it stood when Enter was pressed.
  void putBack();

 private:
  enum class Wait { Input, Timeout, Woken, Ended };
  bool editLine(std::string& line);
  void dropReadAhead();
  // Until bytes come, a signal or a resize wakes the wait, or input ends.
  Wait waitForInput();
  // As waitForInput, but gives up after the time the rest of an escape
  // sequence may take to come.
  Wait waitForRestOfSequence();
  // As waitForInput, but gives up after the time in which a key typed after
  // Escape makes an Alt key.
  Wait waitForAltKey();
  // Takes what the terminal holds now, without waiting.
  Wait readWhatWaits();
  Wait waitAtMost(const timespec* limit);
  // Whether a Ctrl-C was typed after lines read ahead (a pasted script) that
  // have not run yet.
  bool interruptedReadAhead();
  void draw();
  // Drops what was typed ahead, once the terminal has been quiet for a moment;
  // returns how many lines it held.
  size_t setAsideTypeahead();
  // Reads until one whole key press comes; false when a signal or the end of
  // input came first. A Ctrl-C sent from elsewhere counts as Ctrl-C typed.
  bool readKey(KeyPress& press);
  void write(std::string_view text);

  int in;
  int out;
  const char* prompt;
  LineEditor editor;
  KeyDecoder decoder;
  size_t windowStart = 0;  // the first byte of the line on the screen
  std::string submitted;   // the line nextLine last handed out
  size_t submittedCursor = 0;
  bool resumeSubmitted = false;  // the next line starts as `submitted`
};
