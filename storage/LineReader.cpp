#include "storage/LineReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "storage/Interrupt.h"

namespace {

// The reading buffer: a pipe read takes up to the pipe's size at once.
constexpr size_t kBufferBytes = size_t{1} << 18;
// The pipe buffer asked for.
constexpr int kPipeBytes = 1 << 20;

}  // namespace

LineReader::LineReader(int descriptor, std::ostream& flushed, std::string_view ahead,
                       AtSignal atSignal)
    : fd(descriptor),
      output(flushed),
      unread(ahead),
      lasting(ahead),
      stopsAtSignal(atSignal == AtSignal::kStops) {
  struct stat status;
  if (::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) {
    // Where the system allows less, the pipe keeps the size it has.
    (void)::fcntl(fd, F_SETPIPE_SZ, kPipeBytes);
  }
}

bool LineReader::fill() {
  if (ended) {
    return false;
  }
  output.flush();
  if (buffer == nullptr) {
    try {
      large = std::make_unique_for_overwrite<char[]>(kBufferBytes);
      buffer = large.get();
      capacity = kBufferBytes;
    } catch (const std::bad_alloc&) {
      buffer = small.data();
      capacity = small.size();
    }
  }
  // The line begun goes in front.
  if (!unread.empty() && unread.data() != buffer) {
    std::memmove(buffer, unread.data(), unread.size());
  }
  const size_t kept = unread.size();
  ssize_t got;
  do {
    // A signal that ends the run stops the wait for input.
    got = stopsAtSignal && interruptRequested() ? -1 : ::read(fd, buffer + kept, capacity - kept);
  } while (got < 0 && errno == EINTR && !(stopsAtSignal && interruptRequested()));
  if (got < 0 && !(stopsAtSignal && interruptRequested())) {
    failure = errno;
  }
  ended = got <= 0;
  unread = std::string_view(buffer, kept + (ended ? 0 : static_cast<size_t>(got)));
  return !ended;
}

size_t LineReader::countLinesLeft() {
  size_t lines = 0;
  bool open = false;  // bytes after the last "\n" counted
  const auto count = [&](std::string_view bytes) {
    if (!bytes.empty()) {
      lines += static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
      open = bytes.back() != '\n';
    }
  };
  count(unread);
  unread = {};
  // What is read now is counted and dropped: small serves. Read on also
  // where a signal ended reading.
  for (;;) {
    const ssize_t got = ::read(fd, small.data(), small.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    count(std::string_view(small.data(), static_cast<size_t>(got)));
  }
  ended = true;
  return lines + open;
}

LineReader::Result LineReader::readLineOnwards(std::string_view& line) {
  // Memory a very long line took is given back rather than kept for good:
  // here, as the next read or the end of input comes before long.
  if (joined.capacity() > 16 * small.size()) {
    std::string().swap(joined);
  }
  joined.clear();
  bool begun = false;
  bool lost = false;
  auto join = [&](std::string_view piece) {
    begun = true;
    if (!lost) {
      try {
        joined.append(piece);
      } catch (const std::bad_alloc&) {
        lost = true;
        std::string().swap(joined);
      }
    }
  };
  // The bytes of unread already looked through for a "\n": readLine looked
  // through all of them.
  size_t scanned = unread.size();
  for (;;) {
    const char* newline = unread.size() == scanned
                              ? nullptr
                              : static_cast<const char*>(std::memchr(unread.data() + scanned, '\n',
                                                                     unread.size() - scanned));
    scanned = unread.size();
    if (newline != nullptr) {
      const std::string_view piece = unread.substr(0, static_cast<size_t>(newline - unread.data()));
      unread.remove_prefix(piece.size() + 1);
      if (!begun) {
        line = piece;  // the usual line: no copy
        return Result::kLine;
      }
      join(piece);
      line = joined;
      return lost ? Result::kLost : Result::kLine;
    }
    // What lies outside the buffer, or fills it, is put together instead.
    if (!unread.empty() && (!inBuffer(unread) || unread.size() == capacity)) {
      join(unread);
      unread = {};
      scanned = 0;
    }
    if (!fill()) {
      // A signal that ends the run leaves a line cut short unread.
      if (stopsAtSignal && interruptRequested()) {
        return Result::kEnd;
      }
      // A line cut short by a read error is never run either.
      if (failure != 0) {
        unread = {};
        return Result::kFailed;
      }
      if (!begun && unread.empty()) {
        return Result::kEnd;
      }
      if (!begun) {
        line = unread;
        unread = {};
        return Result::kLine;
      }
      join(unread);
      unread = {};
      line = joined;
      return lost ? Result::kLost : Result::kLine;
    }
  }
}
