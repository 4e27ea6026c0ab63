#pragma once

#include <string_view>

// Standard input read in place. Where it is a regular file that nobody has
// open for writing, its bytes are mapped into memory instead of read, and
// its lines are logged where they lie: no copy, no fresh memory.
//
// Why the mapped bytes can neither change nor vanish: the shell holds a read
// lease on the file, so the kernel makes any process that opens it for
// writing or truncates it wait, and signals the shell first. The shell's
// handler then copies the mapped bytes into memory of its own, puts that
// memory in the mapping's place, and only then gives the lease up. A copy of
// the file's pages on write would not do: truncation drops even those.
// A job-control stop (Ctrl-Z) makes the same copy before the shell stops, as
// the kernel gives up waiting for a stopped shell after the lease break time.

// Maps what is left to read of the regular file open on fd, from its offset
// on, and moves the offset past it, so that reading goes on where the
// mapping ends (a file that grew is read on as it comes). Returns the mapped
// bytes: they last for the rest of the process and never change. Returns
// nothing where the input is to be read as it comes: not a regular file,
// nothing left to read, open for writing by anyone, not the shell's to lease,
// larger than a copy made in good time allows, or on a file system that other
// machines may change.
std::string_view mapInputFile(int fd);

// Whether text lies inside the mapped input.
bool liesInMappedInput(std::string_view text);
