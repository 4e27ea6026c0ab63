#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/Relation.h"

// Hints: at a terminal, after a message, one more line saying concretely what
// was wrong. The place that knows the context (a handler, a lookup) gives it
// through giveHint; the shell installs the writer at a terminal only, so off
// a terminal no hint is built and no output byte changes.

// Writes or records one hint, which has no end of line.
using HintWriter = void (*)(std::string_view hint);

// The writer in place; nullptr when hints are off.
inline HintWriter hintWriter = nullptr;

// Gives the hint that make() builds (a std::string), when hints are on.
template <typename Make>
void giveHint(Make&& make) {
  if (hintWriter != nullptr) {
    const std::string hint = make();
    hintWriter(hint);
  }
}

// After a message with nothing more to say: inside a replay the writer still
// names the line the message came from.
inline void giveHintOfPlace() {
  giveHint([] { return std::string(); });
}

// The hint after a lookup that found no table named name: the names of the
// tables there are, as many as fit on a screen.
std::string noTableHint(std::string_view name, const std::vector<std::string>& tableNames);

// The hint after a union or difference of tables whose column names differ:
// both lists of names.
std::string columnListsHint(const Relation& first, const Relation& second);
