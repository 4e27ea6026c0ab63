// SHOW, SAVE, OPEN and CLOSE.
#include <algorithm>
#include <cerrno>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parser/Evaluate.h"
#include "parser/HandlerSupport.h"
#include "parser/Parser.h"
#include "parser/ParserMessages.h"
#include "parser/StatementHints.h"
#include "parser/TokenCursor.h"
#include "storage/DatabaseFile.h"
#include "storage/Hints.h"
#include "storage/Interrupt.h"
#include "storage/IoStatus.h"
#include "storage/LineReader.h"
#include "storage/MappedFile.h"
#include "storage/OutputBuffer.h"
#include "storage/RunState.h"
#include "storage/TerminalSide.h"
#include "storage/WholeFile.h"

namespace {

constexpr size_t kMaxOpenDepth = 64;

TokenList withoutFirst(TokenList tokens) {
  tokens.dropFront(1);
  return tokens;
}

// Writes the one line that says why SAVE or OPEN (by its opening words)
// failed on path, the reason streamed in its pieces.
template <typename... Pieces>
void writeFailure(const char* opening, std::string_view path, const Pieces&... reason) {
  ((std::cout << opening << path << ": ") << ... << reason) << ".\n";
}

// writeFailure, and the hint of where the statement came from.
template <typename... Pieces>
void reportFailure(const char* opening, std::string_view path, const Pieces&... reason) {
  writeFailure(opening, path, reason...);
  giveHintOfPlace();
}

// Says that the replay of the file at path stopped before one of its lines,
// after `replayed` lines that ran completely, with `left` lines from that
// one on.
void reportStoppedReplay(std::string_view path, size_t replayed, size_t left) {
  // The line names the file and how far it came: a hint of the place would
  // say it again.
  writeFailure(kOpenFailed, path, kReplayStopped, replayed, " of ", replayed + left, " lines");
}

// Runs the rows at the front of what lines has read and not handed out, as
// the shell's loop runs them from standard input (runRowLinesAhead,
// runBufferedRowLinesAhead), with no prompt.
// RETURNS the lines run.
size_t runRowsAhead(LineReader& lines, DBEngine& engine) {
  // Each row run is one entry of the log: the lines need no count of their
  // own.
  const size_t loggedBefore = engine.commandLog().size();
  const std::string_view lasting = lines.lastingUnread();
  const std::string_view ahead = lasting.empty() ? lines.bufferedUnread() : lasting;
  const size_t ran = lasting.empty() ? runBufferedRowLinesAhead(ahead, {}, engine)
                                     : runRowLinesAhead(ahead, {}, engine);
  if (lasting.empty()) {
    lines.skipBuffered(ran);
  } else {
    lines.skipLasting(ran);
  }
  return engine.commandLog().size() - loggedBefore;
}

// Calls parse for each line that lines reads: a last line without an end of
// line counts, a final end of line starts no new line. A line that cannot be
// taken in for want of memory stops the replay, since what follows it may
// build on it, and so does a line the user withdrew, which stops every
// replay under way. A stop asked for during a line ends the replay after it,
// and that line counts as not replayed completely. A read error ends the
// replay where it struck, the lines before it still in effect.
void replayLines(std::string_view path, LineReader& lines, DBEngine& engine) {
  RunState& run = engine.runState();
  size_t replayed = 0;
  std::string_view line;
  LineReader::Result got;
  for (;;) {
    if (const size_t ran = runRowsAhead(lines, engine)) {
      replayed += ran;
      // As below: the row the stop came during or after is not counted.
      if (interruptRequested()) {
        reportStoppedReplay(path, replayed - 1, 1 + lines.countLinesLeft());
        return;
      }
      continue;
    }
    got = lines.readLine(line);
    if (got != LineReader::Result::kLine && got != LineReader::Result::kLost) {
      break;
    }
    run.replays.innermost().line = replayed + 1;
    const LineOutcome outcome =
        got == LineReader::Result::kLost ? LineOutcome::kNotLogged : parse(line, engine);
    if (outcome == LineOutcome::kWithdrawn || outcome == LineOutcome::kWithdrawnAsIs) {
      run.replaysStopped = true;
    }
    if (outcome != LineOutcome::kRan || interruptRequested() || run.replaysStopped) {
      reportStoppedReplay(path, replayed, 1 + lines.countLinesLeft());
      return;
    }
    ++replayed;
  }
  // Said aloud: a replay cut short in silence looks complete, and a SAVE
  // after it would replace the file with only the lines read.
  if (got == LineReader::Result::kFailed) {
    reportFailure(kOpenFailed, path,
                  IoStatus::systemFailure(IoStatus::Step::kRead, lines.readError()).reason());
  }
}

bool isKnown(const FileIdentity& file, DBEngine& engine) {
  const std::vector<FileIdentity>& known = engine.runState().filesKnown;
  return std::find(known.begin(), known.end(), file) != known.end();
}

// Notes that this run has read or written file, when the shell asks before
// replacing a file it has not.
void rememberFile(FileIdentity file, DBEngine& engine) {
  if (terminalSide() != nullptr && !isKnown(file, engine)) {
    engine.runState().filesKnown.push_back(std::move(file));
  }
}

// Says that a statement that reads `allowed` words after its keyword has
// more before its ";" (which it ignores).
void reportExtraWords(const TokenList& tokens, size_t allowed) {
  std::cout << kSyntaxError;
  giveHint([&] {
    return "expected the end of the statement as word " + std::to_string(allowed + 2) + ", found " +
           std::string(tokens[allowed]);
  });
}

// Whether SAVE may replace the file at path: always, unless the shell asks
// first and the file holds lines no OPEN or SAVE of this run has seen, where
// the user decides.
bool mayReplace(const std::string& path, DBEngine& engine) {
  const TerminalSide* side = terminalSide();
  if (side == nullptr) {
    return true;
  }
  const WholeFile file = readWholeFile(path);
  const std::string_view text = file.text();
  if (!file.status.ok() || text.empty() || isKnown(file.identity, engine)) {
    return true;
  }
  const size_t lines =
      static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + (text.back() != '\n');
  writeDueHints();  // the hints of the output so far, above the question
  return side->ask(path + " holds " + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
                   kReplaceQuestion) == Answer::kYes;
}

// The name SAVE or OPEN was given, when it is one a user would not mean: one
// that ends in ".txt" already, or none.
// `done` says what the statement did with the file, `does` what it does.
void hintFileName(std::string_view name, const char* statement, const char* done,
                  const char* does) {
  if (name == ";") {
    giveHint([&] {
      return std::string(statement) + " ; names no file, so it " + done +
             " ;.txt: the name stands before \";\", as in " + statement + " pets ;";
    });
  } else if (name.size() > kDatabaseFileEnd.size() && name.ends_with(kDatabaseFileEnd)) {
    giveHint([&] {
      const std::string_view stem = name.substr(0, name.size() - kDatabaseFileEnd.size());
      return std::string(statement) + " adds .txt to the name, so it " + done + " " +
             std::string(name) + ".txt; " + statement + " " + std::string(stem) + " ; " + does +
             " " + std::string(name);
    });
  }
}

// After OPEN found no file: the database files there are.
void hintMissingFile() {
  giveHint([&] {
    std::vector<std::string> files = databaseFileNames(".");
    std::sort(files.begin(), files.end());
    if (files.empty()) {
      return std::string("there is no database file (a name ending in .txt) in this directory");
    }
    return "the database files here are " + listOfNames(files) +
           " (OPEN takes the name without .txt)";
  });
}

}  // namespace

TokenList showCMD(TokenList tokens, DBEngine& engine) {
  if (const Relation* table = engine.findTable(std::string(tokens.front()))) {
    releaseOutput();  // it runs: a long table shows as it is written
    table->display();
    if (tokens.size() > 2) {
      giveHint([&] {
        const std::string name(tokens.front());
        TokenCursor cursor(tokens);
        return "SHOW " + name + " shows the table " + name +
               " alone and reads no further; to see an expression, store it first, as in x <- " +
               restBeforeEnd(cursor) + " ; and SHOW x ;";
      });
    }
    return withoutFirst(std::move(tokens));
  }
  TokenCursor cursor(tokens);
  Relation shown = evaluate(cursor, engine);
  releaseOutput();
  shown.display();
  return tokens;
}

TokenList saveCMD(TokenList tokens, DBEngine& engine) {
  if (tokens.size() > 2) {
    reportExtraWords(tokens, 1);
  }
  // Replacing a file under its own replay would cut it down to the lines
  // replayed so far.
  const ReplayStack& replays = engine.runState().replays;
  const std::string path = databaseFilePath(tokens.front());
  const std::optional<FileIdentity> target = replays.empty() ? std::nullopt : identifyFile(path);
  if (target && replays.contains(*target)) {
    reportFailure(kSaveFailed, path, kSaveReplaying);
  } else if (!mayReplace(path, engine)) {
    std::cout << path << kSaveKept;
  } else if (IoStatus saved = engine.save(std::string(tokens.front())); !saved.ok()) {
    // Said aloud: after a silent failure the user would end the run believing
    // the tables safe in the file.
    reportFailure(kSaveFailed, path, saved.reason());
  } else {
    hintFileName(tokens.front(), "SAVE", "wrote", "writes");
    // Whatever was typed so far is in the file now.
    engine.runState().unsavedStatements = 0;
    engine.runState().savedOnce = true;
    if (std::optional<FileIdentity> written = identifyFile(path)) {
      rememberFile(std::move(*written), engine);
    }
  }
  return withoutFirst(std::move(tokens));
}

TokenList openCMD(TokenList tokens, DBEngine& engine) {
  if (tokens.size() > 2) {
    reportExtraWords(tokens, 1);
  }
  const std::string path = databaseFilePath(tokens.front());
  OpenFile file = openToRead(path);
  // Said aloud: replaying nothing in silence looks like an empty database, and
  // a SAVE after it would replace the file that could not be read.
  if (!file.status.ok()) {
    reportFailure(kOpenFailed, path, file.status.reason());
    hintFileName(tokens.front(), "OPEN", "looked for", "reads");
    if (file.status.systemError() == ENOENT) {
      hintMissingFile();
    }
    return tokens;
  }
  ReplayStack& replays = engine.runState().replays;
  // A file opened again from its own replay would replay without end.
  if (replays.contains(file.identity)) {
    reportFailure(kOpenFailed, path, kOpenCycle);
    return tokens;
  }
  if (replays.depth() >= kMaxOpenDepth) {
    reportFailure(kOpenFailed, path, kOpenTooDeep);
    return tokens;
  }
  rememberFile(file.identity, engine);
  hintFileName(tokens.front(), "OPEN", "read", "reads");
  const ReplayStack::Scope replay = replays.enter(ReplayedFile{std::move(file.identity), path});
  // Read as standard input is: the mapped bytes in place, the rest through
  // one buffer, each line kept by the log as it decides; a stop asked for is
  // the replay's to act on. On the heap: the reader holds its fallback
  // buffer, and replays nest.
  const auto lines = std::make_unique<LineReader>(file.fd, std::cout, file.mapping,
                                                  LineReader::AtSignal::kReadsOn);
  replayLines(path, *lines, engine);
  if (replays.depth() == 1) {
    engine.runState().replaysStopped = false;  // every replay has stopped now
  }
  if (hintsOn()) {
    hintsAfterReplay(replays.innermost());
  }
  return tokens;
}

TokenList closeCMD(TokenList tokens, DBEngine& engine) {
  if (tokens.size() > 3) {
    reportExtraWords(tokens, 2);
  }
  if (hintsOn() && engine.findTable(tokens.front()) == nullptr) {
    giveHint([&] {
      return "CLOSE removed nothing: " + noTableHint(tokens.front(), engine.tableNames());
    });
  }
  engine.deleteRelation(std::string(tokens.front()));
  return withoutFirst(std::move(tokens));
}
