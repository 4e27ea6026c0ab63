#pragma once

#include <string>
#include <string_view>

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
