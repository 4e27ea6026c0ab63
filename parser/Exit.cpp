#include "parser/Exit.h"

#include <cassert>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "parser/ParserMessages.h"
#include "storage/Hints.h"
#include "storage/OutputBuffer.h"
#include "storage/TerminalSide.h"

namespace {

// "N statements since the last SAVE are lost", or since the start.
std::string lossText(const RunState& run) {
  const size_t count = run.unsavedStatements;
  return std::to_string(count) + (count == 1 ? " statement" : " statements") +
         (run.savedOnce ? kSinceLastSave : kSinceStart) + (count == 1 ? " is lost" : " are lost");
}

// "line N of FILE: ", the line of the innermost replay that runs.
std::string placeText(const ReplayStack& replays) {
  const ReplayedFile& place = replays.entries().back();
  return "line " + std::to_string(place.line) + " of " + place.name + ": ";
}

// The replayed lines that ran completely before the one running now, in
// every replay under way.
size_t linesReplayedBefore(const ReplayStack& replays) {
  size_t lines = 0;
  for (const ReplayedFile& file : replays.entries()) {
    lines += file.line - 1;
  }
  return lines;
}

// What is wrong: the hint the mistake gave last.
std::string_view reasonOf(const std::vector<std::string>& hints) {
  return hints.empty() || hints.back().empty() ? std::string_view(kUnsaidMistake)
                                               : std::string_view(hints.back());
}

std::string mistakeNotice(const DBEngine& engine) {
  const RunState& run = engine.runState();
  std::string notice;
  if (!run.replays.empty()) {
    notice = placeText(run.replays);
  }
  notice += reasonOf(dueHints());
  notice += run.replays.empty() ? kTypedLineEnds : kReplayedLineEnds;
  if (run.unsavedStatements > 0) {
    notice += ", and " + lossText(run);
  }
  if (run.replays.empty()) {
    return notice + kTypedLineKeys;
  }
  const size_t before = linesReplayedBefore(run.replays);
  notice += kReplayedLineKeys;
  if (before == 0) {
    return notice + kNoLineReplayedBefore;
  }
  if (before == 1) {
    return notice + kOneLineReplayedBefore;
  }
  return notice + "; the " + std::to_string(before) + kLinesReplayedBefore;
}

}  // namespace

void exitProcess(int status) {
  releaseOutput();
  writeDueHints();  // the hints of the statement that ends the run, after its output
  std::cout.flush();
  std::exit(std::cout.bad() && status == 0 ? 1 : status);
}

void endRunOnMistake(const DBEngine& engine) {
  assert(engine.changeCount() == engine.runState().changesBeforeLine &&
         "a statement that ends the run has changed no table");
  if (const TerminalSide* side = terminalSide()) {
    Answer answer = Answer::kNone;
    bool noMemory = false;
    try {
      answer = side->ask(mistakeNotice(engine));
    } catch (const std::bad_alloc&) {
      noMemory = true;
    }
    if (noMemory) {
      // Asked all the same, in words that need no memory.
      answer = side->ask(engine.runState().replays.empty() ? kTypedLineEndsShort
                                                           : kReplayedLineEndsShort);
    }
    if (answer == Answer::kNo) {
      throw LineWithdrawn{LineWithdrawn::Why::kMistake};
    }
    // The notice said what is wrong: the hint would say it again.
    if (!noMemory && !dueHints().empty()) {
      dueHints().pop_back();
    }
  }
  exitProcess(1);
}

bool mayEndSession(const DBEngine& engine) {
  const TerminalSide* side = terminalSide();
  const RunState& run = engine.runState();
  if (side == nullptr || run.unsavedStatements == 0) {
    return true;
  }
  Answer answer = Answer::kNone;
  bool noMemory = false;
  try {
    answer = side->ask(run.replays.empty()
                           ? lossText(run) + kSessionEndKeys
                           : placeText(run.replays) + lossText(run) + kReplayedSessionEndKeys);
  } catch (const std::bad_alloc&) {
    noMemory = true;
  }
  if (noMemory) {
    answer = side->ask(kSessionEndsShort);
  }
  return answer != Answer::kNo;
}
