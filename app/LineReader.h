#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

// Reads lines from a file descriptor into room the command log lends
// (storage/CommandLog.h), so that the log keeps a line read there where it
// lies; where that room cannot be had, into a buffer of its own. Before it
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
  LineReader(int descriptor, std::ostream& flushed, std::string_view ahead = {});

  // The next line, without its "\n", into line: a view of ahead or of the
  // lent room where the line lies there whole, followed by "\n" (written
  // after a last line without one); otherwise a view valid until the next
  // call. Bytes of a line handed out are never changed. A last
  // line without "\n" counts, unless a signal that stops statements ended
  // the wait for the rest of it (kEnd: a line cut short is never run). A
  // signal ends a wait at once. After kLost, reading goes on with the line
  // after the lost one.
  Result readLine(std::string_view& line) {
    // The usual line lies whole in what was read: handed out in place, with
    // no call but the search for its end.
    const char* const newline =
        unread.empty() ? nullptr
                       : static_cast<const char*>(std::memchr(unread.data(), '\n', unread.size()));
    if (newline == nullptr) [[unlikely]] {
      return readLineOnwards(line);
    }
    line = unread.substr(0, static_cast<size_t>(newline - unread.data()));
    unread.remove_prefix(line.size() + 1);
    return Result::kLine;
  }

 private:
  // readLine for a line that what was read holds no end of: it reads on.
  Result readLineOnwards(std::string_view& line);
  bool fill();
  void makeRoom();
  bool liesInRoom(const char* at) const;
  bool keepsInPlace(std::string_view tail) const;
  bool endsLastLineInPlace();

  int fd;
  std::ostream& output;
  // Where the reads go when no room can be lent: fixed, so that only the
  // line itself asks for memory then.
  std::array<char, 64 * 1024> buffer;
  // Where reads go: lent room or buffer; filled up to filledEnd.
  std::span<char> room;
  char* filledEnd = nullptr;
  // A line that spans more than one read and cannot lie whole in room, put
  // together.
  std::string joined;
  // What is read and not yet handed out: in ahead or in room.
  std::string_view unread;
  bool ended = false;
};
