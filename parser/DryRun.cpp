#include "parser/DryRun.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <exception>
#include <iostream>

#include "parser/Parser.h"
#include "storage/Hints.h"
#include "storage/Interrupt.h"
#include "storage/RunState.h"
#include "storage/WriteAll.h"

namespace {

// The last line of every complete report: a copy killed while it wrote
// leaves a report without it, which counts as none.
constexpr std::string_view kReportEnd = "end";
// Stands for an end of line inside the hint of a report, which is one line.
constexpr char kHintRowEnd = '\x1e';

struct DryRunState {
  bool inCopy = false;  // this process is a copy
  int reportFd = -1;    // in a copy: where the report goes
  DBEngine* engine = nullptr;
  size_t linesBegun = 0;  // replayed lines begun in this statement
  std::string lastHint;   // in a copy: the last hint given
  bool armed = false;     // in the shell: a verdict waits for its line
  Verdict verdict;
  ReplayPause pause = nullptr;
  bool replayStopped = false;  // the user stopped the replays at a held line
};
DryRunState state;

void recordHint(std::string_view hint) {
  state.lastHint = hint;
}

std::vector<ReplayPlace> placesNow() {
  std::vector<ReplayPlace> places;
  if (state.engine != nullptr) {
    for (const ReplayedFile& file : state.engine->runState().replays.entries()) {
      places.push_back({file.name, file.line});
    }
  }
  return places;
}

// Sends the copy's report and ends the copy at once: no handler at exit, no
// flush of output that goes nowhere, no terminal touched.
[[noreturn]] void report(Verdict::Outcome outcome) {
  std::vector<ReplayPlace> where = placesNow();
  std::string text = std::to_string(static_cast<int>(outcome)) + '\n';
  text += std::to_string(where.empty() ? 0 : state.linesBegun) + '\n';
  std::string hint = state.lastHint;
  std::replace(hint.begin(), hint.end(), '\n', kHintRowEnd);
  text += hint + '\n';
  for (const ReplayPlace& place : where) {
    text += std::to_string(place.line) + ' ' + place.file + '\n';
  }
  text += kReportEnd;
  text += '\n';
  // A report cut short counts as none.
  static_cast<void>(writeAll(state.reportFd, text));
  ::_exit(0);
}

// The next line of text from at, without its end of line; false when none
// is complete.
bool nextReportLine(std::string_view text, size_t& at, std::string_view& line) {
  const size_t end = text.find('\n', at);
  if (end == std::string_view::npos) {
    return false;
  }
  line = text.substr(at, end - at);
  at = end + 1;
  return true;
}

bool readNumber(std::string_view text, size_t& number) {
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, number);
  return error == std::errc() && stop == end;
}

Verdict parseReport(std::string_view text) {
  Verdict verdict;
  size_t at = 0;
  std::string_view line;
  size_t outcome = 0;
  if (!nextReportLine(text, at, line) || !readNumber(line, outcome) ||
      outcome > static_cast<size_t>(Verdict::Outcome::kUnknown) ||
      !nextReportLine(text, at, line) || !readNumber(line, verdict.replayedLine) ||
      !nextReportLine(text, at, line)) {
    return Verdict{};
  }
  verdict.reason = line;
  std::replace(verdict.reason.begin(), verdict.reason.end(), kHintRowEnd, '\n');
  while (nextReportLine(text, at, line)) {
    if (line == kReportEnd) {
      verdict.outcome = static_cast<Verdict::Outcome>(outcome);
      return verdict;
    }
    const size_t space = line.find(' ');
    ReplayPlace place;
    if (space == std::string_view::npos || !readNumber(line.substr(0, space), place.line)) {
      break;
    }
    place.file = line.substr(space + 1);
    verdict.where.push_back(std::move(place));
  }
  return Verdict{};
}

void reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Reads the copy's report until the copy closes the pipe. A signal that
// stops statements (Ctrl-C, or one that ends the run) kills the copy: it
// ignores SIGINT, so that what it reports is never cut short by one.
Verdict awaitReport(pid_t pid, int fd) {
  sigset_t watched;
  sigset_t previous;
  sigemptyset(&watched);
  for (int signal : kStoppingSignals) {
    sigaddset(&watched, signal);
  }
  std::string text;
  for (;;) {
    ::sigprocmask(SIG_BLOCK, &watched, &previous);
    if (pendingSignal != 0) {
      ::sigprocmask(SIG_SETMASK, &previous, nullptr);
      ::kill(pid, SIGKILL);
      reap(pid);
      Verdict stopped;
      stopped.outcome = Verdict::Outcome::kStopped;
      return stopped;
    }
    pollfd watchedFd{fd, POLLIN, 0};
    const int ready = ::ppoll(&watchedFd, 1, nullptr, &previous);
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    char bytes[4096];
    const ssize_t got = ready < 0 ? -1 : ::read(fd, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    text.append(bytes, static_cast<size_t>(got));
  }
  reap(pid);
  return parseReport(text);
}

// Turns the new process into a copy that reports on fd: its output goes to
// /dev/null, its hints are recorded, and the signals act on it as on any
// process (Ctrl-Z stops it with the shell), except SIGINT, which the shell
// answers by killing it.
bool becomeCopy(int fd, DBEngine& engine) {
  state.inCopy = true;
  state.reportFd = fd;
  state.engine = &engine;
  state.armed = false;
  std::signal(SIGINT, SIG_IGN);
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGWINCH, SIGCONT}) {
    std::signal(signal, SIG_DFL);
  }
  hintWriter = recordHint;
  // The default handler aborts without restoring the terminal, which is the
  // shell's to restore.
  std::set_terminate(nullptr);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const bool quiet = null >= 0 && ::dup2(null, STDOUT_FILENO) == STDOUT_FILENO;
  if (null >= 0) {
    ::close(null);
  }
  return quiet;
}

// Makes a copy of the process. Returns true in the copy, which goes on from
// here; in the shell fills verdict with the copy's report and returns false.
bool forkCopy(DBEngine& engine, Verdict& verdict) {
  verdict = Verdict{};
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    return false;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    if (!becomeCopy(pipeFds[1], engine)) {
      ::_exit(0);  // no report: nothing is known
    }
    return true;
  }
  ::close(pipeFds[1]);
  if (pid > 0) {
    verdict = awaitReport(pid, pipeFds[0]);
  }
  ::close(pipeFds[0]);
  return false;
}

}  // namespace

Verdict foresee(std::string_view line, DBEngine& engine) {
  state.linesBegun = 0;
  state.engine = &engine;
  Verdict verdict;
  if (forkCopy(engine, verdict)) {
    parse(line, engine);
    statementDone();
  }
  return verdict;
}

bool inDryRun() {
  return state.inCopy;
}

void endDryRun(int status) {
  report(status == 0 ? Verdict::Outcome::kRuns : Verdict::Outcome::kEndsRun);
}

void endDryRunBeforeWrite(DBEngine& engine) {
  report(engine.runState().replays.empty() ? Verdict::Outcome::kRuns : Verdict::Outcome::kRecheck);
}

void statementDone() {
  if (state.inCopy) {
    report(Verdict::Outcome::kRuns);
  }
  state.armed = false;
  state.pause = nullptr;
  state.replayStopped = false;
  state.linesBegun = 0;
}

void armVerdict(Verdict verdict, ReplayPause pause) {
  state.armed = pause != nullptr;
  state.verdict = std::move(verdict);
  state.pause = pause;
}

ReplayStep beforeReplayedLine(DBEngine& engine) {
  ++state.linesBegun;
  if (state.inCopy || !state.armed) {
    return ReplayStep::kRun;
  }
  if (state.verdict.outcome == Verdict::Outcome::kRecheck &&
      state.linesBegun > state.verdict.replayedLine) {
    Verdict next;
    if (forkCopy(engine, next)) {
      return ReplayStep::kRun;  // the copy runs the rest of the statement
    }
    state.verdict = std::move(next);
  }
  if (state.verdict.outcome == Verdict::Outcome::kEndsRun &&
      state.verdict.replayedLine == state.linesBegun &&
      state.pause(state.verdict) == ReplayStep::kStop) {
    state.replayStopped = true;
    return ReplayStep::kStop;
  }
  return ReplayStep::kRun;
}

bool replayStopRequested() {
  return state.replayStopped;
}
