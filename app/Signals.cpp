#include "app/Signals.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "app/TerminalEvents.h"
#include "app/TerminalModes.h"
#include "storage/Interrupt.h"
#include "storage/MappedFile.h"

namespace {

// Ends its line.
constexpr const char* kInterrupted = "Interrupted: the statement was stopped.\n";

bool sigintStopsStatement = false;

// What a pending signal asks for, from the least to the most.
enum class Request { kNothing, kStopStatement, kEndRun };

Request requestOf(int signal) {
  if (signal == 0) {
    return Request::kNothing;
  }
  return signal == SIGINT && sigintStopsStatement ? Request::kStopStatement : Request::kEndRun;
}

// Stops the process by signal's default action, and puts the handler back
// when it goes on. A stop lasts beyond the lease break time, after which the
// kernel lets a waiting writer change what the mapping shows: the files are
// the shell's own first. Only Ctrl-Z gives the terminal back: SIGTTIN and
// SIGTTOU stop a shell in the background, which must not touch it.
void stopProcess(int signal) {
  const int savedErrno = errno;
  takeMappedFilesOver();
  const bool fromTerminal = signal == SIGTSTP;
  if (fromTerminal) {
    releaseTerminalForStop();
  }
  struct sigaction stop {};
  struct sigaction previous {};
  stop.sa_handler = SIG_DFL;
  ::sigaction(signal, &stop, &previous);
  sigset_t unblock;
  sigset_t mask;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  ::sigprocmask(SIG_UNBLOCK, &unblock, &mask);
  ::raise(signal);  // stopped here until continued
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  ::sigaction(signal, &previous, nullptr);
  if (fromTerminal) {
    retakeTerminalAfterStop();
  }
  errno = savedErrno;
}

// The kernel names the leased descriptor in si_fd. Where it cannot queue
// the lease signal it sends SIGIO, which names none: then every file is
// taken over.
void onLeaseBreak(int signal, siginfo_t* info, void*) {
  if (signal == SIGIO) {
    takeMappedFilesOver();
  } else {
    answerLeaseBreak(info->si_fd);
  }
}

// What the shell does with a signal. kNote and kStop keep a signal ignored
// at start ignored (nohup, a background job); the others are the shell's
// own business and are always set.
enum class Disposition {
  kNote,    // note it for the running statement (storage/Interrupt.h)
  kStop,    // take the mapped files over, then stop
  kRedraw,  // draw the edited line again
  kAnswer,  // a lease break: take the file over
  kIgnore,
};

struct SignalPolicy {
  int signal;
  Disposition disposition;
  bool atTerminalOnly = false;
};

// Every signal whose disposition the shell sets, and how.
const SignalPolicy kPolicies[] = {
    {SIGINT, Disposition::kNote},          {SIGTERM, Disposition::kNote},
    {SIGHUP, Disposition::kNote},          {SIGQUIT, Disposition::kNote},
    {SIGTSTP, Disposition::kStop},         {SIGTTIN, Disposition::kStop},
    {SIGTTOU, Disposition::kStop},         {SIGWINCH, Disposition::kRedraw, true},
    {SIGCONT, Disposition::kRedraw, true}, {leaseSignal(), Disposition::kAnswer},
    {SIGIO, Disposition::kAnswer},         {SIGXFSZ, Disposition::kIgnore},
};

// The signals whose handlers change what others read: each handler runs with
// all of them blocked.
sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const SignalPolicy& policy : kPolicies) {
    if (policy.disposition != Disposition::kIgnore) {
      sigaddset(&set, policy.signal);
    }
  }
  return set;
}

bool isIgnored(int signal) {
  struct sigaction current {};
  ::sigaction(signal, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

// The action a policy asks for. A noted signal interrupts the system call it
// comes in, so that a signal that comes while the shell waits for input is
// acted on at once; after the others the call goes on as though none had
// come: an open or truncate of a mapped file by the shell itself, which
// waits for the lease's handler, included.
struct sigaction actionOf(Disposition disposition) {
  struct sigaction action {};
  action.sa_mask = handledSignals();
  action.sa_flags = SA_RESTART;
  switch (disposition) {
    case Disposition::kNote:
      action.sa_handler = notePendingSignal;
      action.sa_flags = 0;
      break;
    case Disposition::kStop:
      action.sa_handler = stopProcess;
      break;
    case Disposition::kRedraw:
      action.sa_handler = noteRedrawNeeded;
      break;
    case Disposition::kAnswer:
      action.sa_sigaction = onLeaseBreak;
      action.sa_flags |= SA_SIGINFO;
      break;
    case Disposition::kIgnore:
      action.sa_handler = SIG_IGN;
      break;
  }
  return action;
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
  for (const SignalPolicy& policy : kPolicies) {
    if (policy.disposition == Disposition::kNote || policy.disposition == Disposition::kRedraw) {
      sigaddset(&set, policy.signal);
    }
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
  sigset_t answered;
  sigemptyset(&answered);
  for (const SignalPolicy& policy : kPolicies) {
    const bool keepsIgnore =
        policy.disposition == Disposition::kNote || policy.disposition == Disposition::kStop;
    if ((policy.atTerminalOnly && !atTerminal) || (keepsIgnore && isIgnored(policy.signal))) {
      continue;
    }
    const struct sigaction action = actionOf(policy.disposition);
    ::sigaction(policy.signal, &action, nullptr);
    if (policy.disposition == Disposition::kAnswer) {
      sigaddset(&answered, policy.signal);
    }
  }
  // A lease signal left blocked by whoever started the shell would keep the
  // copy from being made until the kernel gave up waiting.
  ::sigprocmask(SIG_UNBLOCK, &answered, nullptr);
}

void suspendProcess() {
  stopProcess(SIGTSTP);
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
