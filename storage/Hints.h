#pragma once

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "storage/Relation.h"
#include "storage/TerminalSide.h"

// Hints: at a terminal, after a statement's output, one more dimmed line for
// each thing the user would not expect, saying concretely what happened. The
// place that knows the context (a handler, a lookup) gives it through
// giveHint; they are written through the terminal side
// (storage/TerminalSide.h), so off a terminal no hint is built and no output
// byte changes.

inline bool hintsOn() {
  return terminalSide() != nullptr;
}

// The hints given since they were last written; "" stands for a hint with
// nothing to say but where (in a replay) the message came from.
std::vector<std::string>& dueHints();

// Gives the hint that make() builds (a std::string), when hints are on. It
// waits for writeDueHints, so that it never splits a message or comes before
// the table it explains. A hint is an aid: one that finds no memory to be
// built stands as "", with nothing to say.
template <typename Make>
void giveHint(Make&& make) {
  if (!hintsOn()) {
    return;
  }
  std::vector<std::string>& due = dueHints();
  try {
    due.push_back(make());
  } catch (const std::bad_alloc&) {
    try {
      due.emplace_back();
    } catch (const std::bad_alloc&) {
    }
  }
}

// After a message with nothing more to say: inside a replay the writer still
// names the line the message came from.
inline void giveHintOfPlace() {
  giveHint([] { return std::string(); });
}

// Set, when hints are on, by a statement that was rejected (a syntax error, a
// missing ";") and so did nothing: the shell then says the line is logged
// all the same.
inline bool statementRejected = false;

inline void markStatementRejected() {
  statementRejected = hintsOn();
}

// Hands the hints given since the last call, from the `from`-th on, to the
// writer, in order, each text once; the writer gives no hint of its own. Called when a statement's
// output is done (with the count due when it began: a line that OPEN replays writes its own hints,
// not those of the OPEN), before the shell asks a question, and before the run ends.
void writeDueHints(size_t from = 0);

// The hint after a lookup that found no table named name: the names of the
// tables there are, as many as fit on a screen.
std::string noTableHint(std::string_view name, const std::vector<std::string>& tableNames);

// The hint after a union or difference of tables whose column names differ:
// both lists of names.
std::string columnListsHint(const Relation& first, const Relation& second);

// names joined by ", ", cut where they would pass a screenful, with how many
// were left out.
std::string listOfNames(const std::vector<std::string>& names);
