#include "app/LineReader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "storage/Interrupt.h"

bool LineReader::fill() {
  if (ended) {
    return false;
  }
  output.flush();
  ssize_t got;
  do {
    // A signal that ends the run stops the wait for input.
    got = interruptRequested() ? -1 : ::read(fd, buffer.data(), buffer.size());
  } while (got < 0 && errno == EINTR && !interruptRequested());
  start = 0;
  end = got > 0 ? static_cast<size_t>(got) : 0;
  ended = got <= 0;
  return got > 0;
}

LineReader::Result LineReader::readLine(std::string& line) {
  line.clear();
  bool begun = false;
  bool lost = false;
  for (;;) {
    if (start == end && !fill()) {
      // A signal that ends the run leaves a line cut short unread.
      if (!begun || interruptRequested()) {
        return Result::kEnd;
      }
      return lost ? Result::kLost : Result::kLine;
    }
    const char* from = buffer.data() + start;
    const char* newline = static_cast<const char*>(std::memchr(from, '\n', end - start));
    size_t length = newline != nullptr ? static_cast<size_t>(newline - from) : end - start;
    if (!lost) {
      try {
        line.append(from, length);
      } catch (const std::bad_alloc&) {
        lost = true;
        std::string().swap(line);
      }
    }
    begun = true;
    start += length;
    if (newline != nullptr) {
      ++start;
      return lost ? Result::kLost : Result::kLine;
    }
  }
}
