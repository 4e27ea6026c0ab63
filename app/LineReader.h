#pragma once

#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

// Reads lines from a file descriptor through a buffer of its own. Before it
// has to wait for more input it flushes `output`, so a prompt shows at a
// terminal while a piped script costs no flush per line.
class LineReader {
 public:
  enum class Result {
    kLine,  // a line was read
    kLost,  // a line too long for the memory there is: read past, dropped
    kEnd,   // the end of input, or a read error
  };

  // Lines come from ahead first, bytes that lie in memory for good (a mapped
  // file, storage/MappedFile.h), and then from reads of descriptor.
  LineReader(int descriptor, std::ostream& flushed, std::string_view ahead = {})
      : fd(descriptor), output(flushed), unread(ahead) {}

  // The next line, without its "\n", into line: a view of ahead where the
  // line lies there whole with its "\n"; otherwise a view valid until the
  // next call, of the reader's own buffer where the line lies whole in it. A last
  // line without "\n" counts, unless a signal that stops statements ended
  // the wait for the rest of it (kEnd: a line cut short is never run). A
  // signal ends a wait at once. After kLost, reading goes on with the line
  // after the lost one.
  Result readLine(std::string_view& line);

 private:
  bool fill();

  int fd;
  std::ostream& output;
  // Fixed, so that only the line itself asks for memory.
  std::array<char, 64 * 1024> buffer;
  // A line that spans more than one read, put together.
  std::string joined;
  // What is read and not yet handed out: in ahead or in buffer.
  std::string_view unread;
  bool ended = false;
};
