#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

// Reads lines from a file descriptor into a buffer of its own, reused from
// read to read, so that reading a large script touches no fresh memory: the
// command log keeps what it needs of each line (storage/CommandLog.h). Before
// it has to wait for more input it flushes `output`, so a prompt shows at a
// terminal while a piped script costs no flush per line.
class LineReader {
 public:
  enum class Result {
    kLine,    // a line was read
    kLost,    // a line too long for the memory there is: read past, dropped
    kEnd,     // the end of input
    kFailed,  // a read error: reading stops, a line it cut short dropped
  };

  // What a signal that stops statements does to reading.
  enum class AtSignal {
    kStops,    // standard input: the run ends there
    kReadsOn,  // a file a statement replays: the statement decides
  };

  // Lines come from ahead first, bytes that lie in memory for good (a mapped
  // file, storage/MappedFile.h), and then from reads of descriptor. Where
  // descriptor is a pipe, a larger pipe buffer is asked for, so that each
  // read takes more at once.
  LineReader(int descriptor, std::ostream& flushed, std::string_view ahead = {},
             AtSignal atSignal = AtSignal::kStops);

  // Reads the next line, without its "\n", into line: a view of ahead where
  // the line lies there whole, followed by "\n"; otherwise a view valid
  // until the next call.
  // RETURNS
  // - kLine for a line; a last line without "\n" counts, unless a signal
  //   that stops statements ended the wait for its rest (then kEnd: a line
  //   cut short is never run);
  // - kLost for a line too long for the memory there is, read past: reading
  //   goes on with the line after it;
  // - kEnd at the end of input, and where a signal ends a wait, which it
  //   does at once unless the reader reads on at a signal;
  // - kFailed where a read failed (readError says why): the line it cut
  //   short is dropped, and every later call returns kFailed again.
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

  // The bytes not yet handed out where they lie in ahead, for good: a line at
  // their front may be run where it lies and then skipped. Empty otherwise.
  std::string_view lastingUnread() const {
    // Compared as addresses: unread may lie in the buffer instead.
    const auto at = reinterpret_cast<uintptr_t>(unread.data());
    const auto begin = reinterpret_cast<uintptr_t>(lasting.data());
    return at - begin < lasting.size() ? unread : std::string_view();
  }
  // Hands out the first bytes of lastingUnread() unread, as if read.
  // REQUIRES bytes <= lastingUnread().size().
  void skipLasting(size_t bytes) {
    assert(bytes <= lastingUnread().size());
    unread.remove_prefix(bytes);
  }

  // The bytes not yet handed out where they lie in the buffer, read and not
  // lasting: valid until the next call but this and skipBuffered. A line at
  // their front may be run from there, and then skipped. Empty otherwise.
  std::string_view bufferedUnread() const { return inBuffer(unread) ? unread : std::string_view(); }
  // Hands out the first bytes of bufferedUnread() unread, as if read.
  // REQUIRES bytes <= bufferedUnread().size().
  void skipBuffered(size_t bytes) {
    assert(bytes <= bufferedUnread().size());
    unread.remove_prefix(bytes);
  }

  // The lines not yet handed out, read to the end of input and counted; a
  // last line without "\n" counts, and nothing is read after. For a file,
  // whose end comes without a wait: a signal does not cut the count short.
  size_t countLinesLeft();

  // RETURNS the errno of the read that failed; 0 where none did.
  int readError() const { return failure; }

 private:
  // readLine for a line that what was read holds no end of: it reads on.
  Result readLineOnwards(std::string_view& line);
  // Reads more after the unread bytes, which it moves to the front of the
  // buffer first; they must lie in it and leave room. False at the end of
  // input and where the read failed (failure set).
  bool fill();
  bool inBuffer(std::string_view bytes) const {
    return buffer != nullptr && bytes.data() >= buffer && bytes.data() < buffer + capacity;
  }

  int fd;
  std::ostream& output;
  // Where reads go: a large buffer taken at the first read, or, where that
  // memory cannot be had, the small one here, so that only the line itself
  // asks for memory then.
  std::unique_ptr<char[]> large;
  std::array<char, 64 * 1024> small;
  char* buffer = nullptr;
  size_t capacity = 0;
  // A line that is longer than the buffer, put together.
  std::string joined;
  // What is read and not yet handed out: in ahead or in buffer.
  std::string_view unread;
  std::string_view lasting;  // ahead
  bool ended = false;
  int failure = 0;
  // Whether a signal that stops statements ends reading.
  bool stopsAtSignal;
};
