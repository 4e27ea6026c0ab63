#include "app/HeldLines.h"

#include <unistd.h>

#include <iostream>
#include <string>
#include <utility>

#include "app/TerminalModes.h"
#include "parser/DryRun.h"
#include "parser/Questions.h"
#include "storage/Hints.h"
#include "storage/OutputBuffer.h"

namespace {

// Hints are dimmed with plain SGR sequences.
constexpr const char* kDim = "\x1b[2m";
constexpr const char* kPlain = "\x1b[0m";

// Follows what is wrong with a typed line.
constexpr const char* kTypedLineCost =
    ": running this line ends the session, and the tables made since the last SAVE are lost. "
    "Enter runs it anyway; Esc or Ctrl-C goes back to the line.";
// Follows what is wrong with a replayed line.
constexpr const char* kReplayedLineCost =
    ": running it ends the session. Enter runs it; Esc or Ctrl-C stops the replay here.";
// What is wrong when the line gave no hint.
constexpr const char* kUnsaidMistake = "this line is a statement the shell cannot run";

// The terminal and the engine the questions and hints are for.
struct Asking {
  TerminalLines* terminal = nullptr;
  DBEngine* engine = nullptr;
  // What the notice of the line being run said is wrong: a hint that says
  // it again is not written.
  std::string noticed;
};
Asking asking;

std::string placeText(size_t line, const std::string& file) {
  return "line " + std::to_string(line) + " of " + file;
}

// A hint on a row of its own, below a message that may not have ended its
// line. Inside a replay it names the line it came from.
void writeHint(std::string_view hint) {
  const ReplayStack& replays = asking.engine->runState().replays;
  if ((hint.empty() && replays.empty()) || (!hint.empty() && hint == asking.noticed)) {
    return;  // nothing to say, or nothing the notice above did not say
  }
  std::cout.flush();
  startFreshRow(STDOUT_FILENO);
  std::string text = kDim;
  text += hint;
  if (!replays.empty()) {
    text += hint.empty() ? "from " : " (from ";
    text += placeText(replays.entries().back().line, replays.entries().back().name);
    text += hint.empty() ? "" : ")";
  }
  text += kPlain;
  text += '\n';
  writeText(std::cout, text);
}

std::string reasonOf(const Verdict& verdict) {
  return verdict.reason.empty() ? kUnsaidMistake : verdict.reason;
}

// Asks at the terminal, after the hints of the output so far.
TerminalLines::Answer ask(const std::string& notice) {
  writeDueHints();
  return asking.terminal->ask(notice);
}

ReplayStep pauseBeforeMistake(const Verdict& verdict) {
  const ReplayPlace& place = verdict.where.back();
  const std::string notice =
      placeText(place.line, place.file) + ": " + reasonOf(verdict) + kReplayedLineCost;
  if (ask(notice) != TerminalLines::Answer::kYes) {
    return ReplayStep::kStop;
  }
  asking.noticed = verdict.reason;
  return ReplayStep::kRun;
}

bool replaceAfterAsking(const std::string& notice) {
  return ask(notice) == TerminalLines::Answer::kYes;
}

}  // namespace

void holdMistakesAt(TerminalLines& terminal, DBEngine& engine) {
  asking = {&terminal, &engine, {}};
  askBeforeReplacing = replaceAfterAsking;
  hintWriter = writeHint;
}

bool mayRun(std::string_view line, DBEngine& engine, TerminalLines& terminal) {
  asking.noticed.clear();
  Verdict verdict = foresee(line, engine);
  if (verdict.outcome == Verdict::Outcome::kEndsRun && verdict.where.empty()) {
    switch (terminal.ask(reasonOf(verdict) + kTypedLineCost)) {
      case TerminalLines::Answer::kYes:
        asking.noticed = verdict.reason;
        return true;
      case TerminalLines::Answer::kNo:
        terminal.putBack();
        return false;
      case TerminalLines::Answer::kEnded:
        return false;
    }
  }
  armVerdict(std::move(verdict), pauseBeforeMistake);
  return true;
}
