#pragma once

#include "storage/DBEngine.h"

// The ways a statement ends the run. A run ends with status 1 at a few places
// in the statements, each of which comes before its statement has changed a
// table, the command log (beyond the statement's own entry) or a file: at a
// terminal such a place asks first, and the line can be withdrawn as if it
// had never been typed.

// Flushes standard output (held output included) and ends the process with
// status, or with 1 when some output could not be written. Every exit of the
// shell goes through here so no buffered output is lost and no lost output
// goes unreported.
[[noreturn]] void exitProcess(int status);

// Thrown from the place that asked, to the start of the line's statement
// (parse), which takes the line back. Nothing else catches it.
struct LineWithdrawn {
  enum class Why {
    kMistake,   // the user went back to mend the line
    kNotEnded,  // the user went back from ending the session
  };
  Why why;
};

// Ends the run with status 1 for a mistake a statement found. Off a
// terminal, or where no answer can come, the run ends as piped; at a
// terminal the user is asked first (what is wrong is the last hint given):
// "y" ends the run as piped, anything else throws LineWithdrawn.
// REQUIRES the line has changed nothing yet (asserted by the engine's change
// count).
[[noreturn]] void endRunOnMistake(const DBEngine& engine);

// RETURNS whether the session may end now: always off a terminal; at one,
// where statements typed since the last SAVE would be lost, only when the
// user says so. Throws nothing.
bool mayEndSession(const DBEngine& engine);
