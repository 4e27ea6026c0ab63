#include "app/TerminalModes.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "storage/WriteAll.h"

namespace {

constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";

struct Modes {
  int fd = -1;
  termios original{};
  termios editing{};
  termios running{};
  const termios* current = nullptr;
  const termios* beforeStop = nullptr;  // the mode a stop put aside
};
Modes modes;

volatile std::sig_atomic_t redrawNeeded = 0;
bool statementInterrupted = false;

constexpr size_t kDefaultColumns = 80;

// Bracketed paste is asked for while a line is edited only.
void setMode(const termios* mode) {
  if (modes.current == &modes.editing && mode != &modes.editing) {
    writeRaw(STDOUT_FILENO, kPasteOff);
  }
  ::tcsetattr(modes.fd, TCSANOW, mode);
  if (mode == &modes.editing && modes.current != &modes.editing) {
    writeRaw(STDOUT_FILENO, kPasteOn);
  }
  modes.current = mode;
}

void restoreAtExit() {
  restoreTerminal();
}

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

// A row of blanks wraps onto a new row only when the cursor is not at the
// start of one (from there it ends in the last column, waiting to wrap),
// even one column past it, and CR goes back to that row's start.
void startFreshRow(int fd) {
  char blanks[256];
  for (char& blank : blanks) {
    blank = ' ';
  }
  for (size_t left = terminalColumns(fd); left > 0;) {
    const size_t part = left < sizeof blanks ? left : sizeof blanks;
    writeRaw(fd, std::string_view(blanks, part));
    left -= part;
  }
  writeRaw(fd, "\r");
}

void noteStatementInterrupted() {
  statementInterrupted = true;
}

bool takeStatementInterrupted() {
  const bool interrupted = statementInterrupted;
  statementInterrupted = false;
  return interrupted;
}

void noteRedrawNeeded(int) {
  redrawNeeded = 1;
}

bool redrawRequested() {
  return redrawNeeded != 0;
}

bool takeRedrawRequest() {
  const bool requested = redrawNeeded != 0;
  redrawNeeded = 0;
  return requested;
}

bool takeTerminal(int fd) {
  if (::tcgetattr(fd, &modes.original) != 0) {
    return false;
  }
  modes.fd = fd;
  modes.current = &modes.original;
  modes.running = modes.original;
  modes.running.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  modes.running.c_cc[VMIN] = 1;
  modes.running.c_cc[VTIME] = 0;
  modes.editing = modes.running;
  modes.editing.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  modes.editing.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON);
  std::atexit(restoreAtExit);
  return true;
}

void enterEditingMode() {
  setMode(&modes.editing);
}

void enterRunningMode() {
  setMode(&modes.running);
}

void restoreTerminal() {
  if (modes.current == nullptr || modes.current == &modes.original) {
    return;
  }
  if (modes.current == &modes.editing) {
    writeRaw(STDOUT_FILENO, kPasteOff);
  }
  startFreshRow(STDOUT_FILENO);
  ::tcsetattr(modes.fd, TCSANOW, &modes.original);
  ::tcflush(modes.fd, TCIFLUSH);
  modes.current = &modes.original;
}

void releaseTerminalForStop() {
  modes.beforeStop = modes.current;
  if (modes.beforeStop != nullptr) {
    setMode(&modes.original);
  }
}

void retakeTerminalAfterStop() {
  if (modes.beforeStop != nullptr) {
    setMode(modes.beforeStop);
  }
  redrawNeeded = 1;
}
