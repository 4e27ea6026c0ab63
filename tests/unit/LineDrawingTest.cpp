#include "app/LineDrawing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DrawCase {
  const char* name;
  LineScene scene;
  std::string bytes;
  size_t windowStart;
};

const DrawCase kDrawCases[] = {
    {"an empty line", {"> ", "", 0, 80, 0}, "\r> \x1b[K\r\x1b[2C", 0},
    {"the cursor inside", {"> ", "abc", 1, 80, 0}, "\r> abc\x1b[K\r\x1b[3C", 0},
    {"no prompt, cursor at the start", {"", "abc", 0, 80, 0}, "\rabc\x1b[K\r", 0},
    {"wide characters",
     {"> ", "\xe6\x97\xa5\xe6\x9c\xac", 3, 80, 0},
     "\r> \xe6\x97\xa5\xe6\x9c\xac\x1b[K\r\x1b[4C",
     0},
    {"a tab drawn as a blank", {"> ", "a\tb", 3, 80, 0}, "\r> a b\x1b[K\r\x1b[5C", 0},
    // 10 columns: 2 for the prompt, 1 kept free, 7 for the line.
    {"scrolled to keep the cursor in view",
     {"> ", "abcdefghijkl", 12, 10, 0},
     "\r> fghijkl\x1b[K\r\x1b[9C",
     5},
    {"the window kept while the cursor is in it",
     {"> ", "abcdefghijkl", 7, 10, 5},
     "\r> fghijkl\x1b[K\r\x1b[4C",
     5},
    {"the window follows the cursor back",
     {"> ", "abcdefghijkl", 2, 10, 5},
     "\r> cdefghi\x1b[K\r\x1b[2C",
     2},
    {"a window past the end starts over", {"> ", "abc", 3, 10, 9}, "\r> abc\x1b[K\r\x1b[5C", 0},
};

TEST(LineDrawing, BytesForEachScene) {
  for (const DrawCase& c : kDrawCases) {
    const LineDrawing drawing = drawLine(c.scene);
    EXPECT_EQ(drawing.bytes, c.bytes) << c.name;
    EXPECT_EQ(drawing.windowStart, c.windowStart) << c.name;
  }
}

TEST(LineDrawing, WholeLineAndSearchPrompt) {
  EXPECT_EQ(drawWholeLine("> ", "abc", "^C"), "\r> abc\x1b[K^C\r\n");
  EXPECT_EQ(searchPrompt("ab", true), "(search 'ab'): ");
  EXPECT_EQ(searchPrompt("ab", false), "(failed search 'ab'): ");
}

}  // namespace
