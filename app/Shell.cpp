// The shell: the sample database, then the interactive loop.
#include "app/Shell.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Completion.h"
#include "app/HeldLines.h"
#include "app/LineSource.h"
#include "app/PlainLines.h"
#include "app/Signals.h"
#include "app/TerminalLines.h"
#include "app/TerminalModes.h"
#include "parser/Exit.h"
#include "parser/Parser.h"
#include "parser/ParserMessages.h"
#include "storage/DBEngine.h"
#include "storage/DatabaseFile.h"
#include "storage/OutputBuffer.h"

namespace {

constexpr const char* kPrompt = "Enter DBMS Commands: ";
constexpr const char* kStartupOutOfMemory = "Failure: not enough memory to start the shell.\n";

Attribute sampleColumn(const char* name, bool isKey, std::vector<std::string> values) {
  Attribute column(name, "VARCHAR(20)", isKey);
  for (std::string& value : values) {
    column.addCell(std::move(value));
  }
  return column;
}

// The first column of each sample table, its key.
Attribute keyColumn(const char* name, std::vector<std::string> values) {
  return sampleColumn(name, true, std::move(values));
}

Attribute plainColumn(const char* name, std::vector<std::string> values) {
  return sampleColumn(name, false, std::move(values));
}

}  // namespace

void buildSampleDatabase(DBEngine& engine) {
  engine.createTable("Food", {
                                 keyColumn("Breakfast", {"Pancakes", "Waffles", "Biscuits"}),
                                 plainColumn("Lunch", {"Turkey Sandwich", "Caesar Salad", "Pizza"}),
                                 plainColumn("Dinner", {"Steak", "Shrimp", "Ribs"}),
                             });
  engine.createTable("MoarFood",
                     {
                         keyColumn("Dessert", {"Ice Cream Sundae", "Chocolate Bar"}),
                         plainColumn("Midnight Snack", {"Hummus and Carrots", "Potato Chips"}),
                     });
}

namespace {

bool started = false;

// Where start-up itself finds no memory, the shell says so in one line of
// its own and ends: never an abort. Written past the stream, which may be
// what could not be set up.
[[noreturn]] void failStartup() {
  std::cout.flush();
  static constexpr std::string_view kMessage = kStartupOutOfMemory;
  [[maybe_unused]] ssize_t written = ::write(STDOUT_FILENO, kMessage.data(), kMessage.size());
  std::exit(1);  // the exit handlers put the terminal back
}

// The one handler of std::terminate: until the shell has started (an
// exception for which no memory is left) a failed start; after it, the
// terminal is put back before the abort.
[[noreturn]] void onTerminate() {
  if (!started) {
    failStartup();
  }
  restoreTerminal();
  std::abort();
}

// Whether a typed line that ran counts as work a SAVE now would keep: a
// statement that a database file holds (a blank line is none).
bool savedBySave(std::string_view line) {
  return line.find_first_not_of(" \t\n\v\f\r") != std::string_view::npos &&
         !isLeftOutOfDatabaseFile(line);
}

// Runs one typed line; at a terminal a line withdrawn to be mended goes back
// into the editor.
void runTypedLine(std::string_view line, DBEngine& engine, TerminalLines* terminal) {
  switch (parse(line, engine)) {
    case LineOutcome::kRan:
      if (terminal != nullptr && savedBySave(line)) {
        ++engine.runState().unsavedStatements;
      }
      break;
    case LineOutcome::kNotLogged:
      std::cout << kLineOutOfMemory;
      break;
    case LineOutcome::kWithdrawn:
      terminal->putBack();
      break;
    case LineOutcome::kWithdrawnAsIs:
      break;
  }
}

}  // namespace

int runShell() {
  std::set_terminate(onTerminate);
  // The editor only where both ends are a terminal: a piped run reads and
  // writes exactly as it always has.
  const bool atTerminal =
      ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO) && takeTerminal(STDIN_FILENO);
  DBEngine engine;
  std::unique_ptr<LineSource> input;
  TerminalLines* terminal = nullptr;
  try {
    std::ios::sync_with_stdio(false);
    // Never destroyed, so the flush at exit still finds it.
    std::cout.rdbuf(new OutputBuffer(STDOUT_FILENO));
    installSignalHandlers(atTerminal);
    buildSampleDatabase(engine);
    const Relation sample =
        engine.crossProduct(engine.getTableFromName("Food"), engine.getTableFromName("MoarFood"));
    if (atTerminal) {
      auto lines = std::make_unique<TerminalLines>(
          STDIN_FILENO, STDOUT_FILENO, kPrompt,
          [&engine](std::string_view before) { return completionWords(before, engine); });
      terminal = lines.get();
      installTerminalSideAt(*terminal, engine);
      input = std::move(lines);
    } else {
      input = std::make_unique<PlainLines>(STDIN_FILENO, kPrompt);
    }
    sample.display();
  } catch (const std::bad_alloc&) {
    failStartup();
  }
  started = true;

  std::string_view line;
  for (;;) {
    // The rows of a load from a mapped file are run where they lie, each
    // line read as it is run.
    if (const size_t ran = runRowLinesAhead(input->lastingAhead(), kPrompt, engine)) {
      input->skipLastingAhead(ran);
      actOnSignalAfterStatement();
      continue;
    }
    // Those of a piped load are run from the reader's buffer, each logged
    // as its row: the line is scanned once, and only its values copied.
    if (const size_t ran = runBufferedRowLinesAhead(input->bufferedAhead(), kPrompt, engine)) {
      input->skipBufferedAhead(ran);
      actOnSignalAfterStatement();
      continue;
    }
    if (!input->nextLine(line)) {
      // Ctrl-D at a terminal ends the session as EXIT does, asking first
      // when work would be lost; the end of input ends it at once.
      if (terminal != nullptr && terminal->endedAtCtrlD() && !mayEndSession(engine)) {
        continue;
      }
      break;
    }
    try {
      runTypedLine(line, engine, terminal);
    } catch (const std::bad_alloc&) {
      // Not from the statement, which fails alone inside parse: from around
      // it. The run goes on.
      releaseOutput();
      std::cout << kOutOfMemory;
    }
    actOnSignalAfterStatement();
  }
  actOnSignalAtEnd();
  return 0;
}
