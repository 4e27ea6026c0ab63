#pragma once

#include <string_view>

#include "app/Terminal.h"
#include "storage/DBEngine.h"

// At a terminal no mistake costs the session: a line that would end the run
// is held until the user says to run it, a replay pauses before such a line,
// SAVE asks before replacing a file this run has not seen, and messages are
// followed by hints. Off a terminal none of this is installed.

// Installs the questions and the hints, asked and written at terminal, for
// the rest of the run.
void holdMistakesAt(TerminalLines& terminal, DBEngine& engine);

// Foresees line (parser/DryRun.h) and returns whether to run it: a line that
// would end the run is run only when the user says so, and otherwise goes
// back into the editor unchanged. A signal during the dry run leaves the line
// to run with the stop already asked for, as if it came as the line began.
bool mayRun(std::string_view line, DBEngine& engine, TerminalLines& terminal);
