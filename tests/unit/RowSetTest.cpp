/*
 * Tests a set that holds rows of one table and is probed with rows of that table or another. The
 * set is made for a table and a number of rows, then filled by row number, either one row at a
 * time with a hash from the caller or all at once. Probes pass a relation, a row number and that
 * row's hash, so the tests check that a match depends on the values, not on the row number or the
 * hash alone.
 */
#include "storage/RowSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/TestSupport.h"

namespace {

const std::vector<std::string> kv = {"k", "v"};

// Rows ("k<i>", "<i % distinct>") for i below count.
Relation repeating(int count, int distinct) {
  Rows rows;
  for (int i = 0; i < count; ++i) {
    // Both values come from i % distinct, so row i repeats row i % distinct: with 1000 and 37, row
    // 37 equals row 0 and 37 different rows remain.
    rows.push_back({numbered("k", i % distinct), std::to_string(i % distinct)});
  }
  return tableOf("T", kv, rows);
}

TEST(RowSetTest, FindsRowsByTheirValues) {
  const Relation table = tableOf("T", kv, {{"a", "1"}, {"b", "2"}, {"a", "2"}});
  RowSet set(table, 3);
  EXPECT_TRUE(set.addIfAbsent(0, rowHash(table, 0)));
  EXPECT_TRUE(set.addIfAbsent(1, rowHash(table, 1)));
  EXPECT_FALSE(set.addIfAbsent(0, rowHash(table, 0))) << "already in the set";
  EXPECT_EQ(set.size(), 2u);

  // Equal rows stand at other numbers here: row 0 of other is row 1 of table, so a match by row
  // number would fail.
  const Relation other = tableOf("O", kv, {{"b", "2"}, {"a", "1"}, {"a", "2"}, {"2", "a"}});
  EXPECT_TRUE(set.contains(other, 0, rowHash(other, 0)));
  EXPECT_TRUE(set.contains(other, 1, rowHash(other, 1)));
  EXPECT_FALSE(set.contains(other, 2, rowHash(other, 2))) << "row 2 of the table was not added";
  EXPECT_FALSE(set.contains(other, 3, rowHash(other, 3)));
}

TEST(RowSetTest, EqualHashesStillCompareTheValues) {
  const Relation table = tableOf("T", kv, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
  RowSet set(table, 3);
  // One forced hash for unequal rows: row 1 must still go in beside row 0, and row 2, never added,
  // must not be found.
  constexpr size_t kSameHash = 42;
  EXPECT_TRUE(set.addIfAbsent(0, kSameHash));
  EXPECT_TRUE(set.addIfAbsent(1, kSameHash));
  EXPECT_TRUE(set.contains(table, 0, kSameHash));
  EXPECT_TRUE(set.contains(table, 1, kSameHash));
  EXPECT_FALSE(set.contains(table, 2, kSameHash));
}

// find names the row of the set a probe equals, the first of equal rows the
// set was given, as union strikes out the rows of its second operand.
TEST(RowSetTest, FindsTheRowAProbeEquals) {
  const Relation table = tableOf("T", kv, {{"c", "3"}, {"a", "1"}, {"c", "3"}, {"d", "4"}});
  RowSet set(table, 4);
  set.addEveryRow();
  EXPECT_EQ(set.size(), 3u);
  const Relation probes = tableOf("P", kv, {{"d", "4"}, {"c", "3"}, {"a", "1"}, {"e", "5"}});
  std::vector<int32_t> found;
  set.forEachRowHash(
      probes, [&](int32_t row, size_t hash) { found.push_back(set.find(probes, row, hash)); });
  // {"c", "3"} is at rows 0 and 2 of table, and the first is named; -1 means no equal row.
  EXPECT_EQ(found, (std::vector<int32_t>{3, 0, 1, -1}));
}

TEST(RowSetTest, AddEveryRowKeepsDistinctRows) {
  const Relation table = repeating(1000, 37);
  RowSet set(table, 1000);
  set.addEveryRow();
  EXPECT_EQ(set.size(), 37u);
  const Relation others = repeating(40, 40);
  for (int32_t row = 0; row < others.rowCount(); ++row) {
    EXPECT_EQ(set.contains(others, row, rowHash(others, row)), row < 37) << "row " << row;
  }
}

TEST(RowSetTest, HoldsAsManyRowsAsItWasMadeFor) {
  for (RowSet::Fill fill : {RowSet::Fill::kFourFifths, RowSet::Fill::kHalf}) {
    for (int rows : {0, 1, 8, 9, 100, 4096, 200'000}) {
      SCOPED_TRACE(testing::Message() << rows << " rows, fill " << static_cast<int>(fill));
      const Relation table = repeating(rows, rows == 0 ? 1 : rows);
      RowSet set(table, static_cast<size_t>(rows), fill);
      set.addEveryRow();
      EXPECT_EQ(set.size(), static_cast<size_t>(rows));
      for (int32_t row = 0; row < rows; ++row) {
        ASSERT_TRUE(set.contains(table, row, rowHash(table, row))) << "row " << row;
      }
    }
  }
}

TEST(RowSetTest, NeverGrowsPastItsSize) {
  const Relation table = repeating(2, 2);
  RowSet set(table, 1);
  set.addIfAbsent(0, rowHash(table, 0));
  // With NDEBUG defined the macro just runs the statement, so the death is expected in debug
  // builds only.
  EXPECT_DEBUG_DEATH(set.addIfAbsent(1, rowHash(table, 1)), "never grows");
}

TEST(RowSetTest, VisitsEveryRowInOrderWithItsHash) {
  for (int rows : {0, 1, 15, 16, 17, 33}) {
    SCOPED_TRACE(rows);
    const Relation table = repeating(rows, 5);
    // Nothing is added to this set: the walk covers the relation passed in, repeated rows
    // included, so 33 rows of 5 kinds give 33 visits.
    const RowSet set(table, static_cast<size_t>(rows));
    std::vector<int32_t> visited;
    set.forEachRowHash(table, [&](int32_t row, size_t hash) {
      visited.push_back(row);
      EXPECT_EQ(hash, rowHash(table, row)) << "row " << row;
    });
    std::vector<int32_t> expected;
    for (int32_t row = 0; row < rows; ++row) {
      expected.push_back(row);
    }
    EXPECT_EQ(visited, expected);
  }
}

}  // namespace
