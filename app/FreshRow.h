#pragma once

// Moves the cursor on the terminal on fd to the start of a row of its own:
// the next row, unless it already is at the start of one. Safe in a signal
// handler.
void startFreshRow(int fd);
