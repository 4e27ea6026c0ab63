#pragma once

#include <sys/types.h>

#include <string_view>

// Files read in place: standard input where it is a regular file, and the
// files OPEN replays, mapped instead of read where nobody writes them, so
// that their lines are logged where they lie. A read lease keeps the mapped
// bytes from changing; the program's handlers (app/Signals.h) answer its
// break through the two entry points below (docs/design.md, "Mapped input
// and leases").

// Maps what is left to read of the regular file open on fd, from its offset
// on, and moves the offset past it, so a read goes on where the mapping ends.
// RETURNS the mapped bytes, which last and never change for the rest of the
// process (the same bytes again for a file mapped before whose lease still
// holds); nothing, the file to be read as it comes, where
// - it is not a regular file, or nothing is left to read;
// - anyone has it open for writing, or it is not the shell's to lease;
// - its copy, with those of the files mapped before that still show their
//   files, would outgrow mappingBudget;
// - it lies on a file system that other machines may change;
// - it would be one file too many;
// - the lease signal has no handler yet.
std::string_view mapFile(int fd);

// The copy a lease's break asks for must be done well within the lease
// break time, after which the kernel lets the writer go on, and in memory
// the system has to give: a stop makes the copy of every mapped file at once.
// RETURNS how many bytes the mappings that still show their files may take
// in all where the break time is breakSeconds and availableBytes of memory
// are to be had: what is copied in breakSeconds at 256 MiB a second (an
// eighth of what a copy of 5.8 GB took here), and no more than
// availableBytes; 0 where either is not above 0.
off_t mappingBudget(off_t breakSeconds, off_t availableBytes);

// RETURNS whether text lies inside a mapped file, followed there by at
// least one byte.
bool liesInMappedFile(std::string_view text);
// RETURNS where the bytes of the mapped file that text lies inside, followed
// there by at least one byte, end; nullptr where it lies in none.
const char* mappedFileEndAfter(std::string_view text);

// Makes the bytes of every mapped file the shell's own memory, at the same
// addresses, and gives up every lease. Async-signal-safe: for SIGIO's
// handler and for a handler that stops the shell.
void takeMappedFilesOver();

// RETURNS the signal the kernel sends when a writer breaks a lease; its
// handler, installed with SA_SIGINFO, finds the leased descriptor in si_fd.
int leaseSignal();

// Takes over the file whose lease leaseFd (the signal's si_fd) holds, and no
// other. Async-signal-safe: for the lease signal's handler.
void answerLeaseBreak(int leaseFd);
