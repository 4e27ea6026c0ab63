#include "app/Signals.h"

#include <unistd.h>

#include <iostream>

#include "app/TerminalModes.h"
#include "storage/Interrupt.h"

namespace {

// Ends its line.
constexpr const char* kInterrupted = "Interrupted: the statement was stopped.\n";
constexpr int kRedrawSignals[] = {SIGWINCH, SIGCONT};

bool sigintStopsStatement = false;

// What a pending signal asks for, from the least to the most.
enum class Request { kNothing, kStopStatement, kEndRun };

Request requestOf(int signal) {
  if (signal == 0) {
    return Request::kNothing;
  }
  return signal == SIGINT && sigintStopsStatement ? Request::kStopStatement : Request::kEndRun;
}

void onStop(int) {
  suspendProcess();
}

void install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = notingSignals();
  action.sa_flags = flags;
  ::sigaction(signal, &action, nullptr);
}

// The system call the signal interrupts fails rather than going on, so that
// a signal that comes while the shell waits for input is acted on at once.
void handleInterrupting(int signal, void (*handler)(int)) {
  install(signal, handler, 0);
}

// The system call the signal interrupts goes on as though none had come.
void handleRestarting(int signal, void (*handler)(int)) {
  install(signal, handler, SA_RESTART);
}

bool isIgnored(int signal) {
  struct sigaction current {};
  ::sigaction(signal, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

[[noreturn]] void endBySignal(int signal) {
  std::cout.flush();
  restoreTerminal();
  std::signal(signal, SIG_DFL);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);  // not reached: the default action ends the process
}

}  // namespace

sigset_t notingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kStoppingSignals) {
    sigaddset(&set, signal);
  }
  for (int signal : kRedrawSignals) {
    sigaddset(&set, signal);
  }
  return set;
}

void notePendingSignal(int signal) {
  // Handlers run with one another blocked and the shell only takes back a
  // Ctrl-C, in one step: nothing comes between this look and this store.
  if (requestOf(signal) > requestOf(pendingSignal)) {
    pendingSignal = signal;
  }
}

bool takePendingInterrupt() {
  if (requestOf(SIGINT) != Request::kStopStatement) {
    return false;
  }
  int interrupt = SIGINT;
  return pendingSignal.compare_exchange_strong(interrupt, 0);
}

void installSignalHandlers(bool atTerminal) {
  sigintStopsStatement = atTerminal;
  for (int signal : kStoppingSignals) {
    if (!isIgnored(signal)) {
      handleInterrupting(signal, notePendingSignal);
    }
  }
  if (atTerminal) {
    if (!isIgnored(SIGTSTP)) {
      handleRestarting(SIGTSTP, onStop);
    }
    for (int signal : kRedrawSignals) {
      handleRestarting(signal, noteRedrawNeeded);
    }
  }
}

void actOnSignalAfterStatement() {
  if (pendingSignal == 0) {
    return;
  }
  std::cout << kInterrupted;
  if (!takePendingInterrupt()) {
    endBySignal(pendingSignal);
  }
  noteStatementInterrupted();
}

void actOnSignalAtEnd() {
  // A Ctrl-C as the input ends has no statement left to stop.
  takePendingInterrupt();
  const int signal = pendingSignal;
  if (signal != 0) {
    endBySignal(signal);
  }
}
