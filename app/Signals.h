#pragma once

#include <csignal>

// The signals that stop a statement or end the run. Every handler only
// leaves a note (pendingSignal, storage/Interrupt.h) and the shell acts at
// its next poll: the running statement stops and stores nothing, and then
// either the run goes on (Ctrl-C at a terminal) or the output of the finished
// statements is flushed, the terminal restored, and the process ends by the
// same signal, so that its parent sees what ended it. A signal ignored at
// start stays ignored.

// The one place where the shell's signals get their dispositions, called
// once at start (the table in Signals.cpp): the four signals above note, the
// job-control stops take the mapped files over and then stop, the lease
// signal and SIGIO answer a lease break (storage/MappedFile.h), SIGXFSZ is
// ignored so that a file that outgrows the size limit fails its write.
// atTerminal makes SIGINT stop the running statement only, and handles
// resizing and continuing for the line editor. Every other signal keeps
// what it had: while SAVE's temporary file exists, those that would end the
// process are held until it is gone (storage/AtomicFile.h).
void installSignalHandlers(bool atTerminal);

// Stops the process as Ctrl-Z does, once the mapped files are the shell's
// own memory, with the terminal's own settings in place while it is stopped
// (app/TerminalModes.h). For the line editor, which reads Ctrl-Z as a key.
// Safe in a signal handler.
void suspendProcess();

// The signals whose handlers only leave a note: the four above, and SIGWINCH
// and SIGCONT, after which the edited line is drawn again. Each handler runs
// with all of them blocked, and a wait for input blocks them while it looks
// at the notes, so that none comes unseen between the look and the wait.
sigset_t notingSignals();

// The one rule for pendingSignal, which both the handlers and the shell
// follow: a signal that ends the run is never replaced, neither by a Ctrl-C
// nor by a later ending signal (the first one ends the process), and a
// Ctrl-C that only stops the statement replaces nothing but no signal.
// notePendingSignal records signal by that rule.
void notePendingSignal(int signal);

// Takes back a pending Ctrl-C that only stops the statement: returns whether
// there was one. A signal that ends the run stays pending, even one that
// comes while the Ctrl-C is taken back.
bool takePendingInterrupt();

// Called after each statement: ends the process when a signal asks for it,
// the statement's output closed by the line that says it was stopped; a
// statement stopped by Ctrl-C is reported the same way, and the run goes on.
void actOnSignalAfterStatement();

// Called when no line came: ends the process by the signal that stopped the
// wait for input, if one did.
void actOnSignalAtEnd();
