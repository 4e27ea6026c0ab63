#include "storage/CommandLog.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <optional>

#include "storage/RowLine.h"
#include "storage/SameText.h"
#include "storage/TextArena.h"

namespace {

// The blocks that the copied entries of every log lie in. Never destroyed,
// so no entry can go away, not even during exit; apart from the text arena,
// so that no other text comes between two entries and splits their run.
TextArena& logBlocks() {
  static TextArena* const blocks = new TextArena;
  return *blocks;
}

// How many shapes back a new run of rows looks for its own before adding it:
// a script that fills a few tables by turns finds theirs.
constexpr size_t kShapesSearched = 8;

}  // namespace

// The blocks that the values of the rows of every log lie in, apart, so that
// the rows of a load form one run a block. Never destroyed, as logBlocks.
TextArena& CommandLog::rowBlocks() {
  static TextArena* const blocks = new TextArena;
  return *blocks;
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

inline void CommandLog::record(const char* at, size_t size, bool holdsNewline) {
  if (holdsNewline || !continuesNewestRun(at)) {
    runList.push_back(Run(at, 0, holdsNewline));
  }
  runList.back().bytes += size + 1;
  ++count;
  newestEntry = {at, size};
  lastingRunEnd = nullptr;
}

std::optional<KeptText> CommandLog::appendLastingElsewhere(std::string_view line) {
  const char* const fileEnd = mappedFileEndAfter(line);
  if (fileEnd == nullptr || line.data()[line.size()] != '\n') {
    return std::nullopt;
  }
  assert(std::memchr(line.data(), '\n', line.size()) == nullptr && "a mapped line is one line");
  record(line.data(), line.size(), false);
  lastingRunEnd = fileEnd;
  return KeptText(newestEntry);
}

KeptText CommandLog::append(std::string_view line) {
  if (std::optional<KeptText> kept = appendIfLasting(line)) {
    return *kept;
  }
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

uint32_t CommandLog::rowShape(std::string_view name, std::string_view quoted) {
  const size_t searched = std::min(shapes.size(), kShapesSearched);
  for (size_t back = 1; back <= searched; ++back) {
    const RowShape& shape = shapes[shapes.size() - back];
    if (sameText(shape.name, name) && sameText(shape.quoted, quoted)) {
      return static_cast<uint32_t>(shapes.size() - back);
    }
  }
  shapes.push_back({std::string(name), std::string(quoted)});
  return static_cast<uint32_t>(shapes.size() - 1);
}

void CommandLog::appendRowInNewRun(std::string_view name, std::string_view quoted) {
  makeRoomForRun();
  appendRowInNewRun(rowShape(name, quoted));
}

void CommandLog::appendRowInNewRun(uint32_t shape) {
  makeRoomForRun();
  const auto bytes = static_cast<size_t>(rowNext - rowRoom);
  rows->take(rowRoom, bytes);
  runList.push_back(Run(rowRoom, bytes, false, shape));
  ++count;
  newestEntry = {};
  lastingRunEnd = nullptr;
  rowNext = nullptr;
}

void CommandLog::appendRow(std::string_view name, std::string_view quoted,
                           std::span<const std::string_view> values, std::vector<KeptText>& kept) {
  size_t bytes = 0;
  for (std::string_view value : values) {
    bytes += value.size() + 1;
  }
  kept.reserve(values.size());
  beginRow(bytes - 1);
  kept.clear();
  for (std::string_view value : values) {
    kept.push_back(keepRowValue(value));
  }
  appendRow(name, quoted);
}

size_t CommandLog::newestEntryBytes() const {
  if (runList.empty()) {
    return 0;
  }
  const Run& run = runList.back();
  if (!run.holdsRows()) {
    return newestEntry.size() + 1;
  }
  // The last row's values, each followed by '\n', end the run: it begins
  // after the '\n' before them.
  const std::string_view text = run.text();
  const size_t values = shapes[run.shape].quoted.size();
  size_t at = text.size();
  for (size_t seen = 0; at > 0; --at) {
    if (text[at - 1] == '\n' && ++seen > values) {
      break;
    }
  }
  return text.size() - at;
}

size_t CommandLog::appendRowLineAt(const Run& run, size_t at, std::string& out) const {
  const RowShape& shape = shapes[run.shape];
  return row_line::appendFrom(out, shape.name, shape.quoted, run.text(), at);
}

void CommandLog::withdrawTo(const Mark& mark) {
  runList.erase(runList.begin() + static_cast<std::ptrdiff_t>(mark.runs), runList.end());
  if (!runList.empty()) {
    runList.back().bytes = mark.newestRunBytes;
  }
  count = mark.count;
  newestEntry = mark.newestEntry;
  lastingRunEnd = nullptr;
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
