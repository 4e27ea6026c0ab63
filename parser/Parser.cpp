#include "parser/Parser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "parser/Exit.h"
#include "parser/ParserMessages.h"
#include "parser/StatementHints.h"
#include "storage/DatabaseFile.h"
#include "storage/Hints.h"
#include "storage/Interrupt.h"
#include "storage/Keywords.h"
#include "storage/OutputBuffer.h"
#include "storage/RunState.h"
#include "storage/TerminalSide.h"

namespace {

using Handler = TokenList (*)(TokenList, DBEngine&);

struct Command {
  std::string_view keyword;
  Handler handler;
  // Whether the statement may still be withdrawn once begun (it may end the
  // run): its output is held until it is known to run.
  bool mayBeWithdrawn;
};

// Tried in this order; the first keyword equal to the first token wins.
constexpr std::array<Command, kStatementKeywords.size()> kCommands{{
    {kInsertKeyword, insertCMD, true},
    {kCreateKeyword, createCMD, false},
    {kDeleteKeyword, deleteCMD, false},
    {kUpdateKeyword, updateCMD, false},
    {kShowKeyword, showCMD, true},
    {kExitKeyword, exitCMD, true},
    // A line OPEN replays is held on its own.
    {kOpenKeyword, openCMD, false},
    {kSaveKeyword, saveCMD, false},
    {kCloseKeyword, closeCMD, false},
}};
// Completion offers kStatementKeywords: every one has its handler here, in
// that order.
static_assert([] {
  for (size_t i = 0; i < kCommands.size(); ++i) {
    if (kCommands[i].keyword != kStatementKeywords[i]) {
      return false;
    }
  }
  return true;
}());

constexpr size_t kLongestKeyword = 6;
static_assert(std::all_of(kCommands.begin(), kCommands.end(),
                          [](const Command& c) { return c.keyword.size() <= kLongestKeyword; }));

// kEchoLine, the keyword of a command and an end of line: this line comes
// with every statement of a script, so each command's is made once, here.
struct EchoLine {
  std::array<char, std::string_view(kEchoLine).size() + kLongestKeyword + 1> text{};
  size_t size = 0;

  std::string_view view() const { return std::string_view(text.data(), size); }
};

constexpr EchoLine makeEchoLine(std::string_view keyword) {
  EchoLine line;
  for (char c : std::string_view(kEchoLine)) {
    line.text[line.size++] = c;
  }
  for (char c : keyword) {
    line.text[line.size++] = c;
  }
  line.text[line.size++] = '\n';
  return line;
}

// kEchoLines[i] is the echo line of kCommands[i].
constexpr std::array<EchoLine, kCommands.size()> kEchoLines = [] {
  std::array<EchoLine, kCommands.size()> lines;
  for (size_t i = 0; i < kCommands.size(); ++i) {
    lines[i] = makeEchoLine(kCommands[i].keyword);
  }
  return lines;
}();

// INSERT's place in kCommands: a row run straight from its line writes its
// echo line.
constexpr size_t kInsertCommand = 0;
static_assert(kCommands[kInsertCommand].keyword == kInsertKeyword);

// Logs line and returns, when it is a row that goes in (readRowLine), the
// tables it goes in, its values in the run's scratch list: the one statement
// a load repeats millions of times, read without a token list. A row line in
// the usual form from memory that does not last is logged as its row
// (storage/CommandLog.h); logged receives the entry of a line logged as text.
// Throws std::bad_alloc when there is no memory to log the line.
DBEngine::NamedTables logLine(std::string_view line, DBEngine& engine, KeptText& logged) {
  RunState::RowRead& row = engine.runState().row;
  row.kept.clear();
  if (std::optional<KeptText> lasting = engine.storeLastingCommand(line)) {
    // Logged where it lies; its values are parts of it.
    logged = *lasting;
    return readRowLine(logged, row.kept, engine);
  }
  const DBEngine::NamedTables tables = readRowLine(line, row, engine);
  if (tables.first() != nullptr && row.usual) {
    engine.storeRowCommand(tables.first()->nameText(), row.quoting, row.values, row.kept);
    return tables;
  }
  logged = engine.storeCommands(line);
  if (tables.first() != nullptr) {
    row.kept.reserve(row.values.size());
    // The same values in the logged copy.
    for (std::string_view value : row.values) {
      row.kept.push_back(
          *logged.part({logged.view().data() + (value.data() - line.data()), value.size()}));
    }
  }
  return tables;
}

// Inserts a row that logLine found to go in, its echo line written, as
// par_line would. Inline: the rows run ahead come through here.
[[gnu::always_inline]] inline void insertRowRead(DBEngine::NamedTables tables, DBEngine& engine) {
  const std::vector<KeptText>& values = engine.runState().row.kept;
  if (!interruptRequested()) {
    engine.insertKeptValues(tables, values);
    if (hintsOn()) {
      hintValuesNotHeld(*tables.first(), values, engine);
    }
  }
}

// Runs a row that logLine found to go in as par_line would.
void runAsRow(DBEngine::NamedTables tables, DBEngine& engine) {
  writeText(std::cout, kEchoLines[kInsertCommand].view());
  insertRowRead(tables, engine);
}

// What a statement that runs out of memory says.
void reportOutOfMemory() {
  std::cout << kOutOfMemory;
  giveHintOfPlace();
}

// The hints of a line whose statement is over, written after its output. A
// typed line that did nothing is in the log all the same, and a SAVE writes
// it unless it is one the file leaves out.
void writeLineHints(std::string_view line, size_t hintsBefore, DBEngine& engine) {
  if (std::exchange(statementRejected, false) && engine.runState().replays.empty() &&
      !isLeftOutOfDatabaseFile(line)) {
    giveHint([] {
      return std::string(
          "the line is logged all the same: SAVE will write it, and OPEN will "
          "run it again");
    });
  }
  writeDueHints(hintsBefore);
}

}  // namespace

LineOutcome parse(std::string_view line, DBEngine& engine) {
  const CommandLog::Mark logBefore = engine.commandLog().mark();
  KeptText logged;
  DBEngine::NamedTables row;
  try {
    row = logLine(line, engine, logged);
  } catch (const std::bad_alloc&) {
    return LineOutcome::kNotLogged;  // the log must hold every line that ran
  }
  RunState& run = engine.runState();
  const size_t hintsBefore = hintsOn() ? dueHints().size() : 0;
  // A line that OPEN replays runs inside this one's statement, which has
  // this line back when the replay is over.
  const KeptText outerLine = std::exchange(run.line, logged);
  const bool unendedBefore = run.lastLineUnended;
  const size_t outerChanges = std::exchange(run.changesBeforeLine, engine.changeCount());
  // At a terminal the line may yet be withdrawn: until it is known to run,
  // nothing of its output shows.
  const bool held = terminalSide() != nullptr;
  if (held) {
    holdOutput();
  }
  LineOutcome outcome = LineOutcome::kRan;
  // The list of the line before serves this one; a line that OPEN replays
  // while this one runs finds it lent out and makes its own.
  try {
    if (row.first() != nullptr) {
      runAsRow(row, engine);
    } else {
      TokenList spare(run.tokens.takeFilled());
      run.tokens.giveBack(
          par_line(tokenize(logged.view(), std::move(spare)), engine).takeStorage());
    }
  } catch (const std::bad_alloc&) {
    // A statement that asks for more memory than there is (a huge cross
    // product, say) fails alone; tables it was building are dropped.
    reportOutOfMemory();
  } catch (const LineWithdrawn& withdrawn) {
    // It changed nothing (parser/Exit.h): only its log entry and its output
    // are to take back.
    dropHeldOutput();
    engine.withdrawCommandsTo(logBefore);
    dueHints().resize(std::min(hintsBefore, dueHints().size()));
    statementRejected = false;
    run.lastLineUnended = unendedBefore;
    outcome = withdrawn.why == LineWithdrawn::Why::kMistake ? LineOutcome::kWithdrawn
                                                            : LineOutcome::kWithdrawnAsIs;
  }
  if (held) {
    releaseOutput();
  }
  if (hintsOn() && outcome == LineOutcome::kRan) {
    writeLineHints(line, hintsBefore, engine);
  }
  run.line = outerLine;
  run.changesBeforeLine = outerChanges;
  return outcome;
}

namespace {

// The prompt and the echo line of a row, written as one text where they fit
// in one.
class RowOutput {
 public:
  explicit RowOutput(std::string_view shown) : prompt(shown) {
    const std::string_view echo = kEchoLines[kInsertCommand].view();
    if (shown.size() + echo.size() <= both.size()) {
      std::copy(shown.begin(), shown.end(), both.begin());
      std::copy(echo.begin(), echo.end(), both.begin() + static_cast<std::ptrdiff_t>(shown.size()));
      size = shown.size() + echo.size();
    }
  }

  void write() const {
    if (size == 0) [[unlikely]] {
      writeText(std::cout, prompt);
      writeText(std::cout, kEchoLines[kInsertCommand].view());
      return;
    }
    writeFront(std::cout, both, size);
  }

 private:
  std::string_view prompt;
  std::array<char, 128> both{};
  size_t size = 0;
};

// The end of a row run ahead, once it is logged: its echo, then its row;
// returns the bytes it took, its '\n' included.
[[gnu::always_inline]] inline size_t echoAndInsert(const RowAhead& ahead, const RowOutput& output,
                                                   DBEngine& engine) {
  output.write();
  try {
    insertRowRead(ahead.tables, engine);
  } catch (const std::bad_alloc&) {
    reportOutOfMemory();
  }
  return ahead.lineBytes + 1;
}

// runRowLinesAhead for the one line at the front of lasting.
[[gnu::always_inline]] inline size_t runRowLineAhead(std::string_view lasting,
                                                     const RowOutput& output, DBEngine& engine) {
  // A signal noted is left to parse.
  if (interruptRequested()) {
    return 0;
  }
  RunState::RowRead& row = engine.runState().row;
  const RowAhead ahead = readRowAhead(lasting, row.values, engine);
  if (ahead.tables.first() == nullptr || row.kept.capacity() < row.values.size()) {
    return 0;  // parse makes the room for the kept values
  }
  const std::optional<KeptText> logged =
      engine.storeContinuingCommand(lasting.substr(0, ahead.lineBytes));
  if (!logged) {
    return 0;
  }
  row.kept.clear();
  for (std::string_view value : row.values) {
    row.kept.push_back(*logged->part(value));
  }
  return echoAndInsert(ahead, output, engine);
}

// runBufferedRowLinesAhead for the one line at the front of buffered.
[[gnu::always_inline]] inline size_t runBufferedRowLineAhead(std::string_view buffered,
                                                             const RowOutput& output,
                                                             DBEngine& engine) {
  if (interruptRequested()) {
    return 0;
  }
  // Where memory runs out, nothing is logged and parse reads the line again.
  try {
    const RowAhead ahead = readBufferedRowAhead(buffered, engine);
    if (ahead.tables.first() == nullptr) {
      return 0;
    }
    engine.storeRowCommand(ahead.tables);
    return echoAndInsert(ahead, output, engine);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// Runs the lines at the front of bytes while runOne runs them. A line that
// does not run ahead is read twice, here and by parse: where one after
// another does not (a load whose lines end in CR LF, say), ever fewer are
// tried, down to one in 64, so that such a load costs little more.
template <typename RunOne>
[[gnu::always_inline]] inline size_t runLinesAhead(std::string_view bytes, std::string_view shown,
                                                   DBEngine& engine, RunOne runOne) {
  constexpr unsigned kMostMisses = 6;
  if (bytes.empty()) {
    return 0;
  }
  RunState::AheadTries& tries = engine.runState().aheadTries;
  if (tries.toPass > 0) {
    --tries.toPass;
    return 0;
  }
  // What parse does besides, for hints and for a line that may be withdrawn,
  // is done at a terminal alone.
  if (hintsOn()) {
    return 0;
  }
  const RowOutput output(shown);
  size_t ran = 0;
  while (const size_t taken = runOne(bytes.substr(ran), output, engine)) {
    ran += taken;
  }
  tries.misses = ran == 0 ? std::min(tries.misses + 1, kMostMisses) : 0;
  tries.toPass = (size_t{1} << tries.misses) - 1;
  return ran;
}

}  // namespace

size_t runBufferedRowLinesAhead(std::string_view buffered, std::string_view shown,
                                DBEngine& engine) {
  return runLinesAhead(buffered, shown, engine, runBufferedRowLineAhead);
}

size_t runRowLinesAhead(std::string_view lasting, std::string_view shown, DBEngine& engine) {
  return runLinesAhead(lasting, shown, engine, runRowLineAhead);
}

TokenList par_line(TokenList tokens, DBEngine& engine) {
  if (tokens.empty()) {
    return tokens;  // a blank line: logged, otherwise passed over
  }
  RunState& run = engine.runState();
  const bool lastUnended = std::exchange(run.lastLineUnended, false);
  if (tokens.back() != ";") {
    std::cout << kMissingSemicolon;
    if (hintsOn()) {
      giveHint([&tokens] { return missingSemicolonHint(tokens); });
      markStatementRejected();
      // A line of several words that lacks its ";" may go on in the next.
      run.lastLineUnended = run.replays.empty() && tokens.size() > 1 &&
                            std::find(tokens.begin(), tokens.end(), ";") == tokens.end() &&
                            !tokens.back().ends_with(';');
    }
    return tokens;
  }
  for (size_t i = 0; i < kCommands.size(); ++i) {
    if (tokens.front() == kCommands[i].keyword) {
      writeText(std::cout, kEchoLines[i].view());
      if (!kCommands[i].mayBeWithdrawn) {
        releaseOutput();
      }
      tokens.dropFront(1);
      return kCommands[i].handler(std::move(tokens), engine);
    }
  }
  if (tokens.size() >= 2 && tokens[1] == "<-") {
    std::cout << kPassingQuery;
    return query(std::move(tokens), engine);
  }
  std::cout << kNotACommand;
  giveHint([&] { return notACommandHint(tokens.front(), lastUnended); });
  endRunOnMistake(engine);
}

void displayTokenList(const TokenList& tokens) {
  std::cout << "TokenList: \n";
  for (std::string_view token : tokens) {
    std::cout << token << '\n';
  }
}

TokenList exitCMD(TokenList, DBEngine& engine) {
  if (!mayEndSession(engine)) {
    throw LineWithdrawn{LineWithdrawn::Why::kNotEnded};
  }
  exitProcess(0);
}
