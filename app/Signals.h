#pragma once

#include <csignal>

// The shell's signals: one table of dispositions (Signals.cpp), installed
// once; the one rule for the note a handler leaves (pendingSignal,
// storage/Interrupt.h); and what the shell does about a note. A handler
// leaves a note, or takes the mapped files over (and stops, for a stop), and
// does nothing else (docs/design.md, "Signals and the terminal").

// Gives the shell's signals their dispositions, once, at start:
// - SIGINT, SIGTERM, SIGHUP and SIGQUIT note; with atTerminal, SIGINT stops
//   the running statement only, and SIGWINCH and SIGCONT note a redraw for
//   the line editor;
// - the job-control stops (SIGTSTP, SIGTTIN, SIGTTOU) take the mapped files
//   over, then stop;
// - the lease signal and SIGIO answer a lease break (storage/MappedFile.h);
// - SIGXFSZ is ignored, so a file that outgrows the size limit fails its
//   write.
// A signal ignored at start stays ignored, and every other signal keeps what
// it had; while SAVE's temporary file exists, those that would end the
// process are held until it is gone (storage/AtomicFile.h).
void installSignalHandlers(bool atTerminal);

// Stops the process as Ctrl-Z does, for the line editor, which reads Ctrl-Z
// as a key: the mapped files are taken over first, and the terminal's own
// settings are in place while it is stopped (app/TerminalModes.h).
// Async-signal-safe.
void suspendProcess();

// RETURNS the signals whose handlers only note: the four that stop, and
// SIGWINCH and SIGCONT. Each handler runs with all of them blocked, and a
// wait for input blocks them while it looks at the notes, so that none comes
// unseen between the look and the wait.
sigset_t notingSignals();

// Records signal in pendingSignal by the one rule the handlers and the shell
// both follow:
// - a signal that ends the run is never replaced, neither by a Ctrl-C nor by
//   a later ending signal: the first one ends the process;
// - a Ctrl-C that only stops the statement replaces no signal.
void notePendingSignal(int signal);

// Takes back a pending Ctrl-C that only stops the statement.
// RETURNS whether there was one. A signal that ends the run stays pending,
// even one that comes while the Ctrl-C is taken back.
bool takePendingInterrupt();

// After each statement: where a signal ends the run, ends the process by it,
// the statement's output closed by the line that says it was stopped; a
// statement stopped by Ctrl-C is reported the same way, and the run goes on.
void actOnSignalAfterStatement();

// When no line came: ends the process by the signal that stopped the wait
// for input, if one did.
void actOnSignalAtEnd();
