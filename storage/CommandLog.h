#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "storage/KeptText.h"
#include "storage/LargeBlocks.h"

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
  std::string_view operator[](size_t i) const;

 private:
  // An entry in 8 bytes, half a view, as a run keeps one per line: the
  // address in the low 48 bits and the length in the high 16. An entry that
  // does not fit has kOutsize as its length and the position of its view in
  // `outsized` as its address.
  static constexpr uint64_t kAddressBits = 48;
  static constexpr uint64_t kAddressMask = (uint64_t{1} << kAddressBits) - 1;
  static constexpr uint64_t kOutsize = 0xffff;

  std::vector<uint64_t, LargeBlockAllocator<uint64_t>> entries;
  std::vector<std::string_view> outsized;
};
