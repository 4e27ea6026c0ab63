#include "app/LineReader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

bool LineReader::fill() {
  if (ended) {
    return false;
  }
  output.flush();
  ssize_t got;
  do {
    got = ::read(fd, buffer.data(), buffer.size());
  } while (got < 0 && errno == EINTR);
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
      return !begun ? Result::kEnd : lost ? Result::kLost : Result::kLine;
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
