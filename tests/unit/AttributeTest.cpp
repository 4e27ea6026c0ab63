/*
 * Pins down what a column keeps and prints: its definition (name, type, key flag, length) and its
 * ordered values. The tests change a column through its methods, then read it back through the
 * getters, by index or from the captured output of display. The printed form is compared byte for
 * byte, so a change to the layout has to be made in these expectations too. The last tests check
 * that a column depends neither on the strings it was given nor on the columns it was copied from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/Attribute.h"
#include "tests/unit/TestSupport.h"

namespace {

using Values = std::vector<std::string>;

TEST(AttributeTest, ConstructorsStartEmptyWithTheirLength) {
  struct Case {
    const char* label;
    Attribute attribute;
    std::string name;
    std::string type;
    bool key;
    int32_t length;
  };
  // Without a length argument a VARCHAR column gets 20, while the default column gets 0. A
  // negative length is kept as given, neither refused nor clamped.
  const std::vector<Case> cases = {
      {"default", Attribute(), "", "", false, 0},
      {"three arguments", Attribute("Breakfast", "VARCHAR", true), "Breakfast", "VARCHAR", true,
       20},
      {"four arguments", Attribute("Id", "INTEGER", false, 7), "Id", "INTEGER", false, 7},
      {"negative length", Attribute("x", "VARCHAR", false, -3), "x", "VARCHAR", false, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.attribute.getName(), c.name);
    EXPECT_EQ(c.attribute.getType(), c.type);
    EXPECT_EQ(c.attribute.isKey(), c.key);
    EXPECT_EQ(c.attribute.getLength(), c.length);
    EXPECT_EQ(c.attribute.getSize(), 0);
    EXPECT_TRUE(c.attribute.getValues().empty());
  }
}

TEST(AttributeTest, CellsKeepOrderAndCount) {
  Attribute a("c", "VARCHAR", false);
  a.addCell("one");
  // An empty string is a value like the others: it counts towards the size and holds its position.
  a.addCell("");
  a.addCell("three");
  EXPECT_EQ(a.getSize(), 3);
  EXPECT_EQ(a.getValues(), (Values{"one", "", "three"}));
  EXPECT_EQ(a[0], "one");
  EXPECT_EQ(a[1], "");
  EXPECT_EQ(a[2], "three");

  // Removing from the middle moves later values up, so "three" goes from position 2 to 1, and to 0
  // after the next removal.
  a.removeCell(1);
  EXPECT_EQ(a.getSize(), 2);
  EXPECT_EQ(a.getValues(), (Values{"one", "three"}));
  a.removeCell(0);
  EXPECT_EQ(a.getValues(), (Values{"three"}));
  a.removeCell(0);
  EXPECT_EQ(a.getSize(), 0);
  EXPECT_TRUE(a.getValues().empty());
}

TEST(AttributeTest, ClearAllValuesKeepsTheDefinition) {
  Attribute a("Id", "INTEGER", true, 9);
  a.addCell("1");
  a.addCell("2");
  a.addCell("3");
  a.clearAllValues();
  EXPECT_EQ(a.getSize(), 0);
  EXPECT_TRUE(a.getValues().empty());
  EXPECT_EQ(a.getName(), "Id");
  EXPECT_EQ(a.getType(), "INTEGER");
  EXPECT_TRUE(a.isKey());
  EXPECT_EQ(a.getLength(), 9);
  {
    CoutCapture out;
    a.display();
    // With no values, the closing rule comes straight after the blank line that ends the heading.
    // The length of 9 is kept but not printed, as the type is INTEGER.
    EXPECT_EQ(out.text(), "-------------\nId\nINTEGER\n\n-------------\n");
  }
  // A cleared column takes values again, counting from zero.
  a.addCell("4");
  EXPECT_EQ(a.getSize(), 1);
  EXPECT_EQ(a.getValues(), (Values{"4"}));
}

TEST(AttributeTest, SetNameChangesOnlyTheName) {
  Attribute a = column("old", {"v"}, "INTEGER", true, 4);
  a.setName("new");
  EXPECT_EQ(a.getName(), "new");
  EXPECT_EQ(a.getType(), "INTEGER");
  EXPECT_TRUE(a.isKey());
  EXPECT_EQ(a.getLength(), 4);
  EXPECT_EQ(a.getValues(), (Values{"v"}));
}

TEST(AttributeTest, DisplayWritesTheColumnByteForByte) {
  struct Case {
    const char* label;
    Attribute attribute;
    std::string expected;
  };
  // Only the exact type VARCHAR gains a length in brackets. A type that already spells one out
  // keeps it even where the column's length differs: VARCHAR(20) with length 7 still prints 20.
  const std::vector<Case> cases = {
      {"bare VARCHAR gains its length", column("Breakfast", {"Pancakes", "Waffles"}, "VARCHAR"),
       "-------------\nBreakfast\nVARCHAR(20)\n\nPancakes\nWaffles\n-------------\n"},
      {"VARCHAR of another length", column("Note", {"x"}, "VARCHAR", false, 5),
       "-------------\nNote\nVARCHAR(5)\n\nx\n-------------\n"},
      {"negative length in decimal", column("Note", {}, "VARCHAR", false, -3),
       "-------------\nNote\nVARCHAR(-3)\n\n-------------\n"},
      {"whole VARCHAR form unchanged", column("Lunch", {"Pizza", "Steak"}, "VARCHAR(20)", false, 7),
       "-------------\nLunch\nVARCHAR(20)\n\nPizza\nSteak\n-------------\n"},
      {"INTEGER has no length", column("Id", {"1", "2"}, "INTEGER"),
       "-------------\nId\nINTEGER\n\n1\n2\n-------------\n"},
      {"lower-case type unchanged", column("n", {"a"}, "varchar"),
       "-------------\nn\nvarchar\n\na\n-------------\n"},
      {"no values", column("Empty", {}, "VARCHAR"),
       "-------------\nEmpty\nVARCHAR(20)\n\n-------------\n"},
      {"empty value is an empty line", column("e", {"", "z"}, "INTEGER"),
       "-------------\ne\nINTEGER\n\n\nz\n-------------\n"},
      {"default column", Attribute(), "-------------\n\n\n\n-------------\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CoutCapture out;
    c.attribute.display();
    EXPECT_EQ(out.text(), c.expected);
  }
}

// The values are written in blocks; a long column, values that straddle a
// block's end and values longer than a block come out whole and in order.
TEST(AttributeTest, DisplaysLongColumnsWhole) {
  Values values;
  // Every seventh value is empty, and at i = 0, 5000, 10000 and 15000 an extra one of 40000,
  // 45000, 50000 or 55000 characters follows. That makes 20004 values, with very short and very
  // long ones side by side.
  for (int i = 0; i < 20000; ++i) {
    values.push_back(i % 7 == 0 ? "" : "value" + std::to_string(i));
    if (i % 5000 == 0) {
      values.push_back(std::string(40000 + i, 'x'));
    }
  }
  std::string expected = "-------------\nlong\nINTEGER\n\n";
  for (const std::string& value : values) {
    expected += value + "\n";
  }
  expected += "-------------\n";
  const Attribute attribute = column("long", values, "INTEGER");
  CoutCapture out;
  attribute.display();
  EXPECT_EQ(out.text(), expected);
}

// Values are kept apart from the strings they were made from.
TEST(AttributeTest, KeepsItsOwnCopyOfEachValue) {
  Attribute attribute("c", "VARCHAR", false);
  std::string value = "first";
  attribute.addCell(value);
  // Both words have five letters, so the new text can land in the same buffer; a column that kept
  // only a view would now read "later".
  value = "later";
  EXPECT_EQ(attribute[0], "first");
  EXPECT_EQ(attribute.cell(0), "first");
}

TEST(AttributeTest, CopiesShareNothing) {
  Attribute original = column("c", {"a", "b"});
  Attribute copy = original;
  // The copy is appended to, renamed and shortened, and none of it may show in the original.
  copy.addCell("c");
  copy.setName("d");
  copy.removeCell(0);
  EXPECT_EQ(original.getName(), "c");
  EXPECT_EQ(original.getValues(), (Values{"a", "b"}));
  EXPECT_EQ(original.getSize(), 2);

  Attribute assigned;
  assigned = original;
  // The other direction: clearing the source after an assignment must leave the assigned column's
  // values in place.
  original.clearAllValues();
  EXPECT_EQ(assigned.getValues(), (Values{"a", "b"}));
  EXPECT_EQ(assigned.getSize(), 2);
}

}  // namespace
