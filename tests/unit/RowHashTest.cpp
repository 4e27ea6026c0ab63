#include "storage/RowHash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/TestSupport.h"

namespace {

const std::vector<std::string> kv = {"k", "v"};

TEST(RowHashTest, EqualRowsHashAlikeAcrossTables) {
  const Relation a = tableOf("A", kv, {{"x", "1"}, {"", ""}});
  const Relation b = tableOf("B", {"p", "q"}, {{"", ""}, {"x", "1"}});
  EXPECT_EQ(rowHash(a, 0), rowHash(b, 1));
  EXPECT_EQ(rowHash(a, 1), rowHash(b, 0));
  EXPECT_TRUE(rowsEqual(a, 0, b, 1));
  EXPECT_FALSE(rowsEqual(a, 0, b, 0));
}

// Values are hashed and compared in fixed-size loads by length class: a
// difference in any one byte, at every length around those classes, must
// show, and equal values at other addresses must hash alike.
TEST(RowHashTest, ValuesThatDifferInOneByteAreUnequalAtEveryLength) {
  for (size_t length = 1; length <= 40; ++length) {
    const std::string value(length, 'a');
    const Relation same = tableOf("S", {"v"}, {{value}});
    const Relation copy = tableOf("C", {"v"}, {{value}});
    EXPECT_TRUE(rowsEqual(same, 0, copy, 0)) << "length " << length;
    EXPECT_EQ(rowHash(same, 0), rowHash(copy, 0)) << "length " << length;
    for (size_t at = 0; at < length; ++at) {
      std::string other = value;
      other[at] = 'b';
      const Relation changed = tableOf("D", {"v"}, {{other}});
      EXPECT_FALSE(rowsEqual(same, 0, changed, 0)) << "length " << length << ", byte " << at;
      EXPECT_NE(rowHash(same, 0), rowHash(changed, 0)) << "length " << length << ", byte " << at;
    }
  }
}

// Where one value ends and the next begins is part of the row.
TEST(RowHashTest, ValuesSplitAtOtherPlacesHashApart) {
  const Relation split = tableOf("S", kv, {{"ab", "c"}, {"a", "bc"}, {"", "abc"}, {"abc", ""}});
  for (int32_t i = 0; i < 4; ++i) {
    for (int32_t j = i + 1; j < 4; ++j) {
      EXPECT_NE(rowHash(split, i), rowHash(split, j)) << i << " against " << j;
    }
  }
}

}  // namespace
