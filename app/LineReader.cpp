#include "app/LineReader.h"

#include <unistd.h>

#include <cerrno>

#include "storage/Interrupt.h"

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
    // A signal that ends the run stops the wait for input.
    got = interruptRequested() ? -1 : ::read(fd, buffer.data() + old, kReadBytes);
  } while (got < 0 && errno == EINTR && !interruptRequested());
  buffer.resize(old + (got > 0 ? static_cast<size_t>(got) : 0));
  if (got <= 0) {
    ended = true;
  }
  return got > 0;
}

bool LineReader::readLine(std::string& line) {
  size_t searched = start;
  for (;;) {
    size_t end = buffer.find('\n', searched);
    if (end != std::string::npos) {
      line.assign(buffer, start, end - start);
      start = end + 1;
      return true;
    }
    size_t scanned = buffer.size() - start;
    if (ended || !fill()) {
      // A signal that ends the run leaves a line cut short unread.
      if (start < buffer.size() && !interruptRequested()) {
        line.assign(buffer, start, std::string::npos);
        start = buffer.size();
        return true;
      }
      return false;
    }
    searched = start + scanned;
  }
}
