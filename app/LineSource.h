#pragma once

#include <cstddef>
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
  // The input not yet read where it lies for good (a mapped file), so that a
  // line at its front may be run where it lies; empty otherwise.
  virtual std::string_view lastingAhead() const { return {}; }
  // Passes over the first bytes of lastingAhead(), run in place, as if
  // nextLine had read them, prompt and all.
  // REQUIRES bytes <= lastingAhead().size().
  virtual void skipLastingAhead(size_t) {}
  // The input read and not yet handed out where it does not last (a pipe's,
  // read ahead), valid until the next call but this and skipBufferedAhead,
  // so that a line at its front may be run from there; empty otherwise.
  virtual std::string_view bufferedAhead() const { return {}; }
  // skipLastingAhead for bufferedAhead().
  // REQUIRES bytes <= bufferedAhead().size().
  virtual void skipBufferedAhead(size_t) {}
};
