#pragma once

#include <string_view>

// Files read in place: standard input where it is a regular file, and the
// files OPEN replays. Where nobody has the file open for writing, its bytes
// are mapped into memory instead of read, and its lines are logged where
// they lie: no copy, no fresh memory.
//
// Why the mapped bytes can neither change nor vanish: the shell holds a read
// lease on the file, so the kernel makes any process that opens it for
// writing or truncates it wait, and signals the shell first. The shell's
// handler then copies the mapped bytes into memory of its own, puts that
// memory in the mapping's place, and only then gives the lease up. A copy of
// the file's pages on write would not do: truncation drops even those. A
// job-control stop (Ctrl-Z) must make the same copy of every mapped file
// before the shell stops, since the kernel gives up waiting for a stopped
// shell after the lease break time.
//
// The handlers are the program's (app/Signals.h): the lease signal's calls
// answerLeaseBreak, SIGIO's and every stop's takeMappedFilesOver. Nothing is
// mapped until the lease signal has a handler.

// Maps what is left to read of the regular file open on fd, from its offset
// on, and moves the offset past it, so that a read goes on where the mapping
// ends (a file that grew is read on as it comes). Returns the mapped bytes:
// they last for the rest of the process and never change; the same bytes
// again for a file mapped before whose lease still holds. Returns nothing
// where the file is to be read as it comes: not a regular file, nothing left
// to read, open for writing by anyone, not the shell's to lease, larger than
// a copy made in good time allows, on a file system that other machines may
// change, one file too many, or no handler for the lease signal yet.
std::string_view mapFile(int fd);

// Whether text lies inside a mapped file, followed there by at least one
// byte.
bool liesInMappedFile(std::string_view text);

// Makes the bytes of every mapped file the shell's own memory and gives up
// every lease. Async-signal-safe: for SIGIO's handler, which the kernel sends
// where it cannot queue the lease signal, and for a handler that stops the
// shell.
void takeMappedFilesOver();

// The signal the kernel sends when a writer breaks a lease, naming the
// leased descriptor in si_fd (SA_SIGINFO).
int leaseSignal();

// Takes over the file whose lease the descriptor leaseFd (the kernel's
// si_fd) holds, and no other. Async-signal-safe: for the lease signal's
// handler.
void answerLeaseBreak(int leaseFd);
