/*
 * Exercises Relation as a list of named columns, each with its own values, where a row is just the
 * same index read in every column. Most tests build a small table, run one operation while
 * CoutCapture collects the output, then compare text, names and cells. Operations that fail report
 * it by printing and leave the table as it was. Columns can fall out of line through
 * removeFromTuple, and several tests do this on purpose to show which operations look at one
 * column and which at all.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "storage/Relation.h"
#include "tests/unit/TestSupport.h"

namespace {

using Names = std::vector<std::string>;
using Values = std::vector<std::string>;

// Only the out-of-bounds text ends in a newline. The others run straight into whatever is printed
// next, and the comparisons below are exact, so adding a newline to one of them breaks tests.
constexpr const char* kSizes = "Failure to insert: the sizes do not match.";
constexpr const char* kAttributes = "Failure to insert: the attributes do not match.";
constexpr const char* kOutOfBounds = "Failure to delete: the requested index is out of bounds.\n";
constexpr const char* kNoAttribute = "Failure to return: the requested attribute does not exist.";

TEST(RelationTest, ConstructorsAndInsertAttributes) {
  Relation bare("Empty");
  EXPECT_EQ(bare.getTableName(), "Empty");
  EXPECT_EQ(bare.getSize(), 0);
  EXPECT_TRUE(bare.getAttributeNames().empty());
  EXPECT_TRUE(bare.getAttributes().empty());

  std::vector<Attribute> columns = {column("a", {"1", "2"}, "INTEGER", true, 3),
                                    column("b", {"x", "y"})};
  Relation filled("T", columns);
  // The relation took its own copy of the columns, so a cell added to the caller's vector must not
  // appear in it.
  columns[0].addCell("changed later");
  EXPECT_EQ(filled.getSize(), 2);
  EXPECT_EQ(shapeOf(filled), (Shape{"T", {"a", "b"}, {{"1", "x"}, {"2", "y"}}}));
  // Column b was built without type, key or length, so its facts here are the defaults of the
  // column helper.
  EXPECT_EQ(factsOf(filled),
            (std::vector<ColumnFacts>{{"a", "INTEGER", true, 3}, {"b", "VARCHAR", false, 20}}));

  // Columns are appended after those already there. The same call serves an empty table and,
  // further down, one with two columns, whose new column brings a value for each of the two rows.
  bare.insertAttributes({column("p", {}), column("q", {})});
  EXPECT_EQ(bare.getSize(), 2);
  EXPECT_EQ(bare.getAttributeNames(), (Names{"p", "q"}));
  filled.insertAttributes({column("c", {"u", "v"})});
  EXPECT_EQ(filled.getSize(), 3);
  EXPECT_EQ(shapeOf(filled), (Shape{"T", {"a", "b", "c"}, {{"1", "x", "u"}, {"2", "y", "v"}}}));

  filled.setTableName("Renamed");
  EXPECT_EQ(filled.getTableName(), "Renamed");
}

// Four rows in one column give a size of 1, while row index 3 is still valid. Code that loops over
// rows must not use getSize of the relation as its bound.
TEST(RelationTest, SizeCountsColumnsNotRows) {
  Relation t = tableOf("T", {"a"}, {{"1"}, {"2"}, {"3"}, {"4"}});
  EXPECT_EQ(t.getSize(), 1);
  EXPECT_EQ(t.getTuple(3), (Values{"4"}));
}

TEST(RelationTest, DisplayWritesTheTableByteForByte) {
  struct Case {
    const char* label;
    Relation table;
    std::string expected;
  };
  // The first column has type VARCHAR and length 20, the second has the length inside its type
  // text, and both print as VARCHAR(20). INTEGER prints without a length. Each column is closed by
  // its own short rule, so two columns show two such rules in a row, and the blank line after the
  // type appears even if no values follow.
  const std::vector<Case> cases = {
      {"two columns back to back",
       Relation("Food", {column("Breakfast", {"Pancakes", "Waffles"}, "VARCHAR", false, 20),
                         column("Lunch", {"Pizza", "Steak"}, "VARCHAR(20)")}),
       "--------------------------\n"
       "Food\n"
       "-------------\n"
       "Breakfast\n"
       "VARCHAR(20)\n"
       "\n"
       "Pancakes\n"
       "Waffles\n"
       "-------------\n"
       "-------------\n"
       "Lunch\n"
       "VARCHAR(20)\n"
       "\n"
       "Pizza\n"
       "Steak\n"
       "-------------\n"
       "--------------------------\n"},
      {"no columns", Relation("Nothing"),
       "--------------------------\nNothing\n--------------------------\n"},
      {"columns without rows", Relation("T", {column("Id", {}, "INTEGER")}),
       "--------------------------\nT\n-------------\nId\nINTEGER\n\n-------------\n"
       "--------------------------\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CoutCapture out;
    c.table.display();
    EXPECT_EQ(out.text(), c.expected);
  }
}

TEST(RelationTest, InsertTupleChecksTheWidthOnly) {
  struct Case {
    const char* label;
    Relation table;
    Values row;
    std::string output;
    Rows rowsAfter;
  };
  const Rows start = {{"a", "b", "c"}};
  // The number of values is the only condition. An empty row on a table without columns matches 0
  // to 0, so it succeeds silently and adds no row, while a single value there fails.
  const std::vector<Case> cases = {
      {"matching width",
       tableOf("T", {"x", "y", "z"}, start),
       {"1", "02", "\"q\""},
       "",
       {{"a", "b", "c"}, {"1", "02", "\"q\""}}},
      {"too few values", tableOf("T", {"x", "y", "z"}, start), {"1", "2"}, kSizes, start},
      {"too many values",
       tableOf("T", {"x", "y", "z"}, start),
       {"1", "2", "3", "4"},
       kSizes,
       start},
      {"empty row on a table without columns", Relation("T"), {}, "", {}},
      {"a value on a table without columns", Relation("T"), {"1"}, kSizes, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Works on a copy, because the case is const and its table is needed below for the names
    // before the insert.
    Relation table = c.table;
    CoutCapture out;
    table.insertTuple(c.row);
    EXPECT_EQ(out.text(), c.output);
    EXPECT_EQ(shapeOf(table).rows, c.rowsAfter);
    EXPECT_EQ(table.getAttributeNames(), c.table.getAttributeNames());
  }
}

// The text is neither a number nor within the length 1 of its INTEGER column, yet it is stored
// whole. Any type check belongs to the callers.
TEST(RelationTest, InsertTupleIgnoresTypes) {
  Relation t("T", {column("n", {}, "INTEGER", false, 1)});
  t.insertTuple({"not a number and too long"});
  EXPECT_EQ(t.getTuple(0), (Values{"not a number and too long"}));
}

TEST(RelationTest, InsertFromRelation) {
  struct Case {
    const char* label;
    Relation other;
    std::string output;
    Rows rowsAfter;
  };
  const Rows start = {{"a", "1"}};
  // Widths are compared before names: the source with columns p, q, r differs in both and gets the
  // size message. Names must then match exactly and in order, while types, keys, lengths and the
  // table name play no part. A source without rows passes and adds nothing.
  const std::vector<Case> cases = {
      {"same names, other types and table name",
       Relation("Other", {column("k", {"b", "c"}, "INTEGER", true, 2),
                          column("v", {"2", "3"}, "VARCHAR(9)")}),
       "",
       {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
      {"same names in another order", tableOf("T", {"v", "k"}, {{"b", "2"}}), kAttributes, start},
      {"other names", tableOf("T", {"k", "w"}, {{"b", "2"}}), kAttributes, start},
      {"name case differs", tableOf("T", {"k", "V"}, {{"b", "2"}}), kAttributes, start},
      {"fewer columns", tableOf("T", {"k"}, {{"b"}}), kSizes, start},
      {"more columns and other names", tableOf("T", {"p", "q", "r"}, {{"b", "2", "3"}}), kSizes,
       start},
      {"same columns without rows", tableOf("T", {"k", "v"}, {}), "", start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Relation table = tableOf("T", {"k", "v"}, start);
    CoutCapture out;
    table.insertFromRelation(c.other);
    EXPECT_EQ(out.text(), c.output);
    // Comparing the whole shape also shows that the target kept its own table name after taking
    // rows from "Other".
    EXPECT_EQ(shapeOf(table), (Shape{"T", {"k", "v"}, c.rowsAfter}));
  }
}

// Source and target are the same object, so the values being read sit in the columns that grow.
// Two rows must become four, with the old pair repeated in order; a loop that checks the growing
// size each time would not end.
TEST(RelationTest, InsertFromRelationOfItselfDoublesTheRows) {
  Relation t = tableOf("T", {"k", "v"}, {{"a", "1"}, {"b", "2"}});
  t.insertFromRelation(t);
  EXPECT_EQ(shapeOf(t).rows, (Rows{{"a", "1"}, {"b", "2"}, {"a", "1"}, {"b", "2"}}));
}

TEST(RelationTest, InsertFromRelationAppendsEachColumnWhole) {
  // A source whose columns are out of line hands over every value of each
  // column, not just as many as its first column holds.
  Relation source = tableOf("S", {"k", "v"}, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
  // Drops "a" from column 0, leaving b, c against 1, 2, 3. Arguments are column first, then row.
  source.removeFromTuple(0, 0);
  Relation target = tableOf("T", {"k", "v"}, {});
  target.insertFromRelation(source);
  EXPECT_EQ(target[0].getValues(), (Values{"b", "c"}));
  EXPECT_EQ(target[1].getValues(), (Values{"1", "2", "3"}));
  EXPECT_EQ(target[0].getSize(), 2);
  EXPECT_EQ(target[1].getSize(), 3);
}

TEST(RelationTest, RemoveTuple) {
  struct Case {
    const char* label;
    int32_t row;
    std::string output;
    Rows rowsAfter;
  };
  const Rows five = {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}};
  // Valid rows run from 0 to 4 in this table of five. Later rows move up by one, so an index held
  // from before the call may name another row afterwards. Index 5 is the nearest invalid one and
  // -1 must be refused as well.
  const std::vector<Case> cases = {
      {"first row", 0, "", {{"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}}},
      {"middle row", 2, "", {{"a", "1"}, {"b", "2"}, {"d", "4"}, {"e", "5"}}},
      {"last row", 4, "", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}},
      {"one past the end", 5, kOutOfBounds, five},
      {"negative", -1, kOutOfBounds, five},
      {"far out", 1000000, kOutOfBounds, five},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Relation t = tableOf("T", {"k", "v"}, five);
    CoutCapture out;
    t.removeTuple(c.row);
    EXPECT_EQ(out.text(), c.output);
    EXPECT_EQ(shapeOf(t).rows, c.rowsAfter);
  }
}

// With no columns there is no row 0, so the call must report out of bounds and not count as done
// because no column objected.
TEST(RelationTest, RemoveTupleFailsOnTablesWithoutColumns) {
  Relation t("T");
  CoutCapture out;
  t.removeTuple(0);
  EXPECT_EQ(out.text(), kOutOfBounds);
  EXPECT_EQ(t.getSize(), 0);
}

TEST(RelationTest, RemoveTupleNeedsTheRowInEveryColumn) {
  // Column 1 is one value short, so its last row exists only in column 0.
  Relation t = tableOf("T", {"k", "v"}, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
  // Column 1 now holds 2, 3, so index 2 exists in column 0 but not in column 1.
  t.removeFromTuple(1, 0);
  CoutCapture out;
  t.removeTuple(2);
  EXPECT_EQ(out.text(), kOutOfBounds);
  // Both columns are untouched: every column has to be checked before the first value is erased,
  // or c would already be gone from column 0.
  EXPECT_EQ(t[0].getValues(), (Values{"a", "b", "c"}));
  EXPECT_EQ(t[1].getValues(), (Values{"2", "3"}));
}

TEST(RelationTest, RemoveFromTuple) {
  struct Case {
    const char* label;
    int32_t column;
    int32_t row;
    std::string output;
    Values column0;
    Values column1;
  };
  const Values k = {"a", "b", "c"};
  const Values v = {"1", "2", "3"};
  // The table has columns 0 and 1 and rows 0 to 2, so 2 is the first bad column and 3 the first
  // bad row. A refused call leaves both columns as they were, and an accepted one shortens only
  // the column it names.
  const std::vector<Case> cases = {
      {"second column, first row", 1, 0, "", k, {"2", "3"}},
      {"first column, last row", 0, 2, "", {"a", "b"}, v},
      {"column past the end", 2, 0, kOutOfBounds, k, v},
      {"negative column", -1, 0, kOutOfBounds, k, v},
      {"row past the end", 0, 3, kOutOfBounds, k, v},
      {"negative row", 1, -1, kOutOfBounds, k, v},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Relation t = tableOf("T", {"k", "v"}, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
    CoutCapture out;
    t.removeFromTuple(c.column, c.row);
    EXPECT_EQ(out.text(), c.output);
    EXPECT_EQ(t[0].getValues(), c.column0);
    EXPECT_EQ(t[1].getValues(), c.column1);
    EXPECT_EQ(t[0].getSize(), static_cast<int32_t>(c.column0.size()));
    EXPECT_EQ(t[1].getSize(), static_cast<int32_t>(c.column1.size()));
  }
}

// Taking "1" out of column v moves 2 and 3 up, so row 0 now reads a, 2 and row 1 reads b, 3.
// Values that were never inserted together end up in one row.
TEST(RelationTest, RemoveFromTupleShiftsOneColumnAgainstTheOthers) {
  Relation t = tableOf("T", {"k", "v"}, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
  t.removeFromTuple(1, 0);
  EXPECT_EQ(t.getTuple(0), (Values{"a", "2"}));
  EXPECT_EQ(t.getTuple(1), (Values{"b", "3"}));
}

// Each column's own length decides. After the first removal index 1 is past the end of column 0
// but still valid in column 1, so the same row number fails for one and works for the other.
TEST(RelationTest, RemoveFromTupleChecksTheRowAgainstItsOwnColumn) {
  Relation t = tableOf("T", {"k", "v"}, {{"a", "1"}, {"b", "2"}});
  t.removeFromTuple(0, 1);
  CoutCapture out;
  t.removeFromTuple(0, 1);  // column 0 now has one value only
  EXPECT_EQ(out.text(), kOutOfBounds);
  t.removeFromTuple(1, 1);  // column 1 still has two
  // The captured text is cumulative, so seeing the message just once proves that the second
  // removal printed nothing.
  EXPECT_EQ(out.text(), kOutOfBounds);
  EXPECT_EQ(t[0].getValues(), (Values{"a"}));
  EXPECT_EQ(t[1].getValues(), (Values{"1"}));
}

TEST(RelationTest, GetAttributeByNameFindsTheFirstExactMatch) {
  // Two columns are named a; the lookup must return the one holding "first". The types differ as
  // well, so a mix of both columns could not pass.
  Relation t("T", {column("a", {"first"}, "INTEGER"), column("b", {"other"}),
                   column("a", {"second"}, "VARCHAR")});
  CoutCapture out;
  Attribute* found = t.getAttributeByName("a");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->getValues(), (Values{"first"}));
  EXPECT_EQ(found->getType(), "INTEGER");

  // Reading through a const reference selects the const overload, which has to find columns in the
  // same way.
  const Relation& readOnly = t;
  const Attribute* b = readOnly.getAttributeByName("b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getValues(), (Values{"other"}));
  EXPECT_EQ(out.text(), "");
}

TEST(RelationTest, GetAttributeByNameOfAMissingName) {
  // Case, a trailing space and the empty name each count as a different name, since the lookup
  // compares exactly.
  for (const std::string name : {"A", "a ", "", "c"}) {
    SCOPED_TRACE("name \"" + name + "\"");
    Relation t("T", {column("a", {"1"}), column("b", {"2"})});
    CoutCapture out;
    EXPECT_EQ(t.getAttributeByName(name), nullptr);
    EXPECT_EQ(std::as_const(t).getAttributeByName(name), nullptr);
    // The const and non-const lookups each print the message once, and without a newline the two
    // texts join directly.
    EXPECT_EQ(out.text(), std::string(kNoAttribute) + kNoAttribute);
    EXPECT_EQ(shapeOf(t), (Shape{"T", {"a", "b"}, {{"1", "2"}}}));
  }
  Relation none("T");
  CoutCapture out;
  EXPECT_EQ(none.getAttributeByName(""), nullptr);
  EXPECT_EQ(out.text(), kNoAttribute);
}

// The lookup returns a pointer to the table's own column, so adding "3" through it changes column
// b. Copying a column or calling getAttributes gives separate objects, and renaming or clearing
// those leaves the table alone.
TEST(RelationTest, ChangesThroughTheLookupReachTheTableButCopiesDoNot) {
  Relation t = tableOf("T", {"a", "b"}, {{"1", "2"}});
  t.getAttributeByName("b")->addCell("3");
  EXPECT_EQ(t[1].getValues(), (Values{"2", "3"}));

  Attribute copy = t[0];
  copy.addCell("x");
  std::vector<Attribute> columns = t.getAttributes();
  columns[0].setName("z");
  columns[1].clearAllValues();
  EXPECT_EQ(t[0].getValues(), (Values{"1"}));
  EXPECT_EQ(t.getAttributeNames(), (Names{"a", "b"}));
  EXPECT_EQ(t[1].getValues(), (Values{"2", "3"}));
}

TEST(RelationTest, RenameAttribute) {
  struct Case {
    const char* label;
    std::string oldName;
    std::string newName;
    std::string output;
    Names namesAfter;
  };
  // Only the first match is renamed: a, b, a becomes x, b, a. The new name is not checked for use
  // elsewhere, so three columns named a are allowed, and a missing old name prints the lookup's
  // message and changes nothing.
  const std::vector<Case> cases = {
      {"the first of two equal names", "a", "x", "", {"x", "b", "a"}},
      {"a unique name", "b", "y", "", {"a", "y", "a"}},
      {"to a name already used", "b", "a", "", {"a", "a", "a"}},
      {"a missing name", "B", "y", kNoAttribute, {"a", "b", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Relation t("T", {column("a", {"1"}), column("b", {"2"}), column("a", {"3"})});
    CoutCapture out;
    t.renameAttribute(c.oldName, c.newName);
    EXPECT_EQ(out.text(), c.output);
    EXPECT_EQ(t.getAttributeNames(), c.namesAfter);
    EXPECT_EQ(shapeOf(t).rows, (Rows{{"1", "2", "3"}}));
  }
}

TEST(RelationTest, CopiesShareNothing) {
  const Relation original = tableOf("T", {"a", "b"}, {{"1", "2"}});
  // One change for each way of altering a table: adding and removing rows, removing one value,
  // renaming a column, clearing through a pointer, adding a column and renaming the table.
  const std::vector<std::function<void(Relation&)>> changes = {
      [](Relation& r) {
        r.insertTuple({"3", "4"});
      },
      [](Relation& r) { r.removeTuple(0); },
      [](Relation& r) { r.removeFromTuple(1, 0); },
      [](Relation& r) { r.renameAttribute("a", "z"); },
      [](Relation& r) { r.getAttributeByName("b")->clearAllValues(); },
      [](Relation& r) { r.insertAttributes({column("c", {"5"})}); },
      [](Relation& r) { r.setTableName("U"); },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE("change " + std::to_string(i));
    Relation copy = original;
    changes[i](copy);
    // Starts with another name and no columns, so copy assignment over an existing relation is
    // tested beside copy construction.
    Relation assigned("X");
    assigned = original;
    changes[i](assigned);
    // Checked in every round, so the trace names the change that leaked into the original.
    EXPECT_EQ(shapeOf(original), (Shape{"T", {"a", "b"}, {{"1", "2"}}}));
  }
}

}  // namespace
