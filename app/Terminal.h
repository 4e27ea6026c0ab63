#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/LineEditor.h"
#include "app/LineSource.h"

// The terminal's modes. While a line is edited the terminal sends every key
// as it is typed and echoes nothing; while a statement runs it still echoes
// nothing and keeps what is typed ahead for the editor, but Ctrl-C and
// Ctrl-Z become signals. The settings found at start come back on every way
// out: restoreTerminal is called at exit, on std::terminate and before the
// process ends by a signal.

// Remembers the settings of the terminal on fd (standard input) and arranges
// their restoring at exit. Returns false when fd is not a terminal.
bool takeTerminal(int fd);
// Puts back the settings found by takeTerminal, discarding input not yet
// read, so that a paste longer than the run is not run by the parent shell.
// Safe in a signal handler.
void restoreTerminal();
// Suspends the process as Ctrl-Z does, with the terminal's own settings in
// place while it is stopped, and takes the terminal again when it resumes.
// Safe in a signal handler.
void suspendProcess();

// Lines edited at the terminal with the keys of app/LineEditor.h. Output of
// the editor goes straight to the terminal, after standard output's buffer.
class TerminalLines : public LineSource {
 public:
  TerminalLines(int in, int out, const char* prompt,
                std::function<std::vector<std::string>()> words);
  bool nextLine(std::string_view& line) override;

 private:
  enum class Wait { Input, Timeout, Woken, Ended };
  bool editLine(std::string& line);
  Wait waitForInput(bool briefly);
  void draw();
  void drawWhole(const char* after);
  void write(std::string_view text);

  int in;
  int out;
  const char* prompt;
  LineEditor editor;
  KeyDecoder decoder;
  size_t windowStart = 0;  // the first byte of the line on the screen
  std::string submitted;   // the line nextLine last handed out
};

// Set by the SIGWINCH and SIGCONT handlers: the line must be drawn again.
void noteRedrawNeeded(int);
