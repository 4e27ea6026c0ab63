/*
 * Checks the selection of rows by the exact text of one column, through the free function equality
 * and through DBEngine::selection. Both are driven by the list that selectionCases builds, so they
 * must agree on the printed text, the order and repeats of the rows, and the result's name and
 * columns. A selection that finds nothing still gives a table named TEMP with the source's
 * columns. Further checks compare the column facts and make sure that the engine's own tables and
 * command log stay as they were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/Condition.h"
#include "storage/DBEngine.h"
#include "tests/unit/TestSupport.h"

namespace {

// The whole captured text is compared with this, so the absence of a newline at its end is part of
// the check.
constexpr const char* kNoAttribute = "Failure to return: the requested attribute does not exist.";

const std::vector<std::string> kFoodColumns = {"Breakfast", "Lunch", "Dinner"};

struct SelectionCase {
  const char* label;
  Relation table;
  std::string attribute;
  std::string value;
  std::string output;
  Shape result;
};

std::vector<SelectionCase> selectionCases() {
  const Relation food = foodTable();
  const Relation repeats =
      tableOf("R", {"k", "v"}, {{"a", "1"}, {"b", "1"}, {"a", "1"}, {"a", "2"}, {"c", "1"}});
  // The rows are (x, y, 1), (y, x, 2) and (x, y, 3). Selecting "x" in "a" must give the rows
  // numbered 1 and 3; testing the second "a" instead would give row 2, and testing either would
  // give all three.
  const Relation twins("Twins", {column("a", {"x", "y", "x"}), column("a", {"y", "x", "y"}),
                                 column("b", {"1", "2", "3"})});
  return {
      {"one matching row",
       food,
       "Breakfast",
       "Waffles",
       "",
       {"TEMP", kFoodColumns, {{"Waffles", "Caesar Salad", "Shrimp"}}}},
      {"a value with a blank inside",
       food,
       "Lunch",
       "Pizza",
       "",
       {"TEMP", kFoodColumns, {{"Biscuits", "Pizza", "Ribs"}}}},
      {"lower case matches nothing", food, "Breakfast", "waffles", "", {"TEMP", kFoodColumns, {}}},
      {"a trailing blank matches nothing",
       food,
       "Breakfast",
       "Waffles ",
       "",
       {"TEMP", kFoodColumns, {}}},
      {"a prefix matches nothing", food, "Breakfast", "Waff", "", {"TEMP", kFoodColumns, {}}},
      {"the value of another column matches nothing",
       food,
       "Breakfast",
       "Steak",
       "",
       {"TEMP", kFoodColumns, {}}},
      {"several rows in order, repeats kept",
       repeats,
       "k",
       "a",
       "",
       {"TEMP", {"k", "v"}, {{"a", "1"}, {"a", "1"}, {"a", "2"}}}},
      {"digits compare as text", repeats, "v", "01", "", {"TEMP", {"k", "v"}, {}}},
      {"the second column",
       repeats,
       "v",
       "1",
       "",
       {"TEMP", {"k", "v"}, {{"a", "1"}, {"b", "1"}, {"a", "1"}, {"c", "1"}}}},
      {"only the first of two equal names is tested",
       twins,
       "a",
       "x",
       "",
       {"TEMP", {"a", "a", "b"}, {{"x", "y", "1"}, {"x", "y", "3"}}}},
      {"an empty value",
       tableOf("E", {"k"}, {{""}, {"e"}, {""}}),
       "k",
       "",
       "",
       {"TEMP", {"k"}, {{""}, {""}}}},
      {"a table without rows", tableOf("E", {"k"}, {}), "k", "a", "", {"TEMP", {"k"}, {}}},
      {"a missing column", food, "breakfast", "Waffles", kNoAttribute, {"TEMP", kFoodColumns, {}}},
      {"a table without columns", Relation("None"), "k", "a", kNoAttribute, {"TEMP", {}, {}}},
  };
}

TEST(SelectionTest, EqualityKeepsTheMatchingRows) {
  for (const SelectionCase& c : selectionCases()) {
    SCOPED_TRACE(c.label);
    const Shape before = shapeOf(c.table);
    // A fresh capture for each case, so text printed by an earlier one cannot satisfy or spoil
    // this comparison.
    CoutCapture out;
    const Relation result = equality(c.attribute, c.value, c.table);
    EXPECT_EQ(out.text(), c.output);
    EXPECT_EQ(shapeOf(result), c.result);
    EXPECT_EQ(shapeOf(c.table), before);
  }
}

TEST(SelectionTest, SelectionGivesWhatEqualityGives) {
  DBEngine engine;
  // One stored table and one logged command give the checks after the loop something to compare: a
  // selection that stored its result or logged itself would change a count.
  engine.createTable(foodTable());
  engine.storeCommands("line ;");
  for (const SelectionCase& c : selectionCases()) {
    SCOPED_TRACE(c.label);
    CoutCapture out;
    const Relation selected = engine.selection(c.attribute, c.value, c.table);
    EXPECT_EQ(out.text(), c.output);
    EXPECT_EQ(shapeOf(selected), c.result);
    EXPECT_EQ(factsOf(selected), factsOf(c.table));
  }
  ASSERT_EQ(engine.getRelations().size(), 1u);
  EXPECT_EQ(shapeOf(engine.getRelations()[0]), shapeOf(foodTable()));
  EXPECT_EQ(engine.commandLog().size(), 1u);
}

TEST(SelectionTest, KeepsColumnFacts) {
  const Relation table("T", {column("id", {"1", "2"}, "INTEGER", true, 0),
                             column("name", {"n", "m"}, "VARCHAR", false, 12)});
  // "2" matches one row and "9" none; the facts must not depend on whether any row is left.
  for (const std::string value : {"2", "9"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(factsOf(equality("id", value, table)), factsOf(table));
  }
  // Takes the failure message off the test's output; its text is checked by the cases above.
  CoutCapture out;
  EXPECT_EQ(factsOf(equality("missing", "1", table)), factsOf(table));
}

}  // namespace
