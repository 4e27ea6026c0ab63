#pragma once

#include <string>

// The questions a statement may ask before it does something that cannot be
// undone. The shell sets them at a terminal only; off a terminal none is set
// and every statement goes on as it always has.

// Asked before SAVE replaces a file this run has neither read nor written:
// shows notice and returns whether to replace it.
inline bool (*askBeforeReplacing)(const std::string& notice) = nullptr;
