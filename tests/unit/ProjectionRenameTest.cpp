/*
 * Runs projection and rename of DBEngine over tables of cases and compares whole relations, not
 * single cells. Projection takes a const table and returns a new relation, so its tests check the
 * result and that the source kept its shape. Rename changes the table it is given and reports
 * failure only as text on standard output, so each case pairs the expected text with the names
 * expected afterwards. CoutCapture therefore has to exist before the engine is called.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/DBEngine.h"
#include "tests/unit/TestSupport.h"

namespace {

using Names = std::vector<std::string>;

// Rename returns nothing these tests could check, so the printed message tells the two failures
// apart. Both texts end in a newline, which belongs to the comparison.
constexpr const char* kCountsDiffer = "FAILURE TO RENAME: number of attributes do not match.\n";
constexpr const char* kNamesDiffer =
    "FAILURE TO RENAME: the attributes to be renamed do not exist in the relation.\n";

TEST(ProjectionTest, Columns) {
  struct Case {
    const char* label;
    Relation table;
    Names requested;
    Shape result;
  };
  const Relation food = foodTable();
  // Column a appears twice with different values, so a result shows which of the two was taken and
  // in what order.
  const Relation twins("Twins",
                       {column("a", {"1", "2"}), column("b", {"x", "y"}), column("a", {"3", "4"})});
  // The result follows the requested names from left to right, and each name brings all columns
  // that match it exactly. Asking twins for b, a gives b, a, a, and a, a gives four columns.
  // Unknown names are skipped without a message. Rows are never merged: projecting (x,1) and (x,2)
  // on k leaves x twice.
  const std::vector<Case> cases = {
      {"requested order, not table order",
       food,
       {"Dinner", "Breakfast"},
       {"Food Projection",
        {"Dinner", "Breakfast"},
        {{"Steak", "Pancakes"}, {"Shrimp", "Waffles"}, {"Ribs", "Biscuits"}}}},
      {"names compare exactly", food, {"breakfast", "Breakfast ", ""}, {"Food Projection", {}, {}}},
      {"a missing name adds nothing",
       food,
       {"Supper", "Lunch", "Supper"},
       {"Food Projection", {"Lunch"}, {{"Turkey Sandwich"}, {"Caesar Salad"}, {"Pizza"}}}},
      {"a name twice gives its column twice",
       food,
       {"Lunch", "Lunch"},
       {"Food Projection",
        {"Lunch", "Lunch"},
        {{"Turkey Sandwich", "Turkey Sandwich"},
         {"Caesar Salad", "Caesar Salad"},
         {"Pizza", "Pizza"}}}},
      {"no names", food, {}, {"Food Projection", {}, {}}},
      {"rows that become equal stay",
       tableOf("T", {"k", "v"}, {{"x", "1"}, {"x", "2"}}),
       {"k"},
       {"T Projection", {"k"}, {{"x"}, {"x"}}}},
      {"a name that several columns share brings all of them",
       twins,
       {"b", "a"},
       {"Twins Projection", {"b", "a", "a"}, {{"x", "1", "3"}, {"y", "2", "4"}}}},
      {"and twice brings them twice",
       twins,
       {"a", "a"},
       {"Twins Projection", {"a", "a", "a", "a"}, {{"1", "3", "1", "3"}, {"2", "4", "2", "4"}}}},
      {"an operator's result",
       tableOf("TEMP", {"k"}, {{"1"}}),
       {"k"},
       {"TEMP Projection", {"k"}, {{"1"}}}},
      {"a table without columns", Relation("None"), {"a"}, {"None Projection", {}, {}}},
      {"a table without rows", tableOf("E", {"k", "v"}, {}), {"v"}, {"E Projection", {"v"}, {}}},
  };
  const DBEngine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Taken before the call, so the last check of the loop can show that projection left its
    // source alone.
    const Shape before = shapeOf(c.table);
    CoutCapture out;
    const Relation result = engine.projection(c.requested, c.table);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(shapeOf(result), c.result);
    // The size is the number of columns, so it is compared with the width of the result and not
    // with its rows.
    EXPECT_EQ(result.getSize(), static_cast<int32_t>(c.result.columns.size()));
    EXPECT_EQ(shapeOf(c.table), before);
  }
}

// Type, key flag and length must travel with each column when the order changes. The three columns
// differ in type and length, so facts attached to the wrong column would show.
TEST(ProjectionTest, KeepsColumnFacts) {
  const DBEngine engine;
  const Relation table(
      "T", {column("id", {"1"}, "INTEGER", true, 0), column("name", {"n"}, "VARCHAR", false, 12),
            column("note", {"z"}, "VARCHAR(30)", true, 30)});
  EXPECT_EQ(
      factsOf(engine.projection({"note", "id"}, table)),
      (std::vector<ColumnFacts>{{"note", "VARCHAR(30)", true, 30}, {"id", "INTEGER", true, 0}}));
}

TEST(RenameTest, Names) {
  struct Case {
    const char* label;
    Names columns;
    Names oldNames;
    Names newNames;
    std::string output;
    Names after;
  };
  // Old names must list the table's columns in full and in order, after the two lists have passed
  // the count test. Renaming then goes step by step, each step changing the first column that
  // bears the old name at that moment. For a, b, c to c, x, y the names run c, b, c, then c, x, c,
  // then y, x, c. The swap of a and b ends where it began for the same reason: b, b after the
  // first step, a, b after the second.
  const std::vector<Case> cases = {
      {"every column in order", {"a", "b"}, {"a", "b"}, {"c", "d"}, "", {"c", "d"}},
      {"names swapped step by step", {"a", "b"}, {"a", "b"}, {"b", "a"}, "", {"a", "b"}},
      {"a later step sees an earlier new name",
       {"a", "b", "c"},
       {"a", "b", "c"},
       {"c", "x", "y"},
       "",
       {"y", "x", "c"}},
      {"shared old names in column order", {"a", "a"}, {"a", "a"}, {"x", "y"}, "", {"x", "y"}},
      {"to the same names", {"a", "b"}, {"a", "b"}, {"a", "b"}, "", {"a", "b"}},
      {"to names already in use", {"a", "b"}, {"a", "b"}, {"b", "b"}, "", {"b", "b"}},
      {"no columns, no names", {}, {}, {}, "", {}},
      {"old names in another order", {"a", "b"}, {"b", "a"}, {"c", "d"}, kNamesDiffer, {"a", "b"}},
      {"some of the columns", {"a", "b"}, {"a"}, {"c"}, kNamesDiffer, {"a", "b"}},
      {"more old names than columns",
       {"a", "b"},
       {"a", "b", "c"},
       {"x", "y", "z"},
       kNamesDiffer,
       {"a", "b"}},
      {"old names differ in case", {"a", "b"}, {"a", "B"}, {"c", "d"}, kNamesDiffer, {"a", "b"}},
      {"fewer new names", {"a", "b"}, {"a", "b"}, {"c"}, kCountsDiffer, {"a", "b"}},
      {"more new names", {"a", "b"}, {"a"}, {"c", "d"}, kCountsDiffer, {"a", "b"}},
      {"the count test comes first", {"a", "b"}, {"x", "y", "z"}, {"c"}, kCountsDiffer, {"a", "b"}},
      {"names for a table without columns", {}, {"a"}, {"b"}, kNamesDiffer, {}},
  };
  const DBEngine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Starts as one empty row, which gains a cell for each column built below.
    Rows rows{{}};
    std::vector<Attribute> columns;
    for (size_t i = 0; i < c.columns.size(); ++i) {
      // Each column gets its own value and length, and neighbours differ in type. Column 0 is a
      // VARCHAR key of length 5 holding "0", column 1 an INTEGER of length 6 holding "1", so
      // columns that trade places are noticed even when their names are equal.
      columns.push_back(column(c.columns[i], {std::to_string(i)}, i % 2 ? "INTEGER" : "VARCHAR",
                               i == 0, static_cast<int32_t>(i + 5)));
      rows[0].push_back(std::to_string(i));
    }
    // A table without columns has no rows, so the empty row must go or the expected shape would
    // have one row too many.
    if (columns.empty()) {
      rows.clear();
    }
    Relation table("Named", columns);
    const std::vector<ColumnFacts> factsBefore = factsOf(table);
    CoutCapture out;
    engine.rename(table, c.oldNames, c.newNames);
    EXPECT_EQ(out.text(), c.output);
    EXPECT_EQ(shapeOf(table), (Shape{"Named", c.after, rows}));
    const std::vector<ColumnFacts> factsAfter = factsOf(table);
    // The loop below indexes both vectors by the same i, so unequal sizes have to end the test
    // here.
    ASSERT_EQ(factsAfter.size(), factsBefore.size());
    for (size_t i = 0; i < factsAfter.size(); ++i) {
      EXPECT_EQ(factsAfter[i].type, factsBefore[i].type);
      EXPECT_EQ(factsAfter[i].key, factsBefore[i].key);
      EXPECT_EQ(factsAfter[i].length, factsBefore[i].length);
    }
  }
}

}  // namespace
