#include "storage/WriteAll.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "storage/Interrupt.h"

namespace {

// Once a signal ends the run, a descriptor that takes nothing for this long
// (a terminal stopped by Ctrl-S, a stalled link) is given up on, so that the
// run can end.
constexpr int kStalledMs = 500;
// And then bytes go in writes no larger than the room poll(2) promises, so
// that none blocks with the signal already taken: a pipe with room has room
// for a page, a terminal for a byte.
constexpr size_t kPipeRoom = 4096;

// Ctrl-C at a terminal only stops a statement, and then the output goes on.
bool runEnding() {
  const int signal = pendingSignal;
  return signal != 0 && signal != SIGINT;
}

// The descriptor given up on: while the run ends, it is not waited for again.
int stalledDescriptor = -1;

// Waits until fd takes more bytes, at most limitMs (-1: for as long as it
// takes); false, errno set, when the wait failed or timed out.
bool waitUntilWritable(int fd, int limitMs) {
  pollfd wanted{fd, POLLOUT, 0};
  for (;;) {
    const int ready = ::poll(&wanted, 1, limitMs);
    if (ready > 0) {
      return true;
    }
    if (ready == 0) {
      errno = ETIMEDOUT;
      return false;
    }
    if (errno != EINTR) {
      return false;
    }
  }
}

}  // namespace

IoStatus writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    size_t size = bytes.size();
    if (runEnding()) {
      if (fd == stalledDescriptor || !waitUntilWritable(fd, kStalledMs)) {
        stalledDescriptor = fd;
        return IoStatus::systemFailure(IoStatus::Step::kWrite, ETIMEDOUT);
      }
      size = std::min<size_t>(size, ::isatty(fd) ? 1 : kPipeRoom);
    }
    ssize_t written = ::write(fd, bytes.data(), size);
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written == 0) {
      // No progress and no reason: taking it for done would lose the rest.
      return IoStatus::systemFailure(IoStatus::Step::kWrite, EIO);
    }
    if (errno == EINTR) {
      continue;
    }
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilWritable(fd, -1)) {
      continue;
    }
    return IoStatus::systemFailure(IoStatus::Step::kWrite, errno);
  }
  return IoStatus::done();
}
