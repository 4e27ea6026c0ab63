#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "storage/DBEngine.h"

// Whether a statement would end the run with status 1 is found by running
// it: in a copy of the process made by fork(), over the same tables (shared
// copy-on-write), with standard output sent to /dev/null, no file written,
// the terminal untouched and no handler run at exit. The copy reports through
// a pipe how the statement ended, so the verdict comes from the very code
// that runs the statement and cannot drift from it.

// A replay under way where the verdict was reached: the file as OPEN read it
// and the number of its line that was running, from 1.
struct ReplayPlace {
  std::string file;
  size_t line = 0;
};

struct Verdict {
  enum class Outcome {
    kRuns,     // it does not end the run with status 1 (EXIT is no mistake)
    kEndsRun,  // it ends the run with status 1
    // It reaches a SAVE inside a replay: a later line may read the file SAVE
    // writes, so the rest is foreseen again once the SAVE has run.
    kRecheck,
    kStopped,  // a signal came while the copy ran; nothing is known
    kUnknown,  // the copy could not be made, or ended without a report
  };
  Outcome outcome = Outcome::kUnknown;
  // Which replayed line, counted from the start of the statement from 1, it
  // happens at; 0 for the typed line itself.
  size_t replayedLine = 0;
  std::vector<ReplayPlace> where;  // outermost first; empty for the typed line
  std::string reason;              // what is wrong: the last hint given
};

// Runs line (a statement typed at the terminal) in a copy of the process and
// says how it would end. Output, files and the terminal are as before.
// SIGINT, SIGTERM, SIGHUP and SIGQUIT stop the wait (pendingSignal tells).
Verdict foresee(std::string_view line, DBEngine& engine);

// Whether this process is a copy made by foresee.
bool inDryRun();

// In a copy: reports that the run ends with status (1: a mistake, 0: EXIT)
// and ends the copy at once. parser/Exit.h calls it.
[[noreturn]] void endDryRun(int status);

// In a copy: a file is about to be written; reports that the statement
// ran without a mistake up to here and ends the copy.
[[noreturn]] void endDryRunBeforeWrite(DBEngine& engine);

// Called when the typed line's statement is over: a copy reports that it
// ran without a mistake and ends; the shell forgets the verdict it held.
void statementDone();

// What the shell does before a replayed line.
enum class ReplayStep { kRun, kStop };

// Asked when the replayed line that the verdict says ends the run is reached:
// whether to run it.
using ReplayPause = ReplayStep (*)(const Verdict& verdict);

// Arms the verdict of the typed line about to run, and the pause to ask at
// the replayed line where it ends the run. An empty pause arms nothing.
void armVerdict(Verdict verdict, ReplayPause pause);

// Called by the replay before each of its lines, with the replays under way
// already naming this line: counts the line, pauses at the line the verdict
// named, and foresees again after a SAVE the copy could not run.
ReplayStep beforeReplayedLine(DBEngine& engine);

// Whether the user stopped the replays at a held line: every replay under
// way stops after its current line.
bool replayStopRequested();
