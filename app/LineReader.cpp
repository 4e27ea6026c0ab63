#include "app/LineReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "storage/CommandLog.h"
#include "storage/Interrupt.h"
#include "storage/Pages.h"

namespace {

// Large, so that the end of a room seldom cuts a line; a little under 1 MiB,
// so that with the allocator's header it takes whole pages.
constexpr size_t kLentBytes = (size_t{1} << 20) - 64;
// A line begun at the end of a room is carried to the next when it is no
// longer than this; a longer one is put together in joined.
constexpr size_t kCarriedBytes = 16 * 1024;
// Less free room than this after the bytes read, and a new room is taken.
constexpr size_t kLeastReadBytes = 4 * 1024;

// The pipe buffer asked for: a read then takes up to this much at once.
constexpr int kPipeBytes = 1 << 20;

}  // namespace

LineReader::LineReader(int descriptor, std::ostream& flushed, std::string_view ahead)
    : fd(descriptor), output(flushed), unread(ahead) {
  struct stat status;
  if (::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) {
    // Where the system allows less, the pipe keeps the size it has.
    (void)::fcntl(fd, F_SETPIPE_SZ, kPipeBytes);
  }
}

bool LineReader::liesInRoom(const char* at) const {
  return at >= room.data() && at < room.data() + room.size();
}

bool LineReader::keepsInPlace(std::string_view tail) const {
  return tail.empty() || (liesInRoom(tail.data()) && tail.size() <= kCarriedBytes);
}

void LineReader::makeRoom() {
  if (static_cast<size_t>(room.data() + room.size() - filledEnd) >= kLeastReadBytes) {
    return;
  }
  std::span<char> fresh;
  try {
    fresh = lendInputRoom(kLentBytes);
    // Filled from start to end by reads: faulted in at once, not a page at a
    // time inside each read's copy.
    populateForWriting(fresh.data(), fresh.size());
  } catch (const std::bad_alloc&) {
    fresh = buffer;
  }
  // The line begun goes in front; it may lie in buffer, and fresh be buffer.
  if (!unread.empty()) {
    std::memmove(fresh.data(), unread.data(), unread.size());
  }
  room = fresh;
  unread = std::string_view(room.data(), unread.size());
  filledEnd = room.data() + unread.size();
}

bool LineReader::fill() {
  if (ended) {
    return false;
  }
  output.flush();
  makeRoom();
  ssize_t got;
  do {
    // A signal that ends the run stops the wait for input.
    got = interruptRequested()
              ? -1
              : ::read(fd, filledEnd, static_cast<size_t>(room.data() + room.size() - filledEnd));
  } while (got < 0 && errno == EINTR && !interruptRequested());
  ended = got <= 0;
  if (ended) {
    return false;
  }
  filledEnd += got;
  const size_t size = unread.size() + static_cast<size_t>(got);
  unread = std::string_view(filledEnd - size, size);
  return true;
}

bool LineReader::endsLastLineInPlace() {
  if (filledEnd == room.data() + room.size()) {
    return false;
  }
  *filledEnd++ = '\n';
  return true;
}

LineReader::Result LineReader::readLineOnwards(std::string_view& line) {
  // Memory a very long line took is given back rather than kept for good:
  // here, as the next read or the end of input comes before long.
  if (joined.capacity() > 16 * buffer.size()) {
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
  // The bytes of a line in place already looked through for its "\n":
  // readLine looked through all of them.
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
    if (begun || !keepsInPlace(unread)) {
      join(unread);
      // Bytes put together in joined were never handed out: read over them.
      if (!unread.empty() && liesInRoom(unread.data())) {
        filledEnd = room.data() + (unread.data() - room.data());
      }
      unread = {};
      scanned = 0;
    }
    if (!fill()) {
      // A signal that ends the run leaves a line cut short unread.
      if (interruptRequested() || (!begun && unread.empty())) {
        return Result::kEnd;
      }
      if (!begun && endsLastLineInPlace()) {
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
