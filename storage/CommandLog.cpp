#include "storage/CommandLog.h"

#include "storage/TextArena.h"

namespace {

// Makes sure one more element fits without allocating, growing geometrically.
template <typename List>
void reserveOneMore(List& list) {
  if (list.size() == list.capacity()) {
    list.reserve(list.empty() ? 16 : 2 * list.capacity());
  }
}

}  // namespace

std::string_view CommandLog::append(std::string_view line) {
  static_assert(sizeof(uintptr_t) <= sizeof(uint64_t));
  // Room for the entry first, so that a line for which memory runs out
  // leaves no entry behind.
  reserveOneMore(entries);
  reserveOneMore(outsized);
  std::string_view kept = keepText(line);
  const uint64_t address = reinterpret_cast<uintptr_t>(kept.data());
  if (kept.size() < kOutsize && address <= kAddressMask) {
    entries.push_back(uint64_t{kept.size()} << kAddressBits | address);
  } else {
    outsized.push_back(kept);
    entries.push_back(kOutsize << kAddressBits | (outsized.size() - 1));
  }
  return kept;
}

std::string_view CommandLog::operator[](size_t i) const {
  const uint64_t entry = entries[i];
  const uint64_t length = entry >> kAddressBits;
  if (length == kOutsize) {
    return outsized[entry & kAddressMask];
  }
  return {reinterpret_cast<const char*>(entry & kAddressMask), length};
}
