#pragma once

#include <atomic>
#include <csignal>

// The number of a signal that asks the running statement to stop (Ctrl-C at
// a terminal, or a signal that ends the run); 0 when none has. Set by the
// handlers and taken back by the shell, both by the one rule of
// app/Signals.h; long loops poll it a row at a time and drop what they were
// building (docs/design.md, "Signals and the terminal"). Atomic, so that a
// Ctrl-C is taken back in one step no signal splits.
inline std::atomic<int> pendingSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free, "set in signal handlers");

// The signals whose handlers set pendingSignal.
inline constexpr int kStoppingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Whether the running statement should stop now.
inline bool interruptRequested() {
  return pendingSignal != 0;
}
