#pragma once

#include <algorithm>
#include <cassert>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/KeptText.h"
#include "storage/WholeFile.h"

// A list's storage, lent to one user at a time, so that a run of lines reuses
// one allocation instead of making one per line. A user that comes while it
// is lent out (a line replayed from inside a statement) is lent an empty list
// of its own: no two users ever hold the same list.
template <typename T>
class ScratchList {
 public:
  // The kept list, emptied but with its capacity; until it is given back,
  // further takes get a list without storage.
  std::vector<T> take() {
    std::vector<T> list = takeFilled();
    list.clear();
    return list;
  }
  // take, the list's elements left as they were given back, for a user that
  // overwrites them instead of growing the list from empty.
  std::vector<T> takeFilled() { return std::exchange(kept, {}); }
  // The kept list itself, emptied, for a user that makes no take or
  // giveBack on this scratch list while it holds the list: nothing moves.
  std::vector<T>& lend() {
    kept.clear();
    return kept;
  }
  // Keeps the storage of list for the next take, unless the list kept holds
  // more.
  void giveBack(std::vector<T> list) {
    if (list.capacity() >= kept.capacity()) {
      kept = std::move(list);
    }
  }

 private:
  std::vector<T> kept;
};

// A file whose replay is under way.
struct ReplayedFile {
  FileIdentity identity;
  std::string name;  // as opened, with its ".txt"
  size_t line = 0;   // the line being replayed, from 1; 0 before the first
  // For the hints after the replay (at a terminal only): the names of the
  // tables it made whose name was taken, each once, and how many values it
  // stored that their column's type or length does not hold.
  std::vector<std::string> takenNames{};
  size_t valuesNotHeld = 0;
};

// The files whose replay is under way, outermost first. A replay is entered
// for the length of a scope, so the stack cannot be left unbalanced by any
// way out of it.
class ReplayStack {
 public:
  // The innermost replay while it lives; not copied or moved.
  class Scope {
   public:
    ~Scope() { stack.files.pop_back(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    friend class ReplayStack;
    explicit Scope(ReplayStack& owner) : stack(owner) {}
    ReplayStack& stack;
  };

  // Makes file the innermost replay until the returned scope ends.
  [[nodiscard]] Scope enter(ReplayedFile file) {
    files.push_back(std::move(file));
    return Scope(*this);
  }
  bool empty() const { return files.empty(); }
  const std::vector<ReplayedFile>& entries() const { return files; }
  // The innermost replay. REQUIRES !empty().
  ReplayedFile& innermost() {
    assert(!files.empty());
    return files.back();
  }
  // How many replays are nested.
  size_t depth() const { return files.size(); }
  // Whether file is one of the replays under way.
  bool contains(const FileIdentity& file) const {
    return std::any_of(files.begin(), files.end(),
                       [&file](const ReplayedFile& entry) { return entry.identity == file; });
  }

 private:
  std::vector<ReplayedFile> files;
};

// What the statements of one run keep beyond a single call: scratch lists a
// line's statement borrows, and the replays under way, so that no statement
// keeps state of its own where a nested replay could meet it.
struct RunState {
  // The logged line whose statement runs (a replayed line while OPEN replays
  // it): the text its tokens view.
  KeptText line;
  // A line's tokens (views of the logged line).
  ScratchList<std::string_view> tokens;
  // The values of one row being inserted.
  ScratchList<KeptText> values;
  // A row line read straight from its text. Used by one line at a time: a
  // row runs no statement.
  struct RowRead {
    // Its values as views of the bytes it lies in, before it is logged.
    std::vector<std::string_view> values;
    // Whether each value stands in double quotes (storage/RowLine.h); not
    // noted for a row read ahead.
    std::string quoting;
    // Whether the line is in the usual form (storage/RowLine.h).
    bool usual = false;
    // The values as the log keeps them, or, for a line that may not last,
    // copied into the log before it is known whether they are logged there
    // (CommandLog::keepRowValue).
    std::vector<KeptText> kept;
  };
  RowRead row;
  // The last row line read straight from its text: its text up to its first
  // value, and the table name in it, so that the rows of a load that open
  // alike are read from their first value on. Copies: the line may not last.
  struct RowOpening {
    std::string text;
    std::string table;
    // Whether text is the opening of the usual form (storage/RowLine.h).
    bool usual = false;
  };
  RowOpening rowOpening;
  // Where the rows run ahead of the reading (parser/Parser.h,
  // runRowLinesAhead) meet lines that go the other way one after another:
  // how many in a row, and how many more tries are passed over.
  struct AheadTries {
    unsigned misses = 0;
    size_t toPass = 0;
  };
  AheadTries aheadTries;
  ReplayStack replays;
  // The files an OPEN of this run read or a SAVE wrote: SAVE replaces them
  // without asking first.
  std::vector<FileIdentity> filesKnown;
  // Whether the last typed line lacked its final ";" (hints only): a line
  // after it may be the rest of its statement.
  bool lastLineUnended = false;
  // The engine's change count (DBEngine::changeCount) when the running line
  // began.
  size_t changesBeforeLine = 0;
  // A replayed line was withdrawn: every replay under way stops after it.
  bool replaysStopped = false;
  // The statements typed since the last SAVE (or since the start) that a
  // SAVE now would write: what ending the session would lose.
  size_t unsavedStatements = 0;
  bool savedOnce = false;
};
