/*
 * Checks that TokenList drops tokens from its front without moving the rest, and that dropping too
 * many or moving from a list leaves it empty.
 */
#include "parser/TokenList.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace {

TEST(TokenListTest, DroppingTheFrontKeepsTheRestInPlace) {
  TokenList tokens{"INSERT", "INTO", "t", ";"};
  // Taken before the drop, to show that INTO becomes the front at its old address.
  const std::string_view* into = tokens.begin() + 1;
  tokens.dropFront(1);
  EXPECT_EQ(tokens, (TokenList{"INTO", "t", ";"}));
  EXPECT_EQ(tokens.begin(), into);
  EXPECT_EQ(tokens.front(), "INTO");
  EXPECT_EQ(tokens[2], ";");
  tokens.push_back("more");
  EXPECT_EQ(tokens.back(), "more");
  tokens.dropFront(10);  // more than there are: all of them
  EXPECT_TRUE(tokens.empty());
  TokenList moved = std::move(tokens);
  EXPECT_TRUE(tokens.empty());  // a moved-from list is spent: empty
  EXPECT_TRUE(TokenList(std::move(moved).takeStorage()).empty());
}

}  // namespace
