#include "app/LineReader.h"

#include <unistd.h>

#include <cerrno>

namespace {
constexpr size_t kReadBytes = 64 * 1024;
}

bool LineReader::fill() {
  output.flush();
  if (start > 0) {
    buffer.erase(0, start);
    start = 0;
  }
  size_t old = buffer.size();
  buffer.resize(old + kReadBytes);
  ssize_t got;
  do {
    got = ::read(fd, buffer.data() + old, kReadBytes);
  } while (got < 0 && errno == EINTR);
  buffer.resize(old + (got > 0 ? static_cast<size_t>(got) : 0));
  if (got <= 0) {
    ended = true;
  }
  return got > 0;
}

bool LineReader::readLine(std::string_view& line) {
  size_t searched = start;
  for (;;) {
    size_t end = buffer.find('\n', searched);
    if (end != std::string::npos) {
      line = std::string_view(buffer).substr(start, end - start);
      start = end + 1;
      return true;
    }
    size_t scanned = buffer.size() - start;
    if (ended || !fill()) {
      if (start < buffer.size()) {
        line = std::string_view(buffer).substr(start);
        start = buffer.size();
        return true;
      }
      return false;
    }
    searched = start + scanned;
  }
}
