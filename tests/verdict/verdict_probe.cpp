// The verdicts of the shell's dry runs, for the property test: reads lines as
// the shell does off a terminal and, before running each, writes to standard
// error "line N" and, when the shell at a terminal would hold it or pause
// the replay it starts, "ends". The lines then run for real, so a line that
// ends the run ends the probe too.
#include <unistd.h>

#include <iostream>
#include <string>
#include <string_view>
#include <utility>

#include "app/PlainLines.h"
#include "app/Shell.h"
#include "parser/DryRun.h"
#include "parser/Exit.h"
#include "parser/Parser.h"
#include "storage/OutputBuffer.h"
#include "storage/WriteAll.h"

namespace {

void say(const std::string& text) {
  (void)writeAll(STDERR_FILENO, text + "\n");
}

// Where the shell would pause a replay: noted, then the line runs.
ReplayStep noteHeldReplayedLine(const Verdict&) {
  say("ends");
  return ReplayStep::kRun;
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  std::cout.rdbuf(new OutputBuffer(STDOUT_FILENO));
  DBEngine engine;
  buildSampleDatabase(engine);
  PlainLines input(STDIN_FILENO, "");
  std::string_view line;
  for (size_t number = 1; input.nextLine(line); ++number) {
    say("line " + std::to_string(number));
    Verdict verdict = foresee(line, engine);
    if (verdict.outcome == Verdict::Outcome::kStopped ||
        verdict.outcome == Verdict::Outcome::kUnknown) {
      say("unknown");
    } else if (verdict.outcome == Verdict::Outcome::kEndsRun && verdict.where.empty()) {
      say("ends");
    }
    armVerdict(std::move(verdict), noteHeldReplayedLine);
    parse(line, engine);
    statementDone();
  }
  exitProcess(0);
}
