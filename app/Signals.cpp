#include "app/Signals.h"

#include <unistd.h>

#include <csignal>
#include <iostream>

#include "app/TerminalModes.h"
#include "storage/Interrupt.h"

namespace {

constexpr const char* kInterrupted = "Interrupted: the statement was stopped.\n";
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

bool sigintStopsStatement = false;

void onEndingSignal(int signal) {
  pendingSignal = signal;
}

// A Ctrl-C never hides a signal that ends the run.
void onInterrupt(int) {
  if (pendingSignal == 0) {
    pendingSignal = SIGINT;
  }
}

void onStop(int) {
  suspendProcess();
}

// restart: whether system calls the signal interrupts go on. Reads do not,
// so a signal that comes while the shell waits for input is acted on at once.
void handle(int signal, void (*handler)(int), bool restart) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int blocked : kEndingSignals) {
    sigaddset(&action.sa_mask, blocked);
  }
  action.sa_flags = restart ? SA_RESTART : 0;
  ::sigaction(signal, &action, nullptr);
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

void installSignalHandlers(bool atTerminal) {
  sigintStopsStatement = atTerminal;
  for (int signal : kEndingSignals) {
    if (!isIgnored(signal)) {
      handle(signal, signal == SIGINT && atTerminal ? onInterrupt : onEndingSignal, false);
    }
  }
  if (atTerminal) {
    if (!isIgnored(SIGTSTP)) {
      handle(SIGTSTP, onStop, true);
    }
    handle(SIGWINCH, noteRedrawNeeded, true);
    handle(SIGCONT, noteRedrawNeeded, true);
  }
}

void actOnPendingSignal() {
  const int signal = pendingSignal;
  if (signal == 0) {
    return;
  }
  if (signal != SIGINT || !sigintStopsStatement) {
    endBySignal(signal);
  }
  std::cout << kInterrupted;
  pendingSignal = 0;
}
