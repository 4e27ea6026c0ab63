#pragma once

#include <cstddef>
#include <string_view>

// Output written straight to the terminal, past standard output's buffer.

// The width of the terminal on fd, 80 where it does not say.
size_t terminalColumns(int fd);
// Writes all of text to fd, going on after a signal; gives up on an error.
// Safe in a signal handler.
void writeRaw(int fd, std::string_view text);
