#include "storage/CommandLog.h"

#include <cassert>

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

KeptText CommandLog::append(std::string_view line) {
  static_assert(sizeof(uintptr_t) <= sizeof(uint64_t));
  // Room for the entry first, so that a line for which memory runs out
  // leaves no entry behind.
  reserveOneMore(entries);
  reserveOneMore(outsized);
  const std::string_view kept = keepText(line).view();
  const uint64_t address = reinterpret_cast<uintptr_t>(kept.data());
  if (kept.size() < kOutsize && address <= kAddressMask) {
    entries.push_back(uint64_t{kept.size()} << kAddressBits | address);
  } else {
    outsized.push_back(kept);
    entries.push_back(kOutsize << kAddressBits | (outsized.size() - 1));
  }
  return KeptText(kept);
}

KeptText CommandLog::keptPart(std::string_view part) const {
  if (part.empty()) {
    return {};
  }
  const std::string_view newest = entries.empty() ? std::string_view() : (*this)[size() - 1];
  // Compared as addresses: the part may belong to another object altogether.
  const auto begin = reinterpret_cast<uintptr_t>(newest.data());
  const auto at = reinterpret_cast<uintptr_t>(part.data());
  if (at >= begin && at - begin <= newest.size() && part.size() <= newest.size() - (at - begin)) {
    return KeptText(part);
  }
  assert(false && "keptPart is given a part of the newest log entry");
  return keepText(part);
}

std::string_view CommandLog::operator[](size_t i) const {
  const uint64_t entry = entries[i];
  const uint64_t length = entry >> kAddressBits;
  if (length == kOutsize) {
    return outsized[entry & kAddressMask];
  }
  return {reinterpret_cast<const char*>(entry & kAddressMask), length};
}
