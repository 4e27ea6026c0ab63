#pragma once

#include <string_view>

#include "storage/IoStatus.h"

// Writes every byte of bytes to fd, in as many writes as it takes: a write
// cut short by a signal goes on, and a descriptor that would block (a pipe its
// reader set non-blocking) is waited for until it takes more.
// FAILS at kWrite where the system refused a write, or with ETIMEDOUT where fd
// took nothing for half a second after a signal that ends the run came
// (storage/Interrupt.h); what went before was written.
// Async-signal-safe: write(2) and poll(2) alone.
IoStatus writeAll(int fd, std::string_view bytes);
