#pragma once

#include <cstddef>
#include <string_view>

// The terminal's modes. While a line is edited the terminal sends every key
// as it is typed and echoes nothing; while a statement runs it still echoes
// nothing and keeps what is typed ahead for the editor, but Ctrl-C and
// Ctrl-Z become signals. The settings found at start come back on every way
// out: restoreTerminal is called at exit, by the shell's handler of
// std::terminate and before the process ends by a signal.

// Remembers the settings of the terminal on fd (standard input) and arranges
// their restoring at exit. Returns false when fd is not a terminal.
bool takeTerminal(int fd);
// The mode for editing a line, with bracketed paste asked for.
void enterEditingMode();
// The mode while a statement runs.
void enterRunningMode();
// Puts back the settings found by takeTerminal, discarding input not yet
// read, so that a paste longer than the run is not run by the parent shell,
// and leaves the cursor at the start of a row for the parent shell's prompt.
// Waits for no output to drain: a terminal that takes none does not hold up
// the end. Safe in a signal handler.
void restoreTerminal();
// Around a stop by Ctrl-Z (suspendProcess, app/Signals.h): the terminal's
// own settings go back in place while the process is stopped, and the mode
// found then comes back when it resumes, with the line drawn again. Safe in
// a signal handler.
void releaseTerminalForStop();
void retakeTerminalAfterStop();

// The width of the terminal on fd, 80 where it does not say.
size_t terminalColumns(int fd);
// Moves the cursor on the terminal on fd to the start of a row of its own:
// the next row, unless it already is at the start of one. Safe in a signal
// handler.
void startFreshRow(int fd);

// Called when Ctrl-C stopped a statement: the terminal then drops the input
// it held, and the editor drops what it read ahead of that.
void noteStatementInterrupted();
// Whether noteStatementInterrupted was called since the last call; clears it.
bool takeStatementInterrupted();

// Set by the SIGWINCH and SIGCONT handlers: the line must be drawn again.
void noteRedrawNeeded(int);
// Whether a redraw was asked for since the last takeRedrawRequest.
bool redrawRequested();
// Whether a redraw was asked for; clears the request.
bool takeRedrawRequest();

// Writes all of text to fd, going on after a signal; gives up on an error.
// Safe in a signal handler.
void writeRaw(int fd, std::string_view text);
