#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/KeyDecoder.h"
#include "app/LineEditor.h"
#include "app/LineSource.h"
#include "storage/TerminalSide.h"

// Lines edited at the terminal with the keys of app/LineEditor.h: waits for
// keys and signals, applies the keys and draws the line (app/LineDrawing.h).
// Output of the editor goes straight to the terminal, after standard
// output's buffer.
class TerminalLines : public LineSource {
 public:
  TerminalLines(int in, int out, const char* prompt, CompletionWords words);
  bool nextLine(std::string_view& line) override;

  // Shows notice on a row of its own, straight on the terminal, and waits
  // for the answer (storage/TerminalSide.h). The lines typed or pasted ahead
  // of the notice are never run: they go into the history, and the notice
  // says how many.
  // RETURNS
  // - kYes only for "y" alone in one read, typed after the notice was drawn,
  //   outside a paste;
  // - kNo for Enter, n, Esc or Ctrl-C, for a Ctrl-C that came while the
  //   statement ran, and where no memory is left (it throws nothing);
  // - kNone when input ends or a signal ends the run.
  // Any other key is no answer, and the first one says which keys answer.
  Answer ask(std::string_view notice);
  // Makes the next line start as the last one handed out was, its cursor
  // where it stood when Enter was pressed.
  void putBack();
  // Whether the last nextLine that gave no line ended at Ctrl-D on an empty
  // line (rather than at the end of input or a signal).
  bool endedAtCtrlD() const { return ctrlD; }

 private:
  enum class Wait { Input, Timeout, Woken, Ended };
  enum class KeyWait { Key, Interrupted, Ended };
  // Waits until a whole key press comes and takes it into press: reads,
  // gives up the start of a sequence whose rest does not come, and puts the
  // editing mode back after a resize or a stop. Interrupted for a Ctrl-C
  // sent from elsewhere, Ended when input ends or a signal ends the run.
  // While `editing`, the line is drawn first when it is stale, and an Escape
  // alone waits as long as an Alt key may take.
  KeyWait nextKey(KeyPress& press, bool editing);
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
  // What was typed ahead of a question.
  struct Typeahead {
    size_t lines = 0;          // lines with text, put into the history
    bool interrupted = false;  // a Ctrl-C among them
  };
  // Takes what was typed ahead, once the terminal has been quiet for a
  // moment: its lines go into the history, none runs.
  Typeahead setAsideTypeahead();
  Answer askWithMemory(std::string_view notice);
  Answer awaitAnswer(std::string_view notice);
  // The key presses of one read, an Escape alone completed by the wait for
  // the rest of its sequence; false when input ended or a signal ends the
  // run. A Ctrl-C sent from elsewhere counts as Ctrl-C typed.
  bool readOneBurst(std::vector<KeyPress>& presses, bool& pasted);
  // Puts the lines that presses hold into the history; returns how many.
  size_t rememberLines(const std::vector<KeyPress>& presses, bool& interrupted);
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
  bool ctrlD = false;
  bool stale = true;  // the line on the screen is not the editor's
};
