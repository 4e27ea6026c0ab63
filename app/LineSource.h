#pragma once

#include <iostream>
#include <string>
#include <string_view>

#include "app/LineReader.h"
#include "parser/ParserMessages.h"
#include "storage/OutputBuffer.h"

// Where the interactive loop's lines come from: the line editor when standard
// input and output are both terminals, the plain reader otherwise.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // Shows the prompt and reads the next line into line, without its end of
  // line: a view valid until the next call. Returns false at the end of
  // input, and when a signal that ends the run has come (pendingSignal says
  // which).
  virtual bool nextLine(std::string_view& line) = 0;
};

// Lines read as they come, from a pipe, a file or a terminal left as it is:
// the prompt is written to standard output before each.
class PlainLines : public LineSource {
 public:
  PlainLines(int fd, std::string_view prompt) : reader(fd, std::cout), prompt(prompt) {}
  // A line too long for the memory there is is dropped with a message, and
  // the next line is read.
  bool nextLine(std::string_view& line) override {
    for (;;) {
      writeText(std::cout, prompt);
      LineReader::Result got = reader.readLine(line);
      if (got != LineReader::Result::kLost) {
        return got == LineReader::Result::kLine;
      }
      std::cout << kLineOutOfMemory;
    }
  }

 private:
  LineReader reader;
  std::string_view prompt;
};
