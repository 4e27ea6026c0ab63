#include "app/TextWidth.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct WidthCase {
  const char* text;
  size_t columns;
};

TEST(DisplayWidth, CountsColumnsOfTheTerminal) {
  const WidthCase cases[] = {
      {"abc", 3},
      {"n\xc3\xa9", 2},                 // é: one column
      {"\xe6\x97\xa5\xe6\x9c\xac", 4},  // 日本: two each
      {"e\xcc\x81", 1},                 // e and a combining acute
      {"\xf0\x9f\x98\x80", 2},          // an emoji
      {"\xff", 1},                      // a stray byte
  };
  for (const WidthCase& c : cases) {
    std::string_view text(c.text);
    EXPECT_EQ(displayWidth(text, 0, text.size()), c.columns) << c.text;
  }
}

}  // namespace
