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
#include "app/Terminal.h"
#include "parser/DryRun.h"
#include "parser/Parser.h"
#include "parser/ParserMessages.h"
#include "storage/CommandLog.h"
#include "storage/DBEngine.h"
#include "storage/MappedFile.h"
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

// Where start-up itself finds no memory, the shell says so in one line of
// its own and ends: never an abort. Written past the stream, which may be
// what could not be set up.
[[noreturn]] void failStartup() {
  std::cout.flush();
  static constexpr std::string_view kMessage = kStartupOutOfMemory;
  [[maybe_unused]] ssize_t written = ::write(STDOUT_FILENO, kMessage.data(), kMessage.size());
  std::exit(1);  // the exit handlers put the terminal back
}

}  // namespace

int runShell() {
  // The editor only where both ends are a terminal: a piped run reads and
  // writes exactly as it always has.
  const bool atTerminal =
      ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO) && takeTerminal(STDIN_FILENO);
  // Until the shell has started, std::terminate (an exception for which no
  // memory is left) ends it as a failed start too.
  const std::terminate_handler afterStartup = std::set_terminate(failStartup);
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
      holdMistakesAt(*terminal, engine);
      input = std::move(lines);
    } else {
      input = std::make_unique<PlainLines>(STDIN_FILENO, kPrompt);
    }
    sample.display();
  } catch (const std::bad_alloc&) {
    failStartup();
  }
  std::set_terminate(afterStartup);

  std::string_view line;
  while (input->nextLine(line)) {
    if (terminal == nullptr || mayRun(line, engine, *terminal)) {
      if (!parse(line, engine)) {
        std::cout << kLineOutOfMemory;
      }
      statementDone();
    }
    actOnSignalAfterStatement();
  }
  actOnSignalAtEnd();
  return 0;
}
