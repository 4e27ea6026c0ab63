// The program entry: the sample database, then the interactive loop.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "app/LineReader.h"
#include "parser/Exit.h"
#include "parser/Parser.h"
#include "parser/ParserMessages.h"
#include "storage/DBEngine.h"

namespace {

constexpr const char* kPrompt = "Enter DBMS Commands: ";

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

int main() {
  std::ios::sync_with_stdio(false);
  // A file that outgrows the size limit fails its write instead of ending
  // the process.
  std::signal(SIGXFSZ, SIG_IGN);
  DBEngine engine;
  buildSampleDatabase(engine);
  Relation food = engine.getTableFromName("Food");
  Relation moarFood = engine.getTableFromName("MoarFood");
  engine.crossProduct(food, moarFood).display();

  LineReader input(STDIN_FILENO, std::cout);
  std::string line;
  for (;;) {
    std::cout << kPrompt;
    LineReader::Result got = input.readLine(line);
    if (got == LineReader::Result::kEnd) {
      break;
    }
    if (got == LineReader::Result::kLost || !parse(std::move(line), engine)) {
      std::cout << kLineOutOfMemory;
    }
  }
  exitProcess(0);
}
