#pragma once

// The signals that stop a statement or end the run. Every handler only sets
// pendingSignal (storage/Interrupt.h) and the shell acts at its next poll:
// the running statement stops and stores nothing, and then either the run
// goes on (Ctrl-C at a terminal) or the output of the finished statements is
// flushed, the terminal restored, and the process ends by the same signal, so
// that its parent sees what ended it. A signal ignored at start stays ignored.

// Installs the handlers of SIGINT, SIGTERM, SIGHUP and SIGQUIT; atTerminal
// makes SIGINT stop the running statement only, and handles suspending and
// resizing for the line editor.
void installSignalHandlers(bool atTerminal);

// Called after each statement and when no line came: ends the process when a
// signal asks for it, or reports a statement stopped by Ctrl-C and clears the
// request.
void actOnPendingSignal();
