#pragma once

#include <string_view>

#include "app/LineReader.h"
#include "app/LineSource.h"

// Lines read as they come, from a pipe, a file or a terminal left as it is:
// the prompt is written to standard output before each.
class PlainLines : public LineSource {
 public:
  PlainLines(int fd, std::string_view prompt);
  // A line too long for the memory there is is dropped with a message, and
  // the next line is read.
  bool nextLine(std::string_view& line) override;

 private:
  LineReader reader;
  std::string_view prompt;
};
