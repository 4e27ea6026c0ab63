#include "storage/CommandLog.h"

#include <cassert>
#include <cstring>
#include <optional>

#include "storage/TextArena.h"

namespace {

// The blocks that the copied entries of every log lie in. Never destroyed,
// so no entry can go away, not even during exit; apart from the text arena,
// so that no other text comes between two entries and splits their run.
TextArena& logBlocks() {
  static TextArena* const blocks = new TextArena;
  return *blocks;
}

// The rooms lent to a reader of input, apart from the log's blocks, so that
// no copied entry is put where a reader has bytes not yet run.
TextArena& lentBlocks() {
  static TextArena* const blocks = new TextArena;
  return *blocks;
}

std::span<char> lastLent;

}  // namespace

std::span<char> lendInputRoom(size_t bytes) {
  lastLent = {lentBlocks().allocate(bytes), bytes};
  return lastLent;
}

bool liesInLentRoom(std::string_view text) {
  return !lastLent.empty() && text.data() >= lastLent.data() &&
         text.data() + text.size() < lastLent.data() + lastLent.size();
}

size_t CommandLog::Run::entryLengthAt(size_t at) const {
  if (oneEntry) {
    return bytes - 1;
  }
  return static_cast<size_t>(static_cast<const char*>(std::memchr(start + at, '\n', bytes - at)) -
                             (start + at));
}

inline void CommandLog::makeRoomForRun() {
  if (runList.size() == runList.capacity()) {
    runList.reserve(2 * runList.size() + 8);
  }
}

inline bool CommandLog::continuesNewestRun(const char* at) const {
  return !runList.empty() && !runList.back().oneEntry &&
         runList.back().start + runList.back().bytes == at;
}

inline void CommandLog::record(const char* at, size_t size, bool holdsNewline) {
  if (holdsNewline || !continuesNewestRun(at)) {
    runList.push_back(Run(at, 0, holdsNewline));
  }
  runList.back().bytes += size + 1;
  ++count;
  newestEntry = {at, size};
}

KeptText CommandLog::append(std::string_view line) {
  const bool holdsNewline = !line.empty() && std::memchr(line.data(), '\n', line.size()) != nullptr;
  // Room for a run before the copy, so that a line for which memory runs out
  // takes nothing.
  makeRoomForRun();
  char* at = logBlocks().allocate(line.size() + 1);
  if (!line.empty()) {
    std::memcpy(at, line.data(), line.size());
  }
  at[line.size()] = '\n';
  record(at, line.size(), holdsNewline);
  return KeptText(newestEntry);
}

KeptText CommandLog::appendLasting(std::string_view line) {
  assert(line.data()[line.size()] == '\n' && "a lasting line is followed by its end of line");
  assert(std::memchr(line.data(), '\n', line.size()) == nullptr && "a lasting line is one line");
  record(line.data(), line.size(), false);
  return KeptText(newestEntry);
}

KeptText CommandLog::keptPart(std::string_view part) const {
  if (part.empty()) {
    return {};
  }
  if (std::optional<KeptText> kept = KeptText(newestEntry).part(part)) {
    return *kept;
  }
  assert(false && "keptPart is given a part of the newest log entry");
  return keepText(part);
}
