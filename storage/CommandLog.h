#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/KeptText.h"
#include "storage/MappedFile.h"
#include "storage/SameText.h"
#include "storage/TextArena.h"

// Every input line of a run, in arrival order, kept for good: an entry never
// moves and is never freed while the process runs, so the tokens and values
// that view it stay valid (docs/design.md, "Kept text and handles"). An
// entry is kept
// - as text: the line in memory, followed by '\n';
// - as a row: a row line in the usual form (storage/RowLine.h) from memory
//   that does not last, kept as its values, each followed by '\n', its
//   table name and quoting kept once for a run of such rows; it is rebuilt
//   byte for byte when it is written.
// Entries that lie one after another form a run: the log remembers its runs,
// not its entries.
class CommandLog {
 public:
  // Entries that follow one another in memory, all text or all rows of one
  // table and quoting.
  class Run {
   public:
    // The entries, each with its '\n'; for rows, the values, each with its
    // '\n'.
    std::string_view text() const { return {start, bytes}; }
    bool holdsRows() const { return shape != kTextShape; }
    // The length of the text entry that begins at offset at of text(),
    // without its '\n'. The offset must be where an entry begins.
    size_t entryLengthAt(size_t at) const;

   private:
    friend class CommandLog;
    static constexpr uint32_t kTextShape = UINT32_MAX;
    Run(const char* first, size_t size, bool single, uint32_t rowShape = kTextShape)
        : start(first), bytes(size), shape(rowShape), oneEntry(single) {}

    const char* start;
    size_t bytes;
    // Which of the log's row shapes its rows have, or kTextShape.
    uint32_t shape;
    // A run of one entry that holds '\n' itself, so '\n' does not end it.
    bool oneEntry;
  };

  // Appends line, which may hold any bytes, as the newest entry: where it
  // lies for good (in a mapped file, storage/MappedFile.h), without a copy,
  // continuing the newest run when it begins right after it; otherwise as a
  // copy.
  // RETURNS the entry.
  // FAILS with std::bad_alloc when memory runs out; the log stays as it was.
  KeptText append(std::string_view line);
  // append for a line that lies for good.
  // RETURNS the entry; nothing, with nothing logged, for any other line.
  std::optional<KeptText> appendIfLasting(std::string_view line);
  // appendIfLasting for a line that continues the newest run where that run
  // lies in a mapped file: a load's every line after its first. Asks for no
  // memory.
  // RETURNS the entry; nothing, with nothing logged, for any other line.
  std::optional<KeptText> appendToLastingRun(std::string_view line);
  // A row line that may be in the usual form (storage/RowLine.h) has its
  // values copied into the log as they are read, before the form is known:
  // beginRow makes room for the values of a line of lineBytes bytes,
  // keepRowValue copies each value there, and appendRow logs them as the
  // newest entry. A row not appended takes nothing: the next beginRow
  // reuses its room, and what keepRowValue returned for it is not kept.
  // FAILS with std::bad_alloc when memory runs out; the log stays as it was.
  void beginRow(size_t lineBytes);
  // RETURNS the copy of value, kept text once appendRow logs the row.
  // REQUIRES beginRow first; the values of the row, each with one byte for
  // its '\n', take no more than the line's bytes and one.
  KeptText keepRowValue(std::string_view value);
  // Appends the row line for table `name` with quoting `quoted` (one flag a
  // value) and the values kept since beginRow as the newest entry.
  // REQUIRES the line in the usual form; a value a flag, at least one.
  // FAILS with std::bad_alloc when memory runs out; the log stays as it was.
  void appendRow(std::string_view name, std::string_view quoted);
  // The shape (table name and quoting) of rows for appendRowOfShape, added
  // to the log's shapes if new; an index that stays valid for the log's
  // life, as shapes are never dropped.
  // FAILS with std::bad_alloc when memory runs out; the log stays as it was.
  uint32_t rowShape(std::string_view name, std::string_view quoted);
  // appendRow for a row of the shape rowShape gave, so that a load's rows,
  // whose shape the caller knows, are logged without comparing it.
  // REQUIRES as appendRow; FAILS as appendRow.
  void appendRowOfShape(uint32_t shape);
  // beginRow, keepRowValue of each of values, which kept receives, and
  // appendRow: for a row whose values were read before the form was known.
  // REQUIRES values not empty; FAILS as beginRow and appendRow, the log as it
  // was.
  void appendRow(std::string_view name, std::string_view quoted,
                 std::span<const std::string_view> values, std::vector<KeptText>& kept);
  // Appends to out the row line that begins at offset at of a row run's
  // text. RETURNS the offset where the next row begins.
  size_t appendRowLineAt(const Run& run, size_t at, std::string& out) const;
  // RETURNS the part of the newest entry that part views, as kept text: how
  // the tokens of the line being run become values a column may hold.
  // REQUIRES part inside the newest entry (asserted); a build without
  // assertions keeps a copy, so even then no column views text that may go.
  KeptText keptPart(std::string_view part) const;
  // Where the log stands: what withdrawTo goes back to.
  struct Mark {
    size_t runs = 0;
    size_t newestRunBytes = 0;
    size_t count = 0;
    std::string_view newestEntry;
  };
  Mark mark() const {
    return {runList.size(), runList.empty() ? 0 : runList.back().bytes, count, newestEntry};
  }
  // Takes back the entries appended since mark, as if they had never been
  // logged (a line withdrawn before it did anything). Their text stays where
  // it lies, so views of it stay valid. Allocates nothing.
  void withdrawTo(const Mark& mark);
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  // The newest entry when it was kept as text; empty when the log is, or
  // when that entry is a row.
  std::string_view newest() const { return newestEntry; }
  // The bytes of the newest run's text() that the newest entry takes; 0
  // when the log is empty.
  size_t newestEntryBytes() const;
  // The runs in log order: their entries, in order, are the log.
  std::span<const Run> runs() const { return runList; }

 private:
  // The table name and quoting of a run of rows.
  struct RowShape {
    std::string name;
    std::string quoted;
  };

  bool continuesNewestRun(const char* at) const {
    return !runList.empty() && !runList.back().oneEntry && !runList.back().holdsRows() &&
           runList.back().start + runList.back().bytes == at;
  }
  // appendIfLasting for a line that appendToLastingRun does not take.
  std::optional<KeptText> appendLastingElsewhere(std::string_view line);
  // appendRow for a row that does not continue the newest run.
  void appendRowInNewRun(std::string_view name, std::string_view quoted);
  void appendRowInNewRun(uint32_t shape);
  // Logs the row kept since beginRow at the end of the newest run, which
  // holds rows of its shape and ends where the row's values begin.
  void extendNewestRowRun();
  // The blocks the values of the rows of every log lie in.
  static TextArena& rowBlocks();
  // Records the entry at `at`, of size bytes and followed by '\n'. When it
  // needs a new run and there is no room for it, throws std::bad_alloc and
  // the log stays as it was.
  void record(const char* at, size_t size, bool holdsNewline);
  void makeRoomForRun();

  std::vector<Run> runList;
  std::vector<RowShape> shapes;
  TextArena* rows = &rowBlocks();
  // The room beginRow made, and where keepRowValue copies the next value.
  char* rowRoom = nullptr;
  char* rowNext = nullptr;
  [[maybe_unused]] char* rowRoomEnd = nullptr;
  size_t count = 0;
  std::string_view newestEntry;
  // Where the mapped file ends that the newest run's last entry lies in, so
  // that a line that continues the run there is known to last without a
  // look at the mappings; nullptr where that is not known.
  const char* lastingRunEnd = nullptr;
};

// Inline, as the two below: every row line of a piped load comes through
// here.
inline void CommandLog::beginRow(size_t lineBytes) {
  rowRoom = rows->room(lineBytes + 1);
  rowNext = rowRoom;
  rowRoomEnd = rowRoom + lineBytes + 1;
}

inline void CommandLog::appendRow(std::string_view name, std::string_view quoted) {
  assert(!quoted.empty() && rowNext != nullptr && "a row has a value");
  // The usual case: a row like the one before, right after it.
  if (!runList.empty()) {
    Run& newest = runList.back();
    if (newest.holdsRows() && newest.start + newest.bytes == rowRoom &&
        sameText(shapes[newest.shape].quoted, quoted) &&
        sameText(shapes[newest.shape].name, name)) {
      extendNewestRowRun();
      return;
    }
  }
  appendRowInNewRun(name, quoted);
}

inline void CommandLog::appendRowOfShape(uint32_t shape) {
  assert(shape < shapes.size() && rowNext != nullptr && rowNext != rowRoom && "a row has a value");
  if (!runList.empty() && runList.back().shape == shape &&
      runList.back().start + runList.back().bytes == rowRoom) {
    extendNewestRowRun();
    return;
  }
  appendRowInNewRun(shape);
}

inline void CommandLog::extendNewestRowRun() {
  const auto bytes = static_cast<size_t>(rowNext - rowRoom);
  rows->take(rowRoom, bytes);
  runList.back().bytes += bytes;
  ++count;
  newestEntry = {};
  lastingRunEnd = nullptr;
  rowNext = nullptr;
}

inline KeptText CommandLog::keepRowValue(std::string_view value) {
  assert(rowNext != nullptr && static_cast<size_t>(rowRoomEnd - rowNext) > value.size());
  char* const at = rowNext;
  copyShort(at, value.data(), value.size());
  at[value.size()] = '\n';
  rowNext = at + value.size() + 1;
  return KeptText({at, value.size()});
}

// Inline: a script's every line comes through here.
inline std::optional<KeptText> CommandLog::appendToLastingRun(std::string_view line) {
  // Compared as addresses: line may lie anywhere.
  const auto after = reinterpret_cast<uintptr_t>(line.data() + line.size());
  if (!continuesNewestRun(line.data()) || after >= reinterpret_cast<uintptr_t>(lastingRunEnd) ||
      line.data()[line.size()] != '\n') {
    return std::nullopt;
  }
  assert(std::memchr(line.data(), '\n', line.size()) == nullptr && "a mapped line is one line");
  runList.back().bytes += line.size() + 1;
  ++count;
  newestEntry = line;
  return KeptText(line);
}

inline std::optional<KeptText> CommandLog::appendIfLasting(std::string_view line) {
  if (std::optional<KeptText> kept = appendToLastingRun(line)) {
    return kept;
  }
  return appendLastingElsewhere(line);
}
