/*
 * Runs DBEngine's setUnion, setDiff and crossProduct over small hand-written tables and compares
 * name, column names, rows and printed text with what is expected. Union and difference cases go
 * through two runners: one takes the tables as written, the other surrounds them with filler rows
 * so that the operands are large. Further tests build their rows in loops, to reach chunk edges,
 * index sizes and long runs, and work out the expected rows beside them. Others check column
 * facts, the catalog, and the refusal of a product with too many rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/DBEngine.h"
#include "storage/RowSet.h"
#include "storage/TextList.h"
#include "tests/unit/TestSupport.h"

namespace {

using Names = std::vector<std::string>;

// Both messages end by saying that the first relation is returned. The cases that expect them
// therefore also expect the first operand's own name, rows and repeats, where a successful result
// is named TEMP.
constexpr const char* kUnionFails =
    "Failure to union: the relations are not union-compatible.\nreturning the first relation.\n";
constexpr const char* kDiffFails =
    "Failure to diff: the relations are not union-compatible.\nreturning the first relation.\n";

// One call of a two-operand operator. The output must match all that the call writes to std::cout,
// so an empty string demands silence, and the result includes the table's name as well as its
// columns and rows.
struct BinaryCase {
  const char* label;
  Relation first;
  Relation second;
  std::string output;
  Shape result;
};

const Names kv = {"k", "v"};

// The same table with filler rows before and after its own; filler values
// occur in no case, and keep the column facts.
Relation padded(const Relation& table, const std::string& tag, size_t before, size_t after) {
  // This is a copy of the table's columns, emptied below but keeping name, type, key and length,
  // so that the filler can go in ahead of the table's own values.
  std::vector<Attribute> columns = table.getAttributes();
  for (Attribute& attribute : columns) {
    attribute.clearAllValues();
  }
  // Every value carries its tag, place, row and column number, as in "sharedbefore0/1" after the
  // leading \x01 byte. Two tables padded with the same tag and place thus hold equal filler rows,
  // and a different tag or place gives rows that match nothing. Column names play no part in the
  // values.
  auto fill = [&](size_t count, const std::string& where) {
    for (size_t row = 0; row < count; ++row) {
      for (size_t c = 0; c < columns.size(); ++c) {
        columns[c].addCell("\x01" + tag + where + std::to_string(row) + "/" + std::to_string(c));
      }
    }
  };
  fill(before, "before");
  // The values are read from the table again, because the copies in columns were emptied above.
  const std::vector<Attribute> own = table.getAttributes();
  // Cells go in column by column here. Each column gains the same number of values, so the rows
  // still line up once the loop ends.
  for (size_t c = 0; c < columns.size(); ++c) {
    for (const std::string& value : own[c].getValues()) {
      columns[c].addCell(value);
    }
  }
  fill(after, "after");
  return Relation(table.getTableName(), columns);
}

// Runs one operator over a table of cases; the operands must come back as
// they went in.
template <typename Operator>
void runCases(const std::vector<BinaryCase>& cases, Operator op) {
  // One engine serves all the cases, and none of them creates a table in it: the operands are
  // passed in directly.
  const DBEngine engine;
  for (const BinaryCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Both shapes are taken before the call, so that the last two checks can tell whether the
    // operator changed an operand it was only meant to read.
    const Shape firstBefore = shapeOf(c.first);
    const Shape secondBefore = shapeOf(c.second);
    // A new capture for each case keeps the text of one case out of the next one's comparison.
    CoutCapture out;
    const Relation result = op(engine, c.first, c.second);
    EXPECT_EQ(out.text(), c.output);
    EXPECT_EQ(shapeOf(result), c.result);
    EXPECT_EQ(shapeOf(c.first), firstBefore);
    EXPECT_EQ(shapeOf(c.second), secondBefore);
  }
}

// The cases again with many more rows, so that no shortcut for small
// operands decides them. The first operand gains rows in front that the
// second shares in front (a union adds none of them twice) or lacks (a
// difference keeps them); the second also gains rows of its own at the end
// that a union appends and a difference ignores.
enum class Padding { kUnion, kDiff };

// Expected rows are derived from the small case: the filler in front, the case's own result, then
// for a successful union the filler at the end. The union case that yields a, b and c so becomes
// 40 + 3 + 40 = 83 rows, and the difference case that leaves b and c becomes 40 + 2 = 42.
template <typename Operator>
void runPaddedCases(const std::vector<BinaryCase>& cases, Padding padding, Operator op) {
  const DBEngine engine;
  constexpr size_t kFiller = 40;
  // Each padded operand has at least kFiller rows, so this keeps both of them above the
  // small-operand limit. If that limit is raised to 40 or more, the build stops here instead of
  // the padded cases quietly testing the small path again; kFiller must then grow too.
  static_assert(kFiller > static_cast<size_t>(kSmallOperandRows),
                "the padded cases must reach the hashed path");
  for (const BinaryCase& c : cases) {
    // A relation's getSize counts columns, not rows. A table without columns has nowhere to put
    // filler, so such cases are left to runCases, while a table with columns but no rows is padded
    // like the others.
    if (c.first.getSize() == 0 || c.second.getSize() == 0) {
      continue;
    }
    SCOPED_TRACE(std::string(c.label) + ", padded");
    const Relation first = padded(c.first, "shared", kFiller, 0);
    const Relation second = padding == Padding::kUnion
                                ? padded(c.second, "shared", kFiller, kFiller)
                                : padded(c.second, "second", 0, kFiller);
    Shape expected = c.result;
    // Padding an empty table that has the result's columns yields just the filler rows. They equal
    // those at the front of the first operand, since the filler depends on the column's position
    // and not on its name.
    Rows rows = shapeOf(padded(tableOf("P", expected.columns, {}), "shared", kFiller, 0)).rows;
    rows.insert(rows.end(), expected.rows.begin(), expected.rows.end());
    // A case that expects a message gets its first operand back unchanged, so the second operand's
    // trailing filler must not appear. A union that succeeds appends those rows after all the
    // others.
    if (padding == Padding::kUnion && c.output.empty()) {
      Rows extra = shapeOf(padded(tableOf("P", expected.columns, {}), "shared", 0, kFiller)).rows;
      rows.insert(rows.end(), extra.begin(), extra.end());
    }
    expected.rows = rows;
    CoutCapture out;
    const Relation result = op(engine, first, second);
    EXPECT_EQ(out.text(), c.output);
    EXPECT_EQ(shapeOf(result), expected);
  }
}

// The union keeps each row of the first operand, repeats included, then appends the rows of the
// second that have not appeared yet, in the second's order. With (m, 0) first and z, a, z, m
// second, the result is m, z, a.
TEST(SetUnionTest, Rows) {
  const Relation repeated = tableOf("R", kv, {{"a", "1"}, {"a", "1"}, {"b", "2"}});
  // Strings with a NUL inside are built with an explicit length, because a bare literal would end
  // at the NUL. Those cases guard against comparing rows by their joined text: (ab, c) and (a, bc)
  // both run together to abc, yet are different rows.
  const std::vector<BinaryCase> cases = {
      {"a table with itself keeps its repeated rows",
       repeated,
       repeated,
       "",
       {"TEMP", kv, {{"a", "1"}, {"a", "1"}, {"b", "2"}}}},
      {"rows of the second added once, in its order",
       tableOf("A", kv, {{"a", "1"}, {"b", "2"}}),
       tableOf("B", kv, {{"b", "2"}, {"c", "3"}, {"c", "3"}}),
       "",
       {"TEMP", kv, {{"a", "1"}, {"b", "2"}, {"c", "3"}}}},
      {"second's order wins for new rows",
       tableOf("A", kv, {{"m", "0"}}),
       tableOf("B", kv, {{"z", "9"}, {"a", "1"}, {"z", "9"}, {"m", "0"}}),
       "",
       {"TEMP", kv, {{"m", "0"}, {"z", "9"}, {"a", "1"}}}},
      {"an empty first operand",
       tableOf("A", kv, {}),
       tableOf("B", kv, {{"x", "1"}, {"x", "1"}, {"y", "1"}}),
       "",
       {"TEMP", kv, {{"x", "1"}, {"y", "1"}}}},
      {"an empty second operand",
       tableOf("A", kv, {{"a", "1"}, {"a", "1"}}),
       tableOf("B", kv, {}),
       "",
       {"TEMP", kv, {{"a", "1"}, {"a", "1"}}}},
      {"values compare exactly",
       tableOf("A", kv, {{"a", "1"}}),
       tableOf("B", kv, {{"A", "1"}, {"a", "01"}, {"a ", "1"}, {"a", "1"}}),
       "",
       {"TEMP", kv, {{"a", "1"}, {"A", "1"}, {"a", "01"}, {"a ", "1"}}}},
      {"a partial match is no match",
       tableOf("A", kv, {{"a", "1"}, {"b", "2"}}),
       tableOf("B", kv, {{"a", "2"}, {"b", "1"}}),
       "",
       {"TEMP", kv, {{"a", "1"}, {"b", "2"}, {"a", "2"}, {"b", "1"}}}},
      {"values that run together differently are different rows",
       tableOf("A", kv, {{"ab", "c"}, {std::string("a\0b", 3), "c"}, {"a|", "b"}}),
       tableOf("B", kv,
               {{"a", "bc"}, {"a", std::string("b\0c", 3)}, {"a", "|b"}, {"", "abc"}, {"abc", ""}}),
       "",
       {"TEMP",
        kv,
        {{"ab", "c"},
         {std::string("a\0b", 3), "c"},
         {"a|", "b"},
         {"a", "bc"},
         {"a", std::string("b\0c", 3)},
         {"a", "|b"},
         {"", "abc"},
         {"abc", ""}}}},
      {"types do not matter, the first operand's stay",
       Relation("A", {column("k", {"1"}, "INTEGER"), column("v", {"x"}, "VARCHAR", true, 3)}),
       Relation("B", {column("k", {"2"}, "VARCHAR(5)"), column("v", {"y"}, "INTEGER")}),
       "",
       {"TEMP", kv, {{"1", "x"}, {"2", "y"}}}},
      {"two tables without columns", Relation("A"), Relation("B"), "", {"TEMP", {}, {}}},
      {"names in another order",
       tableOf("A", kv, {{"a", "1"}, {"a", "1"}}),
       tableOf("B", {"v", "k"}, {{"b", "2"}}),
       kUnionFails,
       {"A", kv, {{"a", "1"}, {"a", "1"}}}},
      {"fewer columns",
       tableOf("A", kv, {{"a", "1"}}),
       tableOf("B", {"k"}, {{"b"}}),
       kUnionFails,
       {"A", kv, {{"a", "1"}}}},
      {"names differ in case",
       tableOf("A", kv, {{"a", "1"}}),
       tableOf("B", {"k", "V"}, {{"b", "2"}}),
       kUnionFails,
       {"A", kv, {{"a", "1"}}}},
      {"a first operand without columns",
       Relation("A"),
       tableOf("B", kv, {{"b", "2"}}),
       kUnionFails,
       {"A", {}, {}}},
      {"a second operand without columns",
       tableOf("TEMP", kv, {{"a", "1"}}),
       Relation("B"),
       kUnionFails,
       {"TEMP", kv, {{"a", "1"}}}},
  };
  // The wrapper gives the member function the call form that both runners expect: engine, first
  // operand, second operand.
  const auto setUnion = [](const DBEngine& engine, const Relation& first, const Relation& second) {
    return engine.setUnion(first, second);
  };
  runCases(cases, setUnion);
  runPaddedCases(cases, Padding::kUnion, setUnion);
}

// The two operands agree in column names only. Type, key flag and length differ in both columns,
// so a fact taken from the second operand would show up in the comparison.
TEST(SetUnionTest, KeepsTheFirstOperandsColumnFacts) {
  const DBEngine engine;
  const Relation first(
      "A", {column("k", {"1"}, "INTEGER", true, 0), column("v", {"x"}, "VARCHAR", false, 3)});
  const Relation second(
      "B", {column("k", {"2"}, "VARCHAR", false, 9), column("v", {"y"}, "INTEGER", true, 1)});
  EXPECT_EQ(factsOf(engine.setUnion(first, second)), factsOf(first));
}

// A difference removes every occurrence of a row found in the second operand and keeps the rest in
// order. Taking (a, 1) from a, b, a, c leaves b, c. Repeats or unknown rows in the second operand
// change nothing, and a row must match in all its columns to go.
TEST(SetDiffTest, Rows) {
  const Relation mixed = tableOf("R", kv, {{"a", "1"}, {"b", "2"}, {"a", "1"}, {"c", "3"}});
  const std::vector<BinaryCase> cases = {
      {"a table with itself", mixed, mixed, "", {"TEMP", kv, {}}},
      {"every occurrence goes",
       mixed,
       tableOf("B", kv, {{"a", "1"}}),
       "",
       {"TEMP", kv, {{"b", "2"}, {"c", "3"}}}},
      {"neighbouring equal rows all go",
       tableOf("A", kv, {{"a", "1"}, {"a", "1"}, {"a", "1"}, {"b", "2"}, {"a", "1"}}),
       tableOf("B", kv, {{"a", "1"}}),
       "",
       {"TEMP", kv, {{"b", "2"}}}},
      {"several rows of the second",
       mixed,
       tableOf("B", kv, {{"c", "3"}, {"z", "0"}, {"a", "1"}, {"c", "3"}}),
       "",
       {"TEMP", kv, {{"b", "2"}}}},
      {"a partial match removes nothing",
       mixed,
       tableOf("B", kv, {{"a", "2"}, {"b", "1"}, {"c", "03"}, {"A", "1"}}),
       "",
       {"TEMP", kv, {{"a", "1"}, {"b", "2"}, {"a", "1"}, {"c", "3"}}}},
      {"values that run together differently are different rows",
       tableOf("A", kv, {{"ab", "c"}, {std::string("a\0b", 3), "c"}, {"x", "y"}}),
       tableOf("B", kv, {{"a", "bc"}, {"a", std::string("b\0c", 3)}, {"abc", ""}}),
       "",
       {"TEMP", kv, {{"ab", "c"}, {std::string("a\0b", 3), "c"}, {"x", "y"}}}},
      {"an empty second operand",
       mixed,
       tableOf("B", kv, {}),
       "",
       {"TEMP", kv, shapeOf(mixed).rows}},
      {"an empty first operand",
       tableOf("A", kv, {}),
       tableOf("B", kv, {{"a", "1"}}),
       "",
       {"TEMP", kv, {}}},
      {"two tables without columns", Relation("A"), Relation("B"), "", {"TEMP", {}, {}}},
      {"names in another order",
       mixed,
       tableOf("B", {"v", "k"}, {{"1", "a"}}),
       kDiffFails,
       {"R", kv, shapeOf(mixed).rows}},
      {"more columns",
       tableOf("A", kv, {{"a", "1"}}),
       tableOf("B", {"k", "v", "w"}, {{"a", "1", "x"}}),
       kDiffFails,
       {"A", kv, {{"a", "1"}}}},
      {"a second operand without columns",
       tableOf("A", kv, {{"a", "1"}}),
       Relation("B"),
       kDiffFails,
       {"A", kv, {{"a", "1"}}}},
  };
  const auto setDiff = [](const DBEngine& engine, const Relation& first, const Relation& second) {
    return engine.setDiff(first, second);
  };
  runCases(cases, setDiff);
  runPaddedCases(cases, Padding::kDiff, setDiff);
}

// The row (2, y) is removed and (1, x) stays, so the facts are checked on a result that really
// lost a row, not on a plain copy of the first operand.
TEST(SetDiffTest, KeepsTheFirstOperandsColumnFacts) {
  const DBEngine engine;
  const Relation first("A", {column("k", {"1", "2"}, "INTEGER", true, 0),
                             column("v", {"x", "y"}, "VARCHAR", false, 3)});
  const Relation second(
      "B", {column("k", {"2"}, "VARCHAR", false, 9), column("v", {"y"}, "INTEGER", true, 1)});
  const Relation result = engine.setDiff(first, second);
  EXPECT_EQ(factsOf(result), factsOf(first));
  EXPECT_EQ(shapeOf(result), (Shape{"TEMP", kv, {{"1", "x"}}}));
}

// Each row of the first operand is paired with all rows of the second before the next one's turn,
// so three rows by two give six. An operand without rows or without columns leaves no rows, but
// the columns of both operands still appear, the first's ahead of the second's.
TEST(CrossProductTest, Rows) {
  const Relation food = foodTable();
  const Relation moar = moarFoodTable();
  const std::vector<BinaryCase> cases = {
      {"three rows by two",
       food,
       moar,
       "",
       {"TEMP",
        {"Breakfast", "Lunch", "Dinner", "Dessert", "Snack"},
        {{"Pancakes", "Turkey Sandwich", "Steak", "Cake", "Chips"},
         {"Pancakes", "Turkey Sandwich", "Steak", "Pie", "Popcorn"},
         {"Waffles", "Caesar Salad", "Shrimp", "Cake", "Chips"},
         {"Waffles", "Caesar Salad", "Shrimp", "Pie", "Popcorn"},
         {"Biscuits", "Pizza", "Ribs", "Cake", "Chips"},
         {"Biscuits", "Pizza", "Ribs", "Pie", "Popcorn"}}}},
      {"shared names stay twice, repeated rows stay",
       tableOf("A", {"x"}, {{"1"}, {"1"}}),
       tableOf("B", {"x", "y"}, {{"p", "q"}}),
       "",
       {"TEMP", {"x", "x", "y"}, {{"1", "p", "q"}, {"1", "p", "q"}}}},
      {"a table with itself",
       tableOf("A", {"x"}, {{"1"}, {"2"}}),
       tableOf("A", {"x"}, {{"1"}, {"2"}}),
       "",
       {"TEMP", {"x", "x"}, {{"1", "1"}, {"1", "2"}, {"2", "1"}, {"2", "2"}}}},
      {"a first operand without rows",
       tableOf("A", kv, {}),
       moar,
       "",
       {"TEMP", {"k", "v", "Dessert", "Snack"}, {}}},
      {"a second operand without rows",
       moar,
       tableOf("A", kv, {}),
       "",
       {"TEMP", {"Dessert", "Snack", "k", "v"}, {}}},
      {"a first operand without columns",
       Relation("A"),
       moar,
       "",
       {"TEMP", {"Dessert", "Snack"}, {}}},
      {"a second operand without columns",
       moar,
       Relation("B"),
       "",
       {"TEMP", {"Dessert", "Snack"}, {}}},
      {"two tables without columns", Relation("A"), Relation("B"), "", {"TEMP", {}, {}}},
  };
  // These cases run only as written. Filler rows would multiply with the other operand's rows,
  // which the expected rows built in runPaddedCases do not allow for.
  runCases(cases, [](const DBEngine& engine, const Relation& first, const Relation& second) {
    return engine.crossProduct(first, second);
  });
}

// Both operands have a column named id, with different type, length and value, so the test can
// tell which of the two a lookup by name returns.
TEST(CrossProductTest, KeepsEveryColumnsFactsAndFindsTheFirstOfASharedName) {
  const DBEngine engine;
  const Relation first(
      "A", {column("id", {"1"}, "INTEGER", true, 0), column("name", {"n"}, "VARCHAR", false, 8)});
  const Relation second("B", {column("id", {"2"}, "VARCHAR(4)", true, 4)});
  Relation result = engine.crossProduct(first, second);
  // Sizes of relations are column counts: 2 + 1 = 3, with the shared name counted twice.
  EXPECT_EQ(result.getSize(), first.getSize() + second.getSize());
  EXPECT_EQ(factsOf(result), (std::vector<ColumnFacts>{{"id", "INTEGER", true, 0},
                                                       {"name", "VARCHAR", false, 8},
                                                       {"id", "VARCHAR(4)", true, 4}}));
  const Attribute* id = result.getAttributeByName("id");
  // This must stop the test on failure, because the checks below dereference the pointer.
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->getType(), "INTEGER");
  EXPECT_EQ(id->getValues(), (std::vector<std::string>{"1"}));
}

// A product is fed back into all three operators, which shows that its columns have equal lengths
// and its rows can be looked up like those of a table built directly.
TEST(CrossProductTest, ResultServesAsAnOperand) {
  const DBEngine engine;
  const Relation product = engine.crossProduct(tableOf("A", {"x"}, {{"1"}, {"2"}}),
                                               tableOf("B", {"y"}, {{"a"}, {"b"}, {"a"}}));
  // The second operand repeats its row a, so (1, a) and (2, a) each occur twice among the 2 * 3 =
  // 6 rows.
  const Rows rows = {{"1", "a"}, {"1", "b"}, {"1", "a"}, {"2", "a"}, {"2", "b"}, {"2", "a"}};
  for (const Attribute& attribute : product.getAttributes()) {
    EXPECT_EQ(attribute.getSize(), 6);
  }
  // The union with itself finds every row of the second operand in the first, so it adds nothing
  // and keeps the repeats. The difference below drops both (1, a) rows and leaves four.
  EXPECT_EQ(shapeOf(engine.setUnion(product, product)), (Shape{"TEMP", {"x", "y"}, rows}));
  EXPECT_EQ(shapeOf(engine.setDiff(product, tableOf("D", {"x", "y"}, {{"1", "a"}}))),
            (Shape{"TEMP", {"x", "y"}, {{"1", "b"}, {"2", "a"}, {"2", "b"}, {"2", "a"}}}));
  EXPECT_EQ(shapeOf(engine.crossProduct(product, tableOf("C", {"z"}, {{"q"}}))).rows.size(), 6u);
}

TEST(SetOperatorsTest, ManyRows) {
  // Enough rows to outgrow any first guess at a row index.
  Rows first;
  Rows second;
  Rows unionRows;
  Rows diffRows;
  for (int i = 0; i < 3000; ++i) {
    // Key numbers wrap at 1500, so rows 0 and 1500 both start with k0 and differ only in the
    // second column. A lookup that relied on the first column alone would give wrong rows.
    first.push_back({numbered("k", i % 1500), std::to_string(i)});
  }
  unionRows = first;
  // The comparison uses i before it is decremented, so the body sees 5999 down to 1000. Each row
  // goes in twice, and only numbers from 3000 on are new to the first operand, so the union
  // appends those once each, in falling order: 3000 + 3000 = 6000 rows.
  for (int i = 6000; i-- > 1000;) {
    Row row = {numbered("k", i % 1500), std::to_string(i)};
    second.push_back(row);
    second.push_back(row);
    if (i >= 3000) {
      unionRows.push_back(row);
    }
  }
  // The second operand starts at number 1000, so just the first 1000 rows survive the difference.
  for (int i = 0; i < 1000; ++i) {
    diffRows.push_back(first[i]);
  }
  const DBEngine engine;
  const Relation a = tableOf("A", kv, first);
  const Relation b = tableOf("B", kv, second);
  EXPECT_EQ(shapeOf(engine.setUnion(a, b)), (Shape{"TEMP", kv, unionRows}));
  EXPECT_EQ(shapeOf(engine.setDiff(a, b)), (Shape{"TEMP", kv, diffRows}));
}

// The rows a result takes are found in runs, 64 rows at a time where they
// are alike: runs that start, end or break at those edges, and at the end of
// the table, keep every row and its order.
TEST(SetOperatorsTest, RunsOfTakenRowsAtEveryEdge) {
  // The function decides from a row's index and the row count whether the first operand holds the
  // row. The rows it turns down are the ones both operators must take from the full table.
  struct Pattern {
    const char* label;
    bool (*inFirst)(int i, int n);
  };
  const std::vector<Pattern> patterns = {
      {"none", [](int, int) { return false; }},
      {"all", [](int, int) { return true; }},
      {"every other", [](int i, int) { return i % 2 == 0; }},
      {"every third", [](int i, int) { return i % 3 == 1; }},
      {"the last of each 64", [](int i, int) { return i % 64 == 63; }},
      {"the first of each 64", [](int i, int) { return i % 64 == 0; }},
      {"a run across an edge", [](int i, int) { return i >= 60 && i < 70; }},
      {"the first 64", [](int i, int) { return i < 64; }},
      {"alternate blocks of 64", [](int i, int) { return (i / 64) % 2 == 0; }},
      {"the last row", [](int i, int n) { return i == n - 1; }},
      {"all but the last row", [](int i, int n) { return i != n - 1; }},
  };
  const DBEngine engine;
  // The counts lie below, at and just past multiples of 64: 65 leaves a single row after a full
  // block, 130 leaves two after two blocks. With 9 rows some patterns pick nothing, such as the
  // last of each 64, so empty operands occur as well.
  for (int n : {9, 63, 64, 65, 128, 130, 200}) {
    for (const Pattern& pattern : patterns) {
      SCOPED_TRACE(std::to_string(n) + " rows, in the first: " + pattern.label);
      Rows first;
      Rows second;
      Rows notInFirst;
      for (int i = 0; i < n; ++i) {
        const Row row = {numbered("k", i), std::to_string(i)};
        second.push_back(row);
        (pattern.inFirst(i, n) ? first : notInFirst).push_back(row);
      }
      Rows unionRows = first;
      unionRows.insert(unionRows.end(), notInFirst.begin(), notInFirst.end());
      const Relation a = tableOf("A", kv, first);
      const Relation b = tableOf("B", kv, second);
      // The table b holds all n rows and a the picked ones. The union therefore appends the
      // unpicked rows to a, and the difference b minus a consists of those same rows.
      EXPECT_EQ(shapeOf(engine.setUnion(a, b)), (Shape{"TEMP", kv, unionRows}));
      EXPECT_EQ(shapeOf(engine.setDiff(b, a)), (Shape{"TEMP", kv, notInFirst}));
    }
  }
}

// Operands longer than a chunk of value handles: the difference's
// result shares whole chunks of its first operand where a kept stretch lines
// up with them, the union copies runs of its second; the result and the
// operands must then change apart.
TEST(SetOperatorsTest, ResultsSharingChunksChangeApartFromTheirOperands) {
  constexpr int kChunk = static_cast<int>(TextList::kChunkSize);
  // Four full chunks and a partly filled fifth, so that the kept rows include whole chunks as well
  // as a short tail.
  const int n = 4 * kChunk + 10;
  Rows first;
  for (int i = 0; i < n; ++i) {
    first.push_back({numbered("k", i), std::to_string(i % 7)});
  }
  // The second operand takes away exactly the second chunk, then one row near the end. What the
  // difference keeps is chunk 0, then rows 2 * kChunk to n - 4, then the last two rows. The row
  // "only in the second" matters to the union alone.
  Rows second(first.begin() + kChunk, first.begin() + 2 * kChunk);
  second.push_back(first[n - 3]);
  const Row extra = {"only in the second", "x"};
  second.push_back(extra);
  Rows diffRows(first.begin(), first.begin() + kChunk);
  diffRows.insert(diffRows.end(), first.begin() + 2 * kChunk, first.begin() + (n - 3));
  diffRows.insert(diffRows.end(), first.begin() + (n - 2), first.end());
  Rows unionRows = first;
  unionRows.push_back(extra);

  const DBEngine engine;
  Relation a = tableOf("A", kv, first);
  const Relation b = tableOf("B", kv, second);
  Relation difference = engine.setDiff(a, b);
  Relation together = engine.setUnion(a, b);
  EXPECT_EQ(shapeOf(difference), (Shape{"TEMP", kv, diffRows}));
  EXPECT_EQ(shapeOf(together), (Shape{"TEMP", kv, unionRows}));

  const Row added = {"added", "y"};
  // From here each table is changed on its own and the expected rows get the same edits. If a
  // change reached a chunk that another table also uses, one of the four comparisons below would
  // show it. Table b is never edited and must still equal its original rows.
  difference.removeTuple(0);
  difference.insertTuple(added);
  // This position lies inside the second chunk, away from the chunks edited in the other two
  // tables.
  together.removeTuple(kChunk + 1);
  a.removeTuple(1);
  a.insertTuple({"added to a", "z"});
  diffRows.erase(diffRows.begin());
  diffRows.push_back(added);
  unionRows.erase(unionRows.begin() + (kChunk + 1));
  first.erase(first.begin() + 1);
  first.push_back({"added to a", "z"});
  EXPECT_EQ(shapeOf(difference), (Shape{"TEMP", kv, diffRows}));
  EXPECT_EQ(shapeOf(together), (Shape{"TEMP", kv, unionRows}));
  EXPECT_EQ(shapeOf(a), (Shape{"A", kv, first}));
  EXPECT_EQ(shapeOf(b), (Shape{"B", kv, second}));
}

// Row counts at and around the powers of two where the row index's table
// fills up if its capacity rule is off by one: the lookup of the first
// operand's row that the second lacks is then the probe that would never end.
TEST(SetOperatorsTest, OperandsAtTheIndexCapacityEdges) {
  const DBEngine engine;
  for (int n : {15, 16, 17, 32, 33}) {
    SCOPED_TRACE(n);
    Rows second;
    for (int i = 0; i < n; ++i) {
      second.push_back({numbered("k", i), std::to_string(i)});
    }
    const Row extra = {"only in the first", "x"};
    // The first operand drops the second's front row and gains one of its own, so both have n rows
    // and each lacks exactly one row of the other. The differences in both directions are then
    // single rows, and the union has n + 1.
    Rows first(second.begin() + 1, second.end());
    first.push_back(extra);
    Rows unionRows = first;
    unionRows.push_back(second.front());
    const Relation a = tableOf("A", kv, first);
    const Relation b = tableOf("B", kv, second);
    EXPECT_EQ(shapeOf(engine.setDiff(a, b)), (Shape{"TEMP", kv, {extra}}));
    EXPECT_EQ(shapeOf(engine.setUnion(a, b)), (Shape{"TEMP", kv, unionRows}));
    EXPECT_EQ(shapeOf(engine.setDiff(b, a)), (Shape{"TEMP", kv, {second.front()}}));
  }
}

TEST(SetOperatorsTest, LeaveTheCatalogAlone) {
  DBEngine engine;
  engine.createTable(foodTable());
  engine.createTable(moarFoodTable());
  const Relation& food = engine.getTableFromName("Food");
  const Relation& moar = engine.getTableFromName("MoarFood");
  // The capture begins after the tables are created, so the empty text speaks for the three
  // operators alone. Their results are discarded: only the silence and the two unchanged catalog
  // tables matter here.
  CoutCapture out;
  (void)engine.setUnion(food, food);
  (void)engine.setDiff(food, food);
  (void)engine.crossProduct(food, moar);
  EXPECT_EQ(out.text(), "");
  ASSERT_EQ(engine.getRelations().size(), 2u);
  EXPECT_EQ(shapeOf(engine.getRelations()[0]), shapeOf(foodTable()));
  EXPECT_EQ(shapeOf(engine.getRelations()[1]), shapeOf(moarFoodTable()));
}

}  // namespace

// A row count is a 32-bit number; a product past it is refused up front
// rather than overflowing the count or exhausting memory.
TEST(CrossProductTest, RefusesAProductTooLargeToCount) {
  // One column is enough, as only the row count matters. 46341 is the smallest number whose square
  // is too large: 46341 * 46341 = 2147488281 exceeds 2147483647, while 46340 * 46340 = 2147395600
  // still fits.
  Attribute column("a", "INTEGER", false, 0);
  for (int i = 0; i < 46341; ++i) {  // 46341 squared exceeds 2^31 - 1
    column.addCell("1");
  }
  Relation table("t", {column});
  DBEngine engine;
  CoutCapture out;
  Relation result = engine.crossProduct(table, table);
  EXPECT_EQ(out.text(), "Failure to cross: the product has too many rows.\n");
  // A refused product is an empty table named TEMP without columns, unlike a refused union or
  // difference, which hands back the first operand.
  EXPECT_EQ(result.getTableName(), "TEMP");
  EXPECT_EQ(result.getSize(), 0);
}
