#include "storage/WriteAll.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Waits until fd takes more bytes; false, errno set, when the wait failed.
bool waitUntilWritable(int fd) {
  pollfd wanted{fd, POLLOUT, 0};
  for (;;) {
    if (::poll(&wanted, 1, -1) >= 0) {
      return true;
    }
    if (errno != EINTR) {
      return false;
    }
  }
}

}  // namespace

IoStatus writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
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
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilWritable(fd)) {
      continue;
    }
    return IoStatus::systemFailure(IoStatus::Step::kWrite, errno);
  }
  return IoStatus::done();
}
