/*
 * Switches one terminal between the settings found at start and two sets derived from them, with
 * modes.current pointing at the set in force. takeTerminal has to succeed before either mode is
 * entered, since it fills in the descriptor and all three sets.
 */
#include "app/TerminalModes.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "app/FreshRow.h"
#include "app/TerminalEvents.h"
#include "app/TerminalOutput.h"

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

// Bracketed paste is asked for while a line is edited only.
void setMode(const termios* mode) {
  // Entering editing mode while already in it writes no paste sequence but still applies the
  // settings, which brings them back if they were changed from outside.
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

bool takeTerminal(int fd) {
  if (::tcgetattr(fd, &modes.original) != 0) {
    return false;
  }
  modes.fd = fd;
  modes.current = &modes.original;
  modes.running = modes.original;
  // ISIG is left as found, so Ctrl-C can still raise a signal here; editing clears it below and
  // reads Ctrl-C as byte 3.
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
  // A second call ends here, because the first leaves current at the original settings.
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
  // The request makes the editor's next wait return at once, enter editing mode again and draw the
  // line.
  noteRedrawNeeded(0);
}
