#pragma once

#include <string_view>

#include "storage/IoStatus.h"

// Writes every byte of bytes to fd, in as many writes as it takes: a write
// cut short by a signal goes on, and a descriptor that would block (a pipe
// its reader set non-blocking) is waited for until it takes more. Once a
// signal that ends the run has come (storage/Interrupt.h), a descriptor that
// takes nothing for half a second is given up on (ETIMEDOUT). Fails, at step
// kWrite, where the system refused a write or gave up; what went before was
// written. Safe in a signal handler: it calls write(2) and poll(2) alone.
IoStatus writeAll(int fd, std::string_view bytes);
