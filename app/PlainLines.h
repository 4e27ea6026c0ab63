#pragma once

#include <cstddef>
#include <string_view>

#include "app/LineSource.h"
#include "storage/LineReader.h"

// Lines read as they come, from a pipe, a file or a terminal left as it is:
// the prompt is written to standard output before each.
class PlainLines : public LineSource {
 public:
  // A regular file on fd is mapped where it can be (storage/MappedFile.h): its
  // lines are then handed out where they lie in the mapping.
  PlainLines(int fd, std::string_view prompt);
  // A line too long for the memory there is is dropped with a message, and
  // the next line is read.
  bool nextLine(std::string_view& line) override;
  std::string_view lastingAhead() const override { return reader.lastingUnread(); }
  void skipLastingAhead(size_t bytes) override { reader.skipLasting(bytes); }
  std::string_view bufferedAhead() const override { return reader.bufferedUnread(); }
  void skipBufferedAhead(size_t bytes) override { reader.skipBuffered(bytes); }

 private:
  LineReader reader;
  std::string_view prompt;
};
