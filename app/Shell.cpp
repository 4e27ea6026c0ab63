// The shell: the sample database, then the interactive loop.
#include "app/Shell.h"

#include <unistd.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/LineSource.h"
#include "app/PlainLines.h"
#include "app/Signals.h"
#include "app/Terminal.h"
#include "parser/Parser.h"
#include "parser/ParserMessages.h"
#include "storage/DBEngine.h"
#include "storage/OutputBuffer.h"

namespace {

constexpr const char* kPrompt = "Enter DBMS Commands: ";

// What Tab completes at the terminal: the keywords of the statements and of
// the expressions, and the names of the tables there are at that moment.
std::vector<std::string> completionWords(const DBEngine& engine) {
  std::vector<std::string> words = {"INSERT",  "CREATE",   "DELETE",  "UPDATE", "SHOW",    "EXIT",
                                    "OPEN",    "SAVE",     "CLOSE",   "TABLE",  "INTO",    "VALUES",
                                    "FROM",    "RELATION", "SET",     "WHERE",  "PRIMARY", "KEY",
                                    "INTEGER", "VARCHAR",  "project", "select", "rename"};
  for (std::string& name : engine.tableNames()) {
    words.push_back(std::move(name));
  }
  return words;
}

Attribute sampleColumn(const char* name, bool key, std::vector<std::string> values) {
  Attribute column(name, "VARCHAR(20)", key);
  for (std::string& value : values) {
    column.addCell(std::move(value));
  }
  return column;
}

void buildSampleDatabase(DBEngine& engine) {
  engine.createTable("Food",
                     {
                         sampleColumn("Breakfast", true, {"Pancakes", "Waffles", "Biscuits"}),
                         sampleColumn("Lunch", false, {"Turkey Sandwich", "Caesar Salad", "Pizza"}),
                         sampleColumn("Dinner", false, {"Steak", "Shrimp", "Ribs"}),
                     });
  engine.createTable(
      "MoarFood", {
                      sampleColumn("Dessert", true, {"Ice Cream Sundae", "Chocolate Bar"}),
                      sampleColumn("Midnight Snack", false, {"Hummus and Carrots", "Potato Chips"}),
                  });
}

}  // namespace

int runShell() {
  std::ios::sync_with_stdio(false);
  // Never destroyed, so the flush at exit still finds it.
  std::cout.rdbuf(new OutputBuffer(STDOUT_FILENO));
  // A file that outgrows the size limit fails its write instead of ending
  // the process.
  std::signal(SIGXFSZ, SIG_IGN);
  // The editor only where both ends are a terminal: a piped run reads and
  // writes exactly as it always has.
  const bool atTerminal =
      ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO) && takeTerminal(STDIN_FILENO);
  installSignalHandlers(atTerminal);
  DBEngine engine;
  buildSampleDatabase(engine);
  Relation food = engine.getTableFromName("Food");
  Relation moarFood = engine.getTableFromName("MoarFood");
  engine.crossProduct(food, moarFood).display();

  std::unique_ptr<LineSource> input;
  if (atTerminal) {
    input = std::make_unique<TerminalLines>(STDIN_FILENO, STDOUT_FILENO, kPrompt,
                                            [&engine] { return completionWords(engine); });
  } else {
    input = std::make_unique<PlainLines>(STDIN_FILENO, kPrompt);
  }
  std::string_view line;
  while (input->nextLine(line)) {
    if (!parse(line, engine)) {
      std::cout << kLineOutOfMemory;
    }
    actOnPendingSignal();
  }
  actOnPendingSignal();
  return 0;
}
