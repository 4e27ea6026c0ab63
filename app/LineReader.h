#pragma once

#include <ostream>
#include <string>
#include <string_view>

// Reads lines from a file descriptor through a buffer of its own. Before it
// has to wait for more input it flushes `output`, so a prompt shows at a
// terminal while a piped script costs no flush per line.
class LineReader {
 public:
  LineReader(int fd, std::ostream& output) : fd(fd), output(output) {}

  // The next line, without its "\n", into line: a view of the reader's own
  // buffer, valid until the next call. A last line without "\n" counts.
  // Returns false at the end of input or on a read error.
  bool readLine(std::string_view& line);

 private:
  bool fill();

  int fd;
  std::ostream& output;
  std::string buffer;
  size_t start = 0;
  bool ended = false;
};
