#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/Hints.h"

namespace {

struct NoTableCase {
  std::string name;
  std::vector<std::string> tables;
  std::string hint;
};

// Tables may share a name; the list shows each name once, in catalog order.
TEST(HintsTest, NoTableNamesTheTablesThereAre) {
  const std::vector<NoTableCase> cases = {
      {"pest", {"Food", "pets", "Food"}, "no table is named pest; the tables are Food, pets"},
      {"pest", {}, "no table is named pest; there are no tables"},
      {";", {"Food"}, "the statement ends where a table name should stand; the tables are Food"},
  };
  for (const NoTableCase& c : cases) {
    EXPECT_EQ(noTableHint(c.name, c.tables), c.hint) << c.name;
  }
}

// A catalog of thousands of tables gives a hint of about a screenful.
TEST(HintsTest, NoTableListsAtMostAScreenful) {
  std::vector<std::string> tables;
  for (int i = 0; i < 5000; ++i) {
    tables.push_back("table" + std::to_string(i));
  }
  const std::string hint = noTableHint("x", tables);
  EXPECT_LT(hint.size(), 2000u);
  EXPECT_NE(hint.find("table0, table1, "), std::string::npos);
  EXPECT_NE(hint.find(" more"), std::string::npos);
  EXPECT_EQ(hint.find("table4999"), std::string::npos);
}

// The list is cut before the name that would take it past 1600 bytes, the
// separators aside: a name that reaches 1600 exactly still goes in, and the
// count says how many names were left out.
TEST(HintsTest, ListOfNamesCutsExactlyPastAScreenful) {
  const std::string first(1590, 'a');
  struct Case {
    std::vector<std::string> names;
    std::string list;
  };
  const std::vector<Case> cases = {
      {{first, std::string(10, 'b')}, first + ", " + std::string(10, 'b')},
      {{first, std::string(11, 'b')}, first + " and 1 more"},
      {{first, std::string(11, 'b'), "c", "d"}, first + " and 3 more"},
      {{std::string(1600, 'a')}, std::string(1600, 'a')},
      {{std::string(1601, 'a'), "b"}, " and 2 more"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(listOfNames(c.names), c.list) << c.names.size() << " names";
  }
}

TEST(HintsTest, ColumnListsOfBothTables) {
  Relation first("a", {Attribute("x", "INTEGER", false), Attribute("y", "INTEGER", false)});
  Relation second("b", {});
  EXPECT_EQ(columnListsHint(first, second),
            "the column names differ: a has x, y; b has no columns");
}

std::vector<std::string> written;

void recordHint(std::string_view hint) {
  written.emplace_back(hint);
}

// Hints wait for writeDueHints; each text is written once, and a replayed
// line writes only the hints given since it began.
Answer noAnswer(std::string_view) {
  return Answer::kNone;
}

constexpr TerminalSide kRecordingSide{recordHint, noAnswer};

TEST(HintsTest, DueHintsWaitAndAreWrittenOnce) {
  installTerminalSide(&kRecordingSide);
  written.clear();
  giveHint([] { return std::string("outer"); });
  const size_t before = dueHints().size();
  giveHint([] { return std::string("inner"); });
  giveHint([] { return std::string("inner"); });
  EXPECT_TRUE(written.empty());
  writeDueHints(before);
  EXPECT_EQ(written, std::vector<std::string>{"inner"});
  writeDueHints();
  EXPECT_EQ(written, (std::vector<std::string>{"inner", "outer"}));
  installTerminalSide(nullptr);
  giveHint([] { return std::string("off"); });
  EXPECT_TRUE(dueHints().empty());
}

}  // namespace
