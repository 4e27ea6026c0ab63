#include "app/TerminalLines.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <iostream>
#include <new>
#include <utility>
#include <vector>

#include "app/Completion.h"
#include "app/FreshRow.h"
#include "app/LineDrawing.h"
#include "app/Signals.h"
#include "app/TerminalEvents.h"
#include "app/TerminalModes.h"
#include "app/TerminalOutput.h"
#include "parser/ParserMessages.h"
#include "storage/Interrupt.h"

namespace {

constexpr size_t kReadBytes = 64 * 1024;
// How long the start of an escape sequence waits for its rest.
constexpr int kEscapeWaitMs = 50;
// How long an Escape typed alone at the line waits for a key that makes an
// Alt key of it: readline's keyseq-timeout.
constexpr int kAltKeyWaitMs = 500;

constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
constexpr std::string_view kNewRow = "\r\n";
constexpr char kCtrlC = '\x03';
// After the count of lines; both end their line.
constexpr const char* kPastedLinesDropped = " pasted lines that had not run were dropped.\n";
constexpr const char* kPastedLineDropped = " pasted line that had not run was dropped.\n";
// After a question, when keys that do not answer it come; ends its row.
constexpr std::string_view kAnswerKeys =
    "Only y typed alone goes ahead; Enter, n, Esc or Ctrl-C goes back.\r\n";
// Follows a question: " The N lines typed after the line are in the history
// (Up brings them back), not run."
constexpr std::string_view kTypeaheadOpening = " The ";
constexpr std::string_view kTypeaheadLine =
    " line typed after it is in the history (Up brings it back), not run.";
constexpr std::string_view kTypeaheadLines =
    " lines typed after it are in the history (Up brings them back), not run.";
// Ends its row.
constexpr std::string_view kNoMemoryToAnswer =
    "Failure: not enough memory to wait for the answer: taken as Enter.\r\n";

// The lines that bytes end, an end of line being CR, LF or CR LF.
size_t linesEndedIn(std::string_view bytes) {
  size_t lines = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' ? i == 0 || bytes[i - 1] != '\r' : bytes[i] == '\r') {
      ++lines;
    }
  }
  return lines;
}

}  // namespace

TerminalLines::TerminalLines(int inFd, int outFd, const char* shown, CompletionWords words)
    : in(inFd), out(outFd), prompt(shown), editor(std::move(words)) {}

void TerminalLines::write(std::string_view text) {
  writeRaw(out, text);
}

void TerminalLines::draw() {
  std::string shownPrompt = prompt;
  if (editor.searching()) {
    shownPrompt =
        searchPrompt(editor.searchQuery(), editor.searchMatched(), editor.searchingForward());
  }
  LineDrawing drawing =
      drawLine({shownPrompt, editor.text(), editor.cursor(), terminalColumns(out), windowStart});
  windowStart = drawing.windowStart;
  write(drawing.bytes);
}

TerminalLines::Wait TerminalLines::waitForInput() {
  return waitAtMost(nullptr);
}

TerminalLines::Wait TerminalLines::waitForRestOfSequence() {
  const timespec escapeWait{0, kEscapeWaitMs * 1000000L};
  return waitAtMost(&escapeWait);
}

TerminalLines::Wait TerminalLines::waitForAltKey() {
  const timespec altKeyWait{0, kAltKeyWaitMs * 1000000L};
  return waitAtMost(&altKeyWait);
}

TerminalLines::Wait TerminalLines::readWhatWaits() {
  const timespec noWait{0, 0};
  return waitAtMost(&noWait);
}

TerminalLines::Wait TerminalLines::waitAtMost(const timespec* limit) {
  // The signals stay blocked from the look at their flags until the wait has
  // begun, so none can come in between and go unseen until the next key.
  const sigset_t watchedSignals = notingSignals();
  sigset_t previous;
  ::sigprocmask(SIG_BLOCK, &watchedSignals, &previous);
  if (pendingSignal != 0 || redrawRequested()) {
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    return Wait::Woken;
  }
  pollfd watched{in, POLLIN, 0};
  int ready = ::ppoll(&watched, 1, limit, &previous);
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
      write(kNewRow);
      write(kLineOutOfMemory);
    }
  }
}

// Ctrl-C made the terminal drop the input it held, which can hold the end
// of a paste: the lines read ahead of it go too, and the paste is over.
void TerminalLines::dropReadAhead() {
  const size_t lines = linesEndedIn(decoder.unread());
  decoder = KeyDecoder();
  ::tcflush(in, TCIFLUSH);
  if (lines > 0) {
    std::cout << lines << (lines == 1 ? kPastedLineDropped : kPastedLinesDropped);
  }
}

// The lines of a paste run one after another, with the terminal in editing
// mode only for a moment between them: a Ctrl-C typed then is a byte behind
// the lines read ahead, and is looked for before the next of them runs.
bool TerminalLines::interruptedReadAhead() {
  if (!decoder.hasPending()) {
    return false;
  }
  readWhatWaits();
  return decoder.unread().find(kCtrlC) != std::string_view::npos;
}

bool TerminalLines::editLine(std::string& line) {
  if (takeStatementInterrupted() || interruptedReadAhead()) {
    dropReadAhead();
  }
  std::cout.flush();
  // Some messages do not end their line, and the prompt must not overwrite
  // them.
  startFreshRow(out);
  enterEditingMode();
  ctrlD = false;
  editor.reset();
  if (resumeSubmitted) {
    editor.restore(submitted, submittedCursor);
    resumeSubmitted = false;
  }
  windowStart = 0;
  stale = true;
  for (;;) {
    KeyPress press;
    const KeyWait waited = nextKey(press, true);
    if (waited == KeyWait::Ended) {
      write(kNewRow);
      return false;
    }
    if (waited == KeyWait::Interrupted) {
      // Ctrl-C sent from elsewhere while a line is edited drops the line.
      press = KeyPress{Key::Interrupt, {}};
    }
    switch (editor.apply(press)) {
      case EditResult::Editing:
        stale = true;
        break;
      case EditResult::Submitted:
        write(drawWholeLine(prompt, editor.text(), ""));
        submittedCursor = editor.cursor();
        line = editor.takeLine();
        enterRunningMode();
        return true;
      case EditResult::EndOfInput:
        write(kNewRow);
        ctrlD = true;
        return false;
      case EditResult::Cancelled:
        write(drawLineThen(
            {prompt, editor.text(), editor.cursor(), terminalColumns(out), windowStart}, "^C"));
        editor.dropLine();
        windowStart = 0;
        stale = true;
        break;
      case EditResult::ClearScreen:
        write(kClearScreen);
        stale = true;
        break;
      case EditResult::ListCandidates:
        write(drawRows(candidateRows(editor.candidates(), terminalColumns(out) - 1)));
        stale = true;
        break;
      case EditResult::Suspend:
        write(kNewRow);
        suspendProcess();
        stale = true;
        break;
    }
  }
}

void TerminalLines::putBack() {
  resumeSubmitted = true;
}

TerminalLines::KeyWait TerminalLines::nextKey(KeyPress& press, bool editing) {
  while (!decoder.next(press)) {
    if (editing && stale) {
      draw();
      stale = false;
    }
    const Wait waited = editing && decoder.waitsForAltKey() ? waitForAltKey()
                        : decoder.hasPending()              ? waitForRestOfSequence()
                                                            : waitForInput();
    if (takePendingInterrupt()) {
      return KeyWait::Interrupted;
    }
    if (pendingSignal != 0 || waited == Wait::Ended) {
      return KeyWait::Ended;
    }
    if (takeRedrawRequest()) {
      enterEditingMode();
      stale = true;
    }
    if (waited == Wait::Timeout && decoder.nextAtTimeout(press)) {
      break;
    }
  }
  return KeyWait::Key;
}

bool TerminalLines::readOneBurst(std::vector<KeyPress>& presses, bool& pasted) {
  presses.clear();
  pasted = decoder.pasting();
  KeyPress press;
  do {
    const KeyWait waited = nextKey(press, false);
    if (waited == KeyWait::Ended) {
      return false;
    }
    if (waited == KeyWait::Interrupted) {
      presses.push_back(KeyPress{Key::Interrupt, {}});
      return true;
    }
    do {
      pasted = pasted || decoder.pasting();
      presses.push_back(std::move(press));
    } while (decoder.next(press));
    pasted = pasted || decoder.pasting();
  } while (decoder.hasPending());
  return true;
}

size_t TerminalLines::rememberLines(const std::vector<KeyPress>& presses, bool& interrupted) {
  size_t lines = 0;
  std::string line;
  for (const KeyPress& press : presses) {
    if (press.key == Key::Text) {
      line += press.text;
    } else if (press.key == Key::Interrupt) {
      interrupted = true;
    }
    if (press.key == Key::Enter || &press == &presses.back()) {
      lines += !line.empty();
      editor.remember(std::exchange(line, {}));
    }
  }
  return lines;
}

TerminalLines::Typeahead TerminalLines::setAsideTypeahead() {
  Typeahead ahead;
  std::vector<KeyPress> presses;
  KeyPress press;
  for (;;) {
    while (decoder.next(press)) {
      presses.push_back(std::move(press));
    }
    // The rest of a paste comes in bursts: it is over once nothing comes for
    // as long as an escape sequence may take.
    if (waitForRestOfSequence() != Wait::Input) {
      break;
    }
  }
  if (decoder.nextAtTimeout(press)) {
    presses.push_back(std::move(press));
  }
  ahead.lines = rememberLines(presses, ahead.interrupted);
  return ahead;
}

Answer TerminalLines::awaitAnswer(std::string_view notice) {
  bool keysShown = false;
  std::vector<KeyPress> presses;
  bool pasted = false;
  while (readOneBurst(presses, pasted)) {
    if (!pasted && presses.size() == 1) {
      const KeyPress& press = presses.front();
      if (press.key == Key::Text && (press.text == "y" || press.text == "Y")) {
        return Answer::kYes;
      }
      if (press.key == Key::Enter || press.key == Key::Escape || press.key == Key::Interrupt ||
          (press.key == Key::Text && (press.text == "n" || press.text == "N"))) {
        return Answer::kNo;
      }
      if (press.key == Key::Suspend) {
        suspendProcess();
        write(notice);  // the question still waits: shown again on return
        write(kNewRow);
        continue;
      }
    }
    bool interrupted = false;
    rememberLines(presses, interrupted);
    if (interrupted) {
      return Answer::kNo;  // a Ctrl-C, whatever came with it, goes back
    }
    if (!keysShown) {
      write(kAnswerKeys);
      keysShown = true;
    }
  }
  return Answer::kNone;
}

Answer TerminalLines::askWithMemory(std::string_view notice) {
  std::cout.flush();  // what is not held shows above the notice
  // A Ctrl-C pressed while the statement ran, before it asked.
  const bool interrupted = takePendingInterrupt();
  enterEditingMode();
  const Typeahead ahead = setAsideTypeahead();
  startFreshRow(out);
  write(notice);
  if (ahead.lines > 0) {
    char count[24];
    const auto [end, error] = std::to_chars(count, count + sizeof count, ahead.lines);
    write(kTypeaheadOpening);
    write(std::string_view(count, static_cast<size_t>(end - count)));
    write(ahead.lines == 1 ? kTypeaheadLine : kTypeaheadLines);
  }
  write(kNewRow);
  Answer answer = Answer::kNo;
  // A Ctrl-C that came while the typeahead was set aside goes back too: left
  // pending, it would read as a signal that ends the run, and the line ran.
  if (!interrupted && !ahead.interrupted && !takePendingInterrupt()) {
    answer = pendingSignal != 0 ? Answer::kNone : awaitAnswer(notice);
  }
  return answer;
}

Answer TerminalLines::ask(std::string_view notice) {
  Answer answer = Answer::kNo;
  try {
    answer = askWithMemory(notice);
  } catch (const std::bad_alloc&) {
    write(kNewRow);
    write(kNoMemoryToAnswer);
  }
  // Keys that came with the answer were pressed before its outcome showed,
  // and an Esc that answered must not join the next key typed into one
  // sequence.
  decoder = KeyDecoder();
  ::tcflush(in, TCIFLUSH);
  enterRunningMode();
  return answer;
}
