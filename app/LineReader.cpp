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
  unread = std::string_view(buffer.data(), got > 0 ? static_cast<size_t>(got) : 0);
  ended = got <= 0;
  return got > 0;
}

LineReader::Result LineReader::readLine(std::string_view& line) {
  // Memory a very long line took is given back rather than kept for good.
  if (joined.capacity() > 16 * buffer.size()) {
    std::string().swap(joined);
  }
  joined.clear();
  bool begun = false;
  bool lost = false;
  for (;;) {
    if (unread.empty() && !fill()) {
      // A signal that ends the run leaves a line cut short unread.
      if (!begun || interruptRequested()) {
        return Result::kEnd;
      }
      line = joined;
      return lost ? Result::kLost : Result::kLine;
    }
    const char* from = unread.data();
    const char* newline = static_cast<const char*>(std::memchr(from, '\n', unread.size()));
    size_t length = newline != nullptr ? static_cast<size_t>(newline - from) : unread.size();
    unread.remove_prefix(length + (newline != nullptr));
    if (newline != nullptr && !begun) {
      line = std::string_view(from, length);  // the usual line: no copy
      return Result::kLine;
    }
    if (!lost) {
      try {
        joined.append(from, length);
      } catch (const std::bad_alloc&) {
        lost = true;
        std::string().swap(joined);
      }
    }
    begun = true;
    if (newline != nullptr) {
      line = joined;
      return lost ? Result::kLost : Result::kLine;
    }
  }
}
