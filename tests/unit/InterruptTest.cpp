// A stop asked for (pendingSignal set, as the signal handlers do) makes the
// long loops end early, and the statement around them stores nothing.
#include "storage/Interrupt.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "parser/Parser.h"
#include "storage/DBEngine.h"
#include "tests/unit/TestSupport.h"

namespace {

// Each test starts with Food and MoarFood in the engine and a stop already pending, so the loops
// under test meet it at their first check.
class Stopped : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.createTable(foodTable());
    engine.createTable(moarFoodTable());
    // Set after the tables are made, so that building them cannot be cut short.
    pendingSignal = SIGINT;
  }
  // The flag is global, so leaving it set would stop the loops of tests that run later in the same
  // process.
  void TearDown() override { pendingSignal = 0; }

  DBEngine engine;
};

TEST_F(Stopped, CrossProductYieldsAnEmptyTable) {
  const Relation food = foodTable();
  EXPECT_EQ(shapeOf(engine.crossProduct(food, food)), (Shape{"TEMP", {}, {}}));
}

TEST_F(Stopped, ProjectionYieldsAnEmptyTable) {
  EXPECT_EQ(shapeOf(engine.projection({"Lunch"}, foodTable())), (Shape{"TEMP", {}, {}}));
}

TEST_F(Stopped, SelectionYieldsNoRow) {
  EXPECT_TRUE(shapeOf(engine.selection("Lunch", "Pizza", foodTable())).rows.empty());
}

TEST_F(Stopped, UnionAndDifferenceOfLargeTablesEndEarly) {
  Rows rows;
  for (int i = 0; i < 1000; ++i) {
    rows.push_back({std::to_string(i)});
  }
  const Relation big = tableOf("Big", {"n"}, rows);
  // Run to the end, the union would have 1000 + 1 rows and the difference all 1000, as x is not
  // among the numbers. Any smaller count proves an early end without fixing where it comes.
  EXPECT_LT(engine.setUnion(big, tableOf("Other", {"n"}, {{"x"}})).rowCount(), 1001);
  EXPECT_LT(engine.setDiff(big, tableOf("Other", {"n"}, {{"x"}})).rowCount(), 1000);
}

TEST_F(Stopped, DisplayWritesNothing) {
  CoutCapture out;
  foodTable().display();
  EXPECT_EQ(out.text(), "");
}

TEST_F(Stopped, QueryAndInsertStoreNothing) {
  CoutCapture out;
  parse("x <- Food * MoarFood ;", engine);
  parse("INSERT INTO Food VALUES FROM RELATION Food * Food ;", engine);
  parse("INSERT INTO Food VALUES FROM ( \"a\" , \"b\" , \"c\" ) ;", engine);
  EXPECT_EQ(engine.tableNames(), (std::vector<std::string>{"Food", "MoarFood"}));
  // Food still has its three rows, so even the insert of a single literal row is dropped.
  EXPECT_EQ(engine.findTable("Food")->rowCount(), 3);
  // Every line is logged all the same.
  EXPECT_EQ(engine.commandLog().size(), 3u);
}

TEST_F(Stopped, SaveWritesNoFileAndLeavesNoTemporary) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("dbms-interrupt-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The CREATE line is one that a named save would write; the SAVE line after it is the newest
  // entry and would be left out anyway.
  engine.storeCommands("CREATE TABLE t ( a INTEGER ) ;");
  engine.storeCommands("SAVE db ;");
  EXPECT_FALSE(engine.save((dir / "db").string()).ok());
  // An empty directory rules out both db.txt and any partly written file beside it.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);
}

TEST_F(Stopped, OpenReplaysNoFurtherLineAndSaysHowFar) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("dbms-interrupt-open-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string name = (dir / "three").string();
  // The temporary stream closes at the end of this statement, so the text is on disk before OPEN
  // reads it. The third line has no newline and still counts in the total of 3.
  std::ofstream(name + ".txt") << "x <- Food ;\ny <- Food ;\nz <- Food ;";
  CoutCapture out;
  parse("OPEN " + name + " ;", engine);
  EXPECT_EQ(out.text(),
            "\nPassing the following arguments to dbEngine: \nCommand: OPEN\n"
            "Passing query to dbEngine.\n"
            "Failure to open: " +
                name + ".txt: the replay stopped after 0 of 3 lines.\n");
  EXPECT_EQ(engine.tableNames(), (std::vector<std::string>{"Food", "MoarFood"}));
  std::filesystem::remove_all(dir);
}

}  // namespace
