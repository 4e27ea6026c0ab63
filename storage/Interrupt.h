#pragma once

#include <csignal>

// The number of a signal that asks the running statement to stop: Ctrl-C at
// a terminal, or a signal that ends the run. 0 when none has. Only signal
// handlers set it and only the program entry clears it; long loops poll it a
// row at a time and stop early, so a statement can be stopped without
// unwinding by force, and whatever it was building is dropped, not stored.
inline volatile std::sig_atomic_t pendingSignal = 0;

// Whether the running statement should stop now.
inline bool interruptRequested() {
  return pendingSignal != 0;
}
