#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "storage/SameText.h"

namespace {

// beginsWithText is the plain starts_with for an opening of 8 bytes or more
// and false for a shorter one: for every length up to past the two wide
// compares, a byte changed at each place of the opening, and a line that
// ends before the opening does.
TEST(SameTextTest, BeginsWithTextIsThePlainCompareForOpeningsOfEightBytesOrMore) {
  const std::string line = "INSERT INTO some_table VALUES FROM ( 1 , \"x\" ) ;";
  for (size_t size = 0; size <= line.size(); ++size) {
    const std::string_view whole(line);
    std::string opening = line.substr(0, size);
    EXPECT_EQ(beginsWithText(whole, opening), size >= 8) << size;
    EXPECT_EQ(beginsWithText(whole.substr(0, size), opening), size >= 8) << size;
    if (size > 0) {
      EXPECT_FALSE(beginsWithText(whole.substr(0, size - 1), opening)) << size;
    }
    for (size_t at = 0; at < size; ++at) {
      opening[at] ^= 1;
      EXPECT_FALSE(beginsWithText(whole, opening)) << size << " " << at;
      opening[at] ^= 1;
    }
  }
}

TEST(SameTextTest, SameTextIsThePlainCompare) {
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (size_t size = 0; size <= text.size(); ++size) {
    std::string other = text.substr(0, size);
    const std::string_view mine(text.data(), size);
    EXPECT_TRUE(sameText(mine, other)) << size;
    EXPECT_FALSE(sameText(mine, other + "!")) << size;
    for (size_t at = 0; at < size; ++at) {
      other[at] ^= 1;
      EXPECT_FALSE(sameText(mine, other)) << size << " " << at;
      other[at] ^= 1;
    }
  }
}

}  // namespace
