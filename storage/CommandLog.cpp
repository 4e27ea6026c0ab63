#include "storage/CommandLog.h"

#include <cassert>

#include "storage/TextArena.h"

KeptText CommandLog::append(std::string_view line) {
  // Room for the entry first, so that a short line for which memory runs
  // out takes nothing; push leaves the log as it was if it fails.
  entries.reserveForOneMore();
  const std::string_view kept = keepText(line).view();
  entries.push(kept);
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
