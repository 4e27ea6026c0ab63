#pragma once

// The terminal's modes. While a line is edited the terminal sends every key
// as it is typed and echoes nothing; while a statement runs it still echoes
// nothing and keeps what is typed ahead for the editor, but Ctrl-C and
// Ctrl-Z become signals. The settings found at start come back on every way
// out: restoreTerminal is called at exit, by the shell's handler of
// std::terminate and before the process ends by a signal.

// Remembers the settings of the terminal on fd (standard input) and arranges
// their restoring at exit. RETURNS false when fd is not a terminal.
bool takeTerminal(int fd);
// The mode for editing a line, with bracketed paste asked for.
void enterEditingMode();
// The mode while a statement runs.
void enterRunningMode();
// Puts back the settings found by takeTerminal:
// - input not yet read is discarded, so that a paste longer than the run is
//   not run by the parent shell;
// - the cursor is left at the start of a row, for the parent shell's prompt;
// - no output is waited for: a terminal that takes none does not hold up the
//   end.
// Async-signal-safe.
void restoreTerminal();
// Around a stop by Ctrl-Z (suspendProcess, app/Signals.h): the terminal's
// own settings go back in place while the process is stopped, and the mode
// found then comes back when it resumes, with the line drawn again. Safe in
// a signal handler.
void releaseTerminalForStop();
void retakeTerminalAfterStop();
