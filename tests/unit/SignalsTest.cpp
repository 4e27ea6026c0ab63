// The rule for the pending signal: signals raised in order against the
// installed handlers, then a Ctrl-C taken back as the shell does after a
// statement or while a line is edited.
#include "app/Signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "storage/Interrupt.h"

namespace {

struct Arrivals {
  bool atTerminal;
  std::vector<int> signals;
  int pending;          // what the handlers leave
  bool interruptTaken;  // whether takePendingInterrupt finds a Ctrl-C
  int left;             // what stays pending after it
};

class PendingSignal : public ::testing::TestWithParam<Arrivals> {
 protected:
  void TearDown() override { pendingSignal = 0; }
};

TEST_P(PendingSignal, EndingSignalIsNeverReplaced) {
  const Arrivals& arrivals = GetParam();
  installSignalHandlers(arrivals.atTerminal);
  for (int signal : arrivals.signals) {
    ASSERT_EQ(::raise(signal), 0);
  }
  EXPECT_EQ(pendingSignal, arrivals.pending);
  EXPECT_EQ(takePendingInterrupt(), arrivals.interruptTaken);
  EXPECT_EQ(pendingSignal, arrivals.left);
}

INSTANTIATE_TEST_SUITE_P(Arrivals, PendingSignal,
                         ::testing::Values(
                             // At a terminal a Ctrl-C only stops the statement, and is taken back.
                             Arrivals{true, {SIGINT}, SIGINT, true, 0},
                             Arrivals{true, {SIGINT, SIGINT}, SIGINT, true, 0},
                             // A hang-up is not cancelled by a Ctrl-C after it, nor hidden by one
                             // before it.
                             Arrivals{true, {SIGHUP, SIGINT}, SIGHUP, false, SIGHUP},
                             Arrivals{true, {SIGINT, SIGHUP}, SIGHUP, false, SIGHUP},
                             Arrivals{true, {SIGQUIT, SIGINT, SIGINT}, SIGQUIT, false, SIGQUIT},
                             // The first signal that ends the run is the one it ends by.
                             Arrivals{true, {SIGTERM, SIGHUP}, SIGTERM, false, SIGTERM},
                             Arrivals{false, {SIGHUP, SIGTERM}, SIGHUP, false, SIGHUP},
                             // Off a terminal SIGINT ends the run: it is never taken back.
                             Arrivals{false, {SIGINT}, SIGINT, false, SIGINT},
                             Arrivals{false, {SIGINT, SIGTERM}, SIGINT, false, SIGINT},
                             Arrivals{false, {}, 0, false, 0}));

}  // namespace
