/*
 * A failed width query and a reported width of zero both give the fallback, so callers never
 * receive zero columns.
 */
#include "app/TerminalOutput.h"

#include <sys/ioctl.h>

#include "storage/WriteAll.h"

namespace {

constexpr size_t kDefaultColumns = 80;

}  // namespace

void writeRaw(int fd, std::string_view text) {
  static_cast<void>(writeAll(fd, text));
}

size_t terminalColumns(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    return size.ws_col;
  }
  return kDefaultColumns;
}
