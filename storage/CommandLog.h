#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "storage/KeptText.h"
#include "storage/TextList.h"

// Every input line of a run, in arrival order. The text of each entry is kept
// in the text arena (storage/TextArena.h), so an entry never moves, is never
// freed while the process runs, and the tokens and values that are views of
// it stay valid for good.
class CommandLog {
 public:
  // Appends a copy of line as the newest entry and returns the entry. When
  // memory runs out it throws std::bad_alloc and the log stays as it was.
  KeptText append(std::string_view line);
  // The part of the newest entry that part views, as kept text: how the
  // tokens of the line being run become values a column may hold. A part
  // that does not lie inside that entry is a caller's mistake; it is kept as
  // a copy, so even then no column refers to text that may go away.
  KeptText keptPart(std::string_view part) const;
  size_t size() const { return entries.size(); }
  bool empty() const { return entries.empty(); }
  // Entry i, which must exist.
  std::string_view operator[](size_t i) const { return entries[i]; }

 private:
  // 8 bytes an entry, as a run keeps one per line.
  TextList entries;
};
