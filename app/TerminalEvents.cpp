/*
 * Keeps two flags, each raised by its note call and cleared by its take call; redrawRequested
 * alone looks without clearing, so a wait can check before it begins.
 */
#include "app/TerminalEvents.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t redrawNeeded = 0;
bool statementInterrupted = false;

}  // namespace

void noteStatementInterrupted() {
  statementInterrupted = true;
}

bool takeStatementInterrupted() {
  const bool interrupted = statementInterrupted;
  statementInterrupted = false;
  return interrupted;
}

void noteRedrawNeeded(int) {
  redrawNeeded = 1;
}

bool redrawRequested() {
  return redrawNeeded != 0;
}

bool takeRedrawRequest() {
  const bool requested = redrawNeeded != 0;
  redrawNeeded = 0;
  return requested;
}
