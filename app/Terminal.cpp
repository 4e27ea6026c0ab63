#include "app/Terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>

#include "parser/ParserMessages.h"
#include "storage/Interrupt.h"

namespace {

constexpr size_t kReadBytes = 64 * 1024;
// How long a lone Escape waits for the rest of a sequence.
constexpr int kEscapeWaitMs = 50;
constexpr size_t kDefaultColumns = 80;

constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";
constexpr std::string_view kEraseToEnd = "\x1b[K";
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";

struct Modes {
  int fd = -1;
  termios original{};
  termios editing{};
  termios running{};
  const termios* current = nullptr;
};
Modes modes;

volatile std::sig_atomic_t redrawNeeded = 0;

void writeRaw(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
}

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

[[noreturn]] void restoreAndAbort() {
  restoreTerminal();
  std::abort();
}

size_t terminalColumns(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    return size.ws_col;
  }
  return kDefaultColumns;
}

// From `at`, a character at a time towards `end` (before or after it), as
// far as the characters passed over fit in `room` columns.
size_t reachWithin(std::string_view text, size_t at, size_t end, size_t room) {
  const bool backward = end < at;
  size_t width = 0;
  while (backward ? at > end : at < end) {
    const size_t next = backward ? previousCharacter(text, at) : nextCharacter(text, at);
    width += displayWidth(text, std::min(at, next), std::max(at, next));
    if (width > room) {
      break;
    }
    at = next;
  }
  return at;
}

}  // namespace

void noteRedrawNeeded(int) {
  redrawNeeded = 1;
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
  std::set_terminate(restoreAndAbort);
  return true;
}

void restoreTerminal() {
  if (modes.current == nullptr || modes.current == &modes.original) {
    return;
  }
  if (modes.current == &modes.editing) {
    writeRaw(STDOUT_FILENO, kPasteOff);
  }
  ::tcsetattr(modes.fd, TCSAFLUSH, &modes.original);
  modes.current = &modes.original;
}

void suspendProcess() {
  const int savedErrno = errno;
  const termios* mode = modes.current;
  if (mode != nullptr) {
    setMode(&modes.original);
  }
  struct sigaction stop {};
  struct sigaction previous {};
  stop.sa_handler = SIG_DFL;
  ::sigaction(SIGTSTP, &stop, &previous);
  sigset_t unblock;
  sigset_t mask;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &unblock, &mask);
  ::raise(SIGTSTP);  // stopped here until continued
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  ::sigaction(SIGTSTP, &previous, nullptr);
  if (mode != nullptr) {
    setMode(mode);
  }
  redrawNeeded = 1;
  errno = savedErrno;
}

TerminalLines::TerminalLines(int in, int out, const char* prompt,
                             std::function<std::vector<std::string>()> words)
    : in(in), out(out), prompt(prompt), editor(std::move(words)) {}

void TerminalLines::write(std::string_view text) {
  writeRaw(out, text);
}

// The line as far as it fits on one row, scrolled sideways so the cursor
// stays in view. Drawn from the row's start and erased to its end, so
// nothing of an earlier, longer drawing remains.
void TerminalLines::draw() {
  const std::string& text = editor.text();
  const size_t cursor = editor.cursor();
  std::string shown = prompt;
  if (editor.searching()) {
    shown =
        (editor.searchMatched() ? "(search '" : "(failed search '") + editor.searchQuery() + "'): ";
  }
  const size_t promptColumns = displayWidth(shown, 0, shown.size());
  const size_t columns = terminalColumns(out);
  // One column stays free for the cursor after the last character.
  const size_t room = columns > promptColumns + 1 ? columns - promptColumns - 1 : 1;

  if (windowStart > text.size()) {
    windowStart = 0;
  }
  windowStart = reachWithin(text, cursor, std::min(windowStart, cursor), room);
  if (windowStart > 0 && text.size() <= room && displayWidth(text, 0, text.size()) <= room) {
    windowStart = 0;
  }
  const size_t cursorColumn = promptColumns + displayWidth(text, windowStart, cursor);
  const size_t end = reachWithin(text, windowStart, text.size(), room);
  shown = "\r" + shown;
  for (size_t i = windowStart; i < end; ++i) {
    shown += text[i] == '\t' ? ' ' : text[i];
  }
  shown += kEraseToEnd;
  shown += '\r';
  if (cursorColumn > 0) {
    shown += "\x1b[" + std::to_string(cursorColumn) + "C";
  }
  write(shown);
}

// The whole line after the prompt, as a terminal shows a typed line, then
// `after` and a new line.
void TerminalLines::drawWhole(const char* after) {
  std::string shown = "\r";
  shown += prompt;
  shown += editor.text();
  shown += kEraseToEnd;
  shown += after;
  shown += "\r\n";
  write(shown);
}

TerminalLines::Wait TerminalLines::waitForInput(bool briefly) {
  // The signals stay blocked from the look at their flags until the wait has
  // begun, so none can come in between and go unseen until the next key.
  sigset_t watchedSignals;
  sigset_t previous;
  sigemptyset(&watchedSignals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGCONT}) {
    sigaddset(&watchedSignals, signal);
  }
  ::sigprocmask(SIG_BLOCK, &watchedSignals, &previous);
  if (pendingSignal != 0 || redrawNeeded) {
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    return Wait::Woken;
  }
  pollfd watched{in, POLLIN, 0};
  const timespec escapeWait{0, kEscapeWaitMs * 1000000L};
  int ready = ::ppoll(&watched, 1, briefly ? &escapeWait : nullptr, &previous);
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (ready < 0) {
    return errno == EINTR ? Wait::Woken : Wait::Ended;
  }
  if (ready == 0) {
    return Wait::Timeout;
  }
  char bytes[kReadBytes];
  ssize_t got = ::read(in, bytes, sizeof bytes);
  if (got < 0 && errno == EINTR) {
    return Wait::Woken;
  }
  if (got <= 0) {
    return Wait::Ended;
  }
  decoder.feed(std::string_view(bytes, static_cast<size_t>(got)));
  return Wait::Input;
}

bool TerminalLines::nextLine(std::string_view& line) {
  for (;;) {
    try {
      bool got = editLine(submitted);
      line = submitted;
      return got;
    } catch (const std::bad_alloc&) {
      // A line or paste too large for the memory there is: dropped whole,
      // with what was read ahead of it, and the run goes on.
      editor.reset();
      decoder = KeyDecoder();
      submitted = std::string();
      write("\r\n");
      write(kLineOutOfMemory);
    }
  }
}

bool TerminalLines::editLine(std::string& line) {
  std::cout.flush();
  // Some messages do not end their line, and the prompt must not overwrite
  // them: blanks up to the last column wrap onto a new row only when the
  // cursor is not at the start of one, and CR goes back to that row's start.
  write(std::string(terminalColumns(out) - 1, ' ') + "\r");
  setMode(&modes.editing);
  editor.reset();
  windowStart = 0;
  bool stale = true;
  for (;;) {
    KeyPress press;
    while (!decoder.next(press, false)) {
      if (stale) {
        draw();
        stale = false;
      }
      Wait waited = waitForInput(decoder.hasPending());
      if (pendingSignal == SIGINT) {
        // Ctrl-C sent from elsewhere while a line is edited drops the line.
        pendingSignal = 0;
        press.key = Key::Interrupt;
        break;
      }
      if (pendingSignal != 0 || waited == Wait::Ended) {
        return false;
      }
      if (redrawNeeded) {
        redrawNeeded = 0;
        setMode(&modes.editing);
        stale = true;
      }
      if (waited == Wait::Timeout && decoder.next(press, true)) {
        break;
      }
    }
    switch (editor.apply(press)) {
      case EditResult::Editing:
        stale = true;
        break;
      case EditResult::Submitted:
        drawWhole("");
        line = editor.takeLine();
        setMode(&modes.running);
        return true;
      case EditResult::EndOfInput:
        return false;
      case EditResult::Cancelled:
        drawWhole("^C");
        editor.reset();
        windowStart = 0;
        stale = true;
        break;
      case EditResult::ClearScreen:
        write(kClearScreen);
        stale = true;
        break;
      case EditResult::ListCandidates: {
        std::string list = "\r\n";
        for (const std::string& word : editor.candidates()) {
          list += word;
          list += "  ";
        }
        list += "\r\n";
        write(list);
        stale = true;
        break;
      }
      case EditResult::Suspend:
        write("\r\n");
        suspendProcess();
        stale = true;
        break;
    }
  }
}
