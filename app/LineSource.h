#pragma once

#include <string_view>

// Where the interactive loop's lines come from: the line editor when standard
// input and output are both terminals (app/TerminalLines.h), the plain reader
// otherwise (app/PlainLines.h).
class LineSource {
 public:
  virtual ~LineSource() = default;
  // Shows the prompt and reads the next line into line, without its end of
  // line: a view valid until the next call. Returns false at the end of
  // input, and when a signal that ends the run has come (pendingSignal says
  // which).
  virtual bool nextLine(std::string_view& line) = 0;
};
