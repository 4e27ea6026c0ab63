/*
 * Checks the engine's catalog of tables, its command log and the files it saves. Several tables
 * may share one name: lookups give the first, while inserts and removals reach all of them. Tests
 * change an engine, then compare copies of its tables, as shapes or names, with the expected
 * catalog, and capture std::cout to see which calls print a message. Later tests log rows through
 * the tables that store them, and save the log in a scratch working directory to compare the files
 * with what was logged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "storage/DBEngine.h"
#include "tests/unit/ScratchDirectory.h"
#include "tests/unit/TestSupport.h"

namespace {

using Names = std::vector<std::string>;

// Neither message ends in a newline, so two in a row are expected as one unbroken string.
constexpr const char* kNotFound = "FAILURE TO FIND: could not locate a Relation with this name.";
constexpr const char* kSizes = "Failure to insert: the sizes do not match.";

std::vector<Shape> catalogOf(const DBEngine& engine) {
  std::vector<Shape> shapes;
  for (const Relation& table : engine.getRelations()) {
    shapes.push_back(shapeOf(table));
  }
  return shapes;
}

Names tableNames(const DBEngine& engine) {
  Names names;
  for (const Relation& table : engine.getRelations()) {
    names.push_back(table.getTableName());
  }
  return names;
}

// A catalog in which each table's single column is named after its position,
// so tables of one name can be told apart.
DBEngine engineWith(const Names& names) {
  DBEngine engine;
  for (size_t i = 0; i < names.size(); ++i) {
    // The names {"A", "B", "A", "C"} give the columns c0, c1, c2 and c3, so a lookup of A that
    // shows c0 has found the first of the two.
    engine.createTable(names[i], {column(numbered("c", i), {})});
  }
  return engine;
}

TEST(DBEngineTest, NewEngineIsEmpty) {
  const DBEngine engine;
  EXPECT_TRUE(engine.getRelations().empty());
  EXPECT_TRUE(engine.commandLog().empty());
  EXPECT_EQ(engine.commandLog().size(), 0u);
  EXPECT_FALSE(engine.isRelation("Food"));
  EXPECT_FALSE(engine.isRelation(""));
  EXPECT_EQ(engine.findTable("Food"), nullptr);
}

TEST(DBEngineTest, CreateTableFormsStoreCopies) {
  DBEngine engine;
  engine.createTable("Bare");

  std::vector<Attribute> columns = {column("a", {"1", "2"}, "INTEGER", true, 4)};
  engine.createTable("Columns", columns);
  // The source is changed after the table is made; the catalog below must still hold two rows. The
  // Relation stored as "Own" gets the same treatment with a new row and a new name.
  columns[0].addCell("3");

  Relation table = tableOf("Own", {"x", "y"}, {{"p", "q"}});
  engine.createTable(table);
  table.insertTuple({"r", "s"});
  table.setTableName("Changed");

  // A shape is the table's name, its column names and its rows, so the cells "1" and "2" of one
  // column read back as two rows of one value.
  EXPECT_EQ(catalogOf(engine), (std::vector<Shape>{{"Bare", {}, {}},
                                                   {"Columns", {"a"}, {{"1"}, {"2"}}},
                                                   {"Own", {"x", "y"}, {{"p", "q"}}}}));
  EXPECT_EQ(factsOf(engine.getTableFromName("Columns")),
            (std::vector<ColumnFacts>{{"a", "INTEGER", true, 4}}));
}

TEST(DBEngineTest, TablesOfOneNameAllStay) {
  DBEngine engine;
  engine.createTable(tableOf("T", {"first"}, {}));
  engine.createTable(tableOf("U", {"u"}, {}));
  engine.createTable(tableOf("T", {"second"}, {}));
  EXPECT_EQ(tableNames(engine), (Names{"T", "U", "T"}));
  EXPECT_TRUE(engine.isRelation("T"));

  CoutCapture out;
  EXPECT_EQ(engine.getTableFromName("T").getAttributeNames(), (Names{"first"}));
  ASSERT_NE(engine.findTable("T"), nullptr);
  EXPECT_EQ(engine.findTable("T")->getAttributeNames(), (Names{"first"}));

  // Both tables named T have one column, so both take the row, although the lookups above show
  // just the first.
  engine.insertValues("T", {"v"});
  EXPECT_EQ(catalogOf(engine),
            (std::vector<Shape>{
                {"T", {"first"}, {{"v"}}}, {"U", {"u"}, {}}, {"T", {"second"}, {{"v"}}}}));
  engine.deleteRelation("T");
  EXPECT_EQ(tableNames(engine), (Names{"U"}));
  EXPECT_FALSE(engine.isRelation("T"));
  // A silent run shows that no lookup above missed, since getTableFromName prints a message when
  // it does.
  EXPECT_EQ(out.text(), "");
}

// Each table of the name is tried on its own, so one that refuses the row does not stop the
// others. The message is printed once for each refusal: three values fit the first T but neither
// of the two narrower ones, which gives the message twice. A missing name prints nothing, unlike
// getTableFromName, and "t" is missing because case matters.
TEST(DBEngineTest, InsertValuesReachesEveryTableOfTheName) {
  struct Case {
    const char* label;
    std::string name;
    std::vector<std::string> row;
    std::string output;
    std::vector<Shape> catalog;
  };
  const std::vector<Case> cases = {
      {"three values: two tables too narrow",
       "T",
       {"1", "2", "3"},
       std::string(kSizes) + kSizes,
       {{"T", {"a", "b", "c"}, {{"1", "2", "3"}}},
        {"U", {"a", "b"}, {}},
        {"T", {"a", "b"}, {}},
        {"T", {"a", "b"}, {}}}},
      {"two values: the first table too wide",
       "T",
       {"1", "2"},
       kSizes,
       {{"T", {"a", "b", "c"}, {}},
        {"U", {"a", "b"}, {}},
        {"T", {"a", "b"}, {{"1", "2"}}},
        {"T", {"a", "b"}, {{"1", "2"}}}}},
      {"a name held once",
       "U",
       {"1", "2"},
       "",
       {{"T", {"a", "b", "c"}, {}},
        {"U", {"a", "b"}, {{"1", "2"}}},
        {"T", {"a", "b"}, {}},
        {"T", {"a", "b"}, {}}}},
      {"a missing name",
       "t",
       {"1", "2"},
       "",
       {{"T", {"a", "b", "c"}, {}},
        {"U", {"a", "b"}, {}},
        {"T", {"a", "b"}, {}},
        {"T", {"a", "b"}, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DBEngine engine;
    engine.createTable(tableOf("T", {"a", "b", "c"}, {}));
    engine.createTable(tableOf("U", {"a", "b"}, {}));
    engine.createTable(tableOf("T", {"a", "b"}, {}));
    engine.createTable(tableOf("T", {"a", "b"}, {}));
    // The capture starts after the tables are made, so it holds what the insert alone prints.
    CoutCapture out;
    engine.insertValues(c.name, c.row);
    EXPECT_EQ(out.text(), c.output);
    EXPECT_EQ(catalogOf(engine), c.catalog);
  }
}

TEST(DBEngineTest, InsertValuesOnAnEmptyCatalogDoesNothing) {
  DBEngine engine;
  CoutCapture out;
  engine.insertValues("T", {"1"});
  EXPECT_EQ(out.text(), "");
  EXPECT_TRUE(engine.getRelations().empty());
}

TEST(DBEngineTest, DeleteRelationRemovesEveryTableOfTheName) {
  struct Case {
    Names catalog;
    std::string name;
    Names remaining;
  };
  // The cases put the removed name first, last, next to itself and apart, since removing several
  // tables in one pass can easily skip a neighbour. They also cover a catalog that ends up empty
  // and names that match nothing.
  const std::vector<Case> cases = {
      {{"A", "B", "A", "A"}, "A", {"B"}},
      {{"A", "B", "C", "B", "D"}, "B", {"A", "C", "D"}},
      {{"A", "A"}, "A", {}},
      {{"A", "B"}, "X", {"A", "B"}},
      {{"A", "B"}, "a", {"A", "B"}},
      {{}, "A", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("delete " + c.name + " from " + testing::PrintToString(c.catalog));
    DBEngine engine = engineWith(c.catalog);
    CoutCapture out;
    engine.deleteRelation(c.name);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(tableNames(engine), c.remaining);
    EXPECT_FALSE(engine.isRelation(c.name));
  }
}

TEST(DBEngineTest, LookupsFollowTheCatalogAfterRemovals) {
  DBEngine engine = engineWith({"A", "B", "A", "C"});
  engine.deleteRelation("A");
  CoutCapture out;
  // C was fourth and is now second. A lookup that still used the old positions would find the
  // wrong table or run past the end.
  EXPECT_EQ(engine.getTableFromName("C").getAttributeNames(), (Names{"c3"}));
  EXPECT_EQ(engine.getTableFromName("B").getAttributeNames(), (Names{"c1"}));
  engine.insertValues("C", {"v"});
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(catalogOf(engine), (std::vector<Shape>{{"B", {"c1"}, {}}, {"C", {"c3"}, {{"v"}}}}));

  // The new A goes to the end of the catalog and must be found there, not at the place of the
  // tables removed before.
  engine.createTable("A", {column("again", {})});
  EXPECT_EQ(engine.getTableFromName("A").getAttributeNames(), (Names{"again"}));
  // Removing B shifts both tables after it, so their lookups are checked once more.
  engine.deleteRelation("B");
  EXPECT_EQ(engine.getTableFromName("A").getAttributeNames(), (Names{"again"}));
  EXPECT_EQ(engine.getTableFromName("C").getAttributeNames(), (Names{"c3"}));
  EXPECT_EQ(tableNames(engine), (Names{"C", "A"}));
  EXPECT_EQ(out.text(), "");
}

TEST(DBEngineTest, CreatesAndRemovalsInAnyOrderKeepTheCatalogAndItsLookups) {
  // A plain list of names is the model: order of the catalog, first of a name.
  std::mt19937 random(14);
  // Five names over 2000 steps make repeated names and removals of absent names common. The seed
  // is fixed, so a failing step number can be reproduced.
  const Names pool = {"A", "B", "C", "D", "E"};
  DBEngine engine;
  std::vector<std::pair<std::string, std::string>> model;  // name, column
  for (int step = 0; step < 2000; ++step) {
    const std::string& name = pool[random() % pool.size()];
    if (random() % 3 == 0) {
      engine.deleteRelation(name);
      // The model drops all tables of the name, as deleteRelation does, and does nothing if there
      // are none.
      std::erase_if(model, [&](const auto& table) { return table.first == name; });
    } else {
      // The step number makes the column name unique, so it tells which of several tables of one
      // name a lookup found.
      std::string columnName = numbered("c", step);
      engine.createTable(name, {column(columnName, {})});
      model.emplace_back(name, columnName);
    }
    Names expected;
    for (const auto& table : model) {
      expected.push_back(table.first);
    }
    // An assertion stops the test at the first difference, as later steps would build on a catalog
    // that no longer matches the model.
    ASSERT_EQ(tableNames(engine), expected) << "after step " << step;
    for (const std::string& each : pool) {
      auto first = std::find_if(model.begin(), model.end(),
                                [&](const auto& table) { return table.first == each; });
      const Relation* found = engine.findTable(each);
      // Once this holds, a non-null found means that first points at an entry of the model, so it
      // may be dereferenced below.
      ASSERT_EQ(found != nullptr, first != model.end()) << each << " after step " << step;
      if (found != nullptr) {
        ASSERT_EQ(found->getAttributeNames(), (Names{first->second})) << each;
      }
    }
  }
}

// A lookup remembers what it found last: a removal, a new table of the name
// and an engine moved over this one must each be seen by the next lookup.
TEST(DBEngineTest, ALookupRepeatedAfterAChangeFindsWhatIsThereNow) {
  DBEngine engine = engineWith({"A", "B"});
  const Relation* a = engine.findTable("A");
  DBEngine moved = std::move(engine);
  // The table keeps its address when the engine is moved, so pointers taken before the move can be
  // used with the new engine.
  EXPECT_EQ(moved.findTable("A"), a);
  moved.deleteRelation("A");
  EXPECT_EQ(moved.findTable("A"), nullptr);
  moved.createTable("A", {column("again", {})});
  EXPECT_EQ(moved.findTable("A")->getAttributeNames(), (Names{"again"}));
  // In the engine assigned here A is second, so its column is c1. Finding "again" instead would
  // mean the lookup still remembered the table that the assignment replaced.
  moved = engineWith({"B", "A"});
  EXPECT_EQ(moved.findTable("A")->getAttributeNames(), (Names{"c1"}));
}

TEST(DBEngineTest, RemovingOneNameLeavesTheOtherTablesInPlace) {
  // The two tables named A lie on either side of B. Closing the gaps must not move B or C in
  // memory, since callers may hold pointers to them.
  DBEngine engine = engineWith({"A", "B", "A", "C"});
  const Relation* b = engine.findTable("B");
  const Relation* c = engine.findTable("C");
  engine.deleteRelation("A");
  EXPECT_EQ(engine.findTable("B"), b);
  EXPECT_EQ(engine.findTable("C"), c);
}

TEST(DBEngineTest, GetTableFromNameOfAMissingNameFallsBackToTheFirstTable) {
  // Each name is close to a real one but not equal to it, through case, a space at either end, a
  // missing part or no text at all. Lookups must compare whole names exactly.
  for (const std::string name : {"food", "Food ", " Food", "Moar", ""}) {
    SCOPED_TRACE("name \"" + name + "\"");
    DBEngine engine;
    engine.createTable(foodTable());
    engine.createTable(moarFoodTable());
    EXPECT_FALSE(engine.isRelation(name));
    CoutCapture out;
    EXPECT_EQ(engine.findTable(name), nullptr);
    EXPECT_EQ(out.text(), "");
    // The result looks like any found table, here the first one, so the printed message is the one
    // sign of a miss. A caller that must know uses findTable, which gives null and prints nothing.
    const Relation& found = engine.getTableFromName(name);
    EXPECT_EQ(out.text(), kNotFound);
    EXPECT_EQ(shapeOf(found), shapeOf(foodTable()));
  }
}

TEST(DBEngineTest, GetTableFromNameOnAnEmptyCatalog) {
  DBEngine engine;
  CoutCapture out;
  // With no first table to fall back on, the lookup still returns a reference, to an empty table
  // that is not part of the catalog.
  const Relation& found = engine.getTableFromName("Food");
  EXPECT_EQ(out.text(), kNotFound);
  EXPECT_EQ(found.getSize(), 0);
  EXPECT_TRUE(found.getAttributes().empty());
  EXPECT_TRUE(engine.getRelations().empty());
}

TEST(DBEngineTest, TheEmptyCatalogsStandInStaysEmpty) {
  // Whatever a caller does to the stand-in must not reach a later lookup.
  DBEngine engine;
  CoutCapture out;
  Relation& first = engine.getTableFromName("T");
  first.insertAttributes({column("leak", {"x"})});
  first.insertTuple({"y"});
  const Relation& second = engine.getTableFromName("T");
  EXPECT_EQ(second.getSize(), 0);
  EXPECT_TRUE(second.getAttributes().empty());
  EXPECT_EQ(out.text(), std::string(kNotFound) + kNotFound);

  engine.createTable(tableOf("T", {"real"}, {}));
  EXPECT_EQ(engine.getTableFromName("T").getAttributeNames(), (Names{"real"}));
  // The captured text has not grown since the last check, so the lookup of the real table printed
  // nothing.
  EXPECT_EQ(out.text(), std::string(kNotFound) + kNotFound);
}

// The reference a lookup hands out changes rows, but a name set through it
// (or a whole table assigned through it) does not rename the table in the
// catalog: it is still listed, found and removed under the name it was
// added with, and the new name finds nothing.
TEST(DBEngineTest, ATableKeepsItsNameInTheCatalogWhateverIsDoneThroughTheLookup) {
  // The second way replaces the whole table, its rows included, and so the name inside it too. The
  // first changes the name alone.
  const std::vector<std::pair<const char*, void (*)(Relation&)>> renames = {
      {"setTableName", [](Relation& table) { table.setTableName("B"); }},
      {"assignment", [](Relation& table) { table = tableOf("B", {"x"}, {{"1"}}); }},
  };
  for (const auto& [label, rename] : renames) {
    SCOPED_TRACE(label);
    DBEngine engine;
    engine.createTable(tableOf("A", {"x"}, {}));
    engine.createTable(tableOf("C", {"y"}, {}));
    rename(engine.getTableFromName("A"));
    EXPECT_EQ(engine.tableNames(), (Names{"A", "C"}));
    // getRelations hands out copies, and these must carry the catalog's name and not the one set
    // through the reference.
    EXPECT_EQ(tableNames(engine), (Names{"A", "C"})) << "the copies too";
    EXPECT_TRUE(engine.isRelation("A"));
    EXPECT_FALSE(engine.isRelation("B"));
    engine.insertValues("A", {"2"});
    EXPECT_EQ(engine.findTable("A")->rowCount(), engine.getTableFromName("A").rowCount());
    // Had the catalog taken over the new name, this would remove the table that is still listed as
    // A.
    engine.deleteRelation("B");
    EXPECT_EQ(tableNames(engine), (Names{"A", "C"})) << "nothing is called B";
    engine.deleteRelation("A");
    EXPECT_EQ(tableNames(engine), (Names{"C"}));
    EXPECT_FALSE(engine.isRelation("A"));
  }
}

TEST(DBEngineTest, TheLookupRefersIntoTheCatalog) {
  DBEngine engine;
  engine.createTable(foodTable());
  engine.createTable(moarFoodTable());

  engine.getTableFromName("MoarFood").insertTuple({"Tart", "Nuts"});
  // This row goes into a copy that ends with the statement, so Food is expected unchanged below.
  // The row put in through getTableFromName stays in the catalog.
  engine.getRelations()[0].insertTuple({"x", "y", "z"});

  const Relation* found = engine.findTable("MoarFood");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, &engine.getTableFromName("MoarFood"));
  EXPECT_EQ(shapeOf(*found).rows, (Rows{{"Cake", "Chips"}, {"Pie", "Popcorn"}, {"Tart", "Nuts"}}));
  EXPECT_EQ(shapeOf(engine.getTableFromName("Food")), shapeOf(foodTable()));
}

TEST(DBEngineTest, StoreCommandsKeepsEveryLineInOrder) {
  DBEngine engine;
  // The length 8 is given for the line with a NUL byte, because a string made from the bare
  // literal would end at "nul". The line with a newline inside must stay one entry.
  const std::vector<std::string> lines = {
      "SHOW Food ;", "", "   ", "no semicolon", "two\nlines ;", std::string("nul\0byte", 8), "\n",
      "\ttabbed ;\r"};
  for (const std::string& line : lines) {
    engine.storeCommands(line);
  }
  const CommandLog& log = engine.commandLog();
  ASSERT_EQ(log.size(), lines.size());
  EXPECT_EQ(logEntries(log), std::vector<std::string_view>(lines.begin(), lines.end()));
  EXPECT_EQ(log.newest(), lines.back());
}

// Logs a row of the table named `name` as a row read ahead is logged: its
// values copied into the log, the row stored by the tables it goes in.
void storeRowOf(DBEngine& engine, const std::string& name, const Names& values) {
  // The space is asked for before any value is kept: each value's bytes plus one more. For {"1",
  // "one"} that is 2 + 4 = 6.
  size_t bytes = 0;
  for (const std::string& value : values) {
    bytes += value.size() + 1;
  }
  // The order matters: the row is begun with its size, its values are kept from left to right, and
  // storing comes last, with the tables that give the name and the quoting.
  engine.beginRowCommand(bytes);
  for (const std::string& value : values) {
    engine.keepRowValue(value);
  }
  engine.storeRowCommand(engine.findTables(name));
}

// A row is logged in its table's name and quoting however the catalog changed
// since the row before: a table closed and made again with other columns
// (which may lie where the old one lay), tables filled by turns, a text
// logged in between, a name that differs in one byte.
TEST(DBEngineTest, RowsStoredByTheirTablesAreLoggedInTheirShapes) {
  DBEngine engine;
  // Makes a table whose columns are named c0, c1 and so on. The types are what matters, as they
  // decide which values are quoted in the log.
  const auto make = [&engine](const std::string& name, const Names& types) {
    std::vector<Attribute> columns;
    for (size_t i = 0; i < types.size(); ++i) {
      columns.push_back(column(numbered("c", i), {}, types[i]));
    }
    engine.createTable(name, std::move(columns));
  };
  make("t", {"INTEGER", "VARCHAR"});
  make("u", {"VARCHAR"});
  make("v", {"INTEGER"});
  storeRowOf(engine, "t", {"1", "one"});
  storeRowOf(engine, "t", {"2", "two"});
  storeRowOf(engine, "u", {"3"});
  storeRowOf(engine, "t", {"4", "four"});
  storeRowOf(engine, "v", {"5"});
  engine.storeCommands("SHOW t ;");
  storeRowOf(engine, "t", {"6", "six"});
  engine.deleteRelation("t");
  // The same name comes back with its types swapped, so "seven" must be quoted and 7 must not.
  // Quoting remembered from the earlier t would get both wrong.
  make("t", {"VARCHAR", "INTEGER"});
  storeRowOf(engine, "t", {"seven", "7"});
  engine.deleteRelation("t");
  make("t", {"INTEGER", "VARCHAR"});
  storeRowOf(engine, "t", {"8", "eight"});
  engine.deleteRelation("u");
  // u held text before, which logged its value as "3" in quotes; as an INTEGER column it must log
  // 9 without them.
  make("u", {"INTEGER"});
  storeRowOf(engine, "u", {"9"});
  const Names logged = {
      "INSERT INTO t VALUES FROM ( 1 , \"one\" ) ;",
      "INSERT INTO t VALUES FROM ( 2 , \"two\" ) ;",
      "INSERT INTO u VALUES FROM ( \"3\" ) ;",
      "INSERT INTO t VALUES FROM ( 4 , \"four\" ) ;",
      "INSERT INTO v VALUES FROM ( 5 ) ;",
      "SHOW t ;",
      "INSERT INTO t VALUES FROM ( 6 , \"six\" ) ;",
      "INSERT INTO t VALUES FROM ( \"seven\" , 7 ) ;",
      "INSERT INTO t VALUES FROM ( 8 , \"eight\" ) ;",
      "INSERT INTO u VALUES FROM ( 9 ) ;",
  };
  // The list has no line for the tables made and removed in between, since calling the engine
  // directly logs neither.
  EXPECT_EQ(logLines(engine.commandLog()), logged);
}

// Runs each test in a fresh directory of its own, the working directory
// while it lasts, so the files written by save() can be read back.
class DBEngineSaveTest : public ::testing::Test {
 protected:
  // Logs each entry in turn; returns what a savefile of them all holds.
  static std::string storeAll(DBEngine& engine, const std::vector<std::string>& entries) {
    std::string everyLine;
    for (const std::string& entry : entries) {
      engine.storeCommands(entry);
      // An empty entry adds a lone newline, so it shows in the file as a blank line.
      everyLine += entry + "\n";
    }
    return everyLine;
  }

  std::string contentsOf(const std::string& name) const { return here.read(name); }

  ScratchWorkingDirectory here;
};

TEST_F(DBEngineSaveTest, SavefileHoldsEveryEntryTheLastIncluded) {
  DBEngine engine;
  // Entries a database file leaves out: SHOW, OPEN, CLOSE and SAVE
  // statements, and the last entry.
  const std::vector<std::string> entries = {"CREATE TABLE t ( a INTEGER ) ;",
                                            "SHOW t ;",
                                            "",
                                            " spaced ;",
                                            "OPEN db ;",
                                            "CLOSE t ;",
                                            "SAVE db ;",
                                            "x <- t + t ;"};
  const std::string everyLine = storeAll(engine, entries);
  ASSERT_TRUE(engine.save().ok());
  EXPECT_EQ(contentsOf("savefile.txt"), everyLine);
  ASSERT_TRUE(engine.save("db").ok());
  // The blank line and the leading space are kept as logged. "x <- t + t ;" is missing just
  // because it is the newest entry; further up it would have been written.
  EXPECT_EQ(contentsOf("db.txt"), "CREATE TABLE t ( a INTEGER ) ;\n\n spaced ;\n");
}

// An entry that holds '\n' is one entry: left out or written whole, however
// its later lines begin.
TEST_F(DBEngineSaveTest, AnEntryThatHoldsANewlineIsWrittenOrLeftOutWhole) {
  DBEngine engine;
  const std::vector<std::string> entries = {"x <- t ;\nSHOW t ;", "SHOW t ;\nx <- t ;", "\n",
                                            "after ;", "SAVE db ;"};
  const std::string everyLine = storeAll(engine, entries);
  ASSERT_TRUE(engine.save().ok());
  EXPECT_EQ(contentsOf("savefile.txt"), everyLine);
  ASSERT_TRUE(engine.save("db").ok());
  // The first entry is kept with its SHOW line, and the second is left out with its assignment.
  // The entry "\n" gives two newlines, its own and the one that ends it, and these make the two
  // blank lines.
  EXPECT_EQ(contentsOf("db.txt"), "x <- t ;\nSHOW t ;\n\n\nafter ;\n");
}

// Runs end between entries: at a block's end, before a lasting line, after
// it. What is written does not show where they end, and the newest entry is
// left out from whichever run it ends.
TEST_F(DBEngineSaveTest, SaveWritesAcrossRunsAndLeavesOutTheNewestEntryWhereverItLies) {
  const std::string_view text = mappedText("SHOW t ;\nlasting ;\nSAVE db ;\n");
  DBEngine engine;
  std::string everyLine;
  std::string written;
  // Copied lines are added until a second run begins, however large a block is. The bound turns a
  // log that never starts one into a failure and not an endless loop.
  for (size_t i = 0; engine.commandLog().runs().size() < 2; ++i) {
    ASSERT_LT(i, size_t{1} << 22) << "the log never left its first block";
    // One line in every thousand is a SHOW, at 7, 1007 and so on, so the lines left out lie
    // scattered through the first run.
    const bool show = i % 1000 == 7;
    const std::string line = numbered(show ? "SHOW " : "x <- t ; ", static_cast<long long>(i));
    engine.storeCommands(line);
    everyLine += line + "\n";
    written += show ? "" : line + "\n";
  }
  // These views cut text into its lines: 8 bytes from 0, 9 bytes from 9 and, further down, 9 bytes
  // from 19, with a newline after each. They point into lasting text, so the first two share a
  // third run.
  engine.storeCommands(text.substr(0, 8));
  engine.storeCommands(text.substr(9, 9));
  everyLine += "SHOW t ;\nlasting ;\n";
  ASSERT_EQ(engine.commandLog().runs().size(), 3u);
  ASSERT_TRUE(engine.save().ok());
  // The texts are compared inside EXPECT_TRUE, as EXPECT_EQ would print both long strings on a
  // failure.
  EXPECT_TRUE(contentsOf("savefile.txt") == everyLine);
  ASSERT_TRUE(engine.save("db").ok());
  // Neither lasting line is in the file: one is a SHOW, and the other is the newest entry.
  EXPECT_TRUE(contentsOf("db.txt") == written) << "the newest entry ends a run of lasting lines";

  engine.storeCommands("copied ;");
  ASSERT_TRUE(engine.save("db").ok());
  // "lasting ;" is no longer the newest, so it is written now, and "copied ;" is left out in its
  // place.
  EXPECT_TRUE(contentsOf("db.txt") == written + "lasting ;\n") << "it is a copied line";

  // The newest entry is now the SAVE line in lasting text, so "copied ;" appears in the file as
  // well.
  engine.storeCommands(text.substr(19, 9));
  ASSERT_TRUE(engine.save("db").ok());
  EXPECT_TRUE(contentsOf("db.txt") == written + "lasting ;\ncopied ;\n") << "a lasting line again";
}

}  // namespace
