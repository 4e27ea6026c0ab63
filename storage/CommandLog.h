#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "storage/KeptText.h"

// Every input line of a run, in arrival order. Each entry lies in memory
// followed by '\n', and entries that lie one after another form a run: the
// log remembers its runs, not its entries, so an entry costs its text and one
// byte. An entry never moves and is never freed while the process runs, so
// the tokens and values that are views of it stay valid for good.
class CommandLog {
 public:
  // Entries that follow one another in memory, each followed by '\n'.
  class Run {
   public:
    // The entries, each with its '\n'.
    std::string_view text() const { return {start, bytes}; }
    // The length of the entry that begins at offset at of text(), without its
    // '\n'. The offset must be where an entry begins.
    size_t entryLengthAt(size_t at) const;

   private:
    friend class CommandLog;
    Run(const char* first, size_t size, bool single)
        : start(first), bytes(size), oneEntry(single) {}

    const char* start;
    size_t bytes;
    // A run of one entry that holds '\n' itself, so '\n' does not end it.
    bool oneEntry;
  };

  // Appends a copy of line, which may hold any bytes, as the newest entry and
  // returns the entry. When memory runs out it throws std::bad_alloc and the
  // log stays as it was.
  KeptText append(std::string_view line);
  // Appends line as the newest entry without copying it, and returns it.
  // line must lie, for the rest of the process, in memory that nobody
  // changes, hold no '\n' and be followed there by '\n'. It continues the
  // newest run when it begins right after it. When memory runs out it throws
  // std::bad_alloc and the log stays as it was.
  KeptText appendLasting(std::string_view line);
  // The part of the newest entry that part views, as kept text: how the
  // tokens of the line being run become values a column may hold. A part
  // that does not lie inside that entry is a caller's mistake; it is kept as
  // a copy, so even then no column refers to text that may go away.
  KeptText keptPart(std::string_view part) const;
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  // The newest entry; empty when the log is.
  std::string_view newest() const { return newestEntry; }
  // The runs in log order: their entries, in order, are the log.
  std::span<const Run> runs() const { return runList; }

 private:
  bool continuesNewestRun(const char* at) const;
  // Records the entry at `at`, of size bytes and followed by '\n'. When it
  // needs a new run and there is no room for it, throws std::bad_alloc and
  // the log stays as it was.
  void record(const char* at, size_t size, bool holdsNewline);
  void makeRoomForRun();

  std::vector<Run> runList;
  size_t count = 0;
  std::string_view newestEntry;
};

// Room of bytes bytes to read input into, so that the lines read there can
// be logged with appendLasting, without a copy. The room is never freed and
// never handed to anything else: its bytes are the caller's alone and part of
// no log until a line among them is appended, and the caller must not change
// a line's bytes or its '\n' once it hands the line on. Throws
// std::bad_alloc when memory runs out.
std::span<char> lendInputRoom(size_t bytes);
// Whether text lies in the room lent last, with a byte after it there.
bool liesInLentRoom(std::string_view text);
