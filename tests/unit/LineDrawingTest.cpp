/*
 * Checks the exact bytes that redraw an edited line on one terminal row. A scene gives the prompt,
 * the line, the cursor, the width and where the visible window began; drawLine answers with the
 * bytes and the window's new start. The bytes return to the first column, write what fits, erase
 * the rest of the row and step right to the cursor. Other tests cover drawings that finish the
 * line instead.
 */
#include "app/LineDrawing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The bytes of a drawing between the margins turned off and on again.
std::string wrapless(const std::string& inside) {
  // Mode 7 is the terminal's automatic wrap: while it is off, text that reaches the edge cannot
  // run on into the next row.
  return "\x1b[?7l" + inside + "\x1b[?7h";
}

// The scene holds, in order, the prompt, the line, the cursor as a byte offset, the columns of the
// window and the window start before the drawing.
struct DrawCase {
  const char* name;
  LineScene scene;
  std::string bytes;
  size_t windowStart;
};

// A prompt of 21 columns, as the shell's is.
constexpr const char* kPrompt = "Enter DBMS Commands: ";

// The count before "C" is in columns, not bytes: with the cursor at byte 3, past one wide
// character, it is 2 for the prompt plus 2, so 4. At column 0 the step is left out, because
// terminals take a count of 0 as 1. At 21 columns, 1 is kept free and 8 go to the line, which
// leaves 12 for the prompt: "S Commands: ".
const DrawCase kDrawCases[] = {
    {"an empty line", {"> ", "", 0, 80, 0}, wrapless("\r> \x1b[K\r\x1b[2C"), 0},
    {"the cursor inside", {"> ", "abc", 1, 80, 0}, wrapless("\r> abc\x1b[K\r\x1b[3C"), 0},
    {"no prompt, the cursor at the start", {"", "abc", 0, 80, 0}, wrapless("\rabc\x1b[K\r"), 0},
    {"wide characters",
     {"> ", "\xe6\x97\xa5\xe6\x9c\xac", 3, 80, 0},
     wrapless("\r> \xe6\x97\xa5\xe6\x9c\xac\x1b[K\r\x1b[4C"),
     0},
    {"a rocket takes two columns",
     {"> ",
      "a\xf0\x9f\x9a\x80"
      "b",
      6, 80, 0},
     wrapless("\r> a\xf0\x9f\x9a\x80"
              "b\x1b[K\r\x1b[6C"),
     0},
    {"a ZWJ family takes the two columns of one emoji",
     {"> ", "\xf0\x9f\x91\xa8\u200d\xf0\x9f\x91\xa9\u200d\xf0\x9f\x91\xa7", 18, 80, 0},
     wrapless("\r> \xf0\x9f\x91\xa8\u200d\xf0\x9f\x91\xa9\u200d\xf0\x9f\x91\xa7\x1b[K\r\x1b[4C"),
     0},
    {"a byte order mark drawn as its escape",
     {"> ", "\ufeffOPEN", 7, 80, 0},
     wrapless("\r> \\ufeffOPEN\x1b[K\r\x1b[12C"),
     0},
    {"a tab drawn as a blank", {"> ", "a\tb", 3, 80, 0}, wrapless("\r> a b\x1b[K\r\x1b[5C"), 0},
    {"a stray byte drawn as its escape",
     {"> ",
      "a\xff"
      "b",
      3, 80, 0},
     wrapless("\r> a\\xffb\x1b[K\r\x1b[8C"),
     0},
    {"a control code point drawn as its escape",
     {"> ", "\xc2\x85", 2, 80, 0},
     wrapless("\r> \\u0085\x1b[K\r\x1b[8C"),
     0},
    // 20 columns: 2 for the prompt, 1 kept free, 17 for the line.
    {"scrolled to keep the cursor in view",
     {"> ", "abcdefghijklmnopqrstuv", 22, 20, 0},
     wrapless("\r> fghijklmnopqrstuv\x1b[K\r\x1b[19C"),
     5},
    {"the window kept while the cursor is in it",
     {"> ", "abcdefghijklmnopqrstuv", 7, 20, 5},
     wrapless("\r> fghijklmnopqrstuv\x1b[K\r\x1b[4C"),
     5},
    {"the window follows the cursor back",
     {"> ", "abcdefghijklmnopqrstuv", 2, 20, 5},
     wrapless("\r> cdefghijklmnopqrs\x1b[K\r\x1b[2C"),
     2},
    // A window left partly empty (widened, or the line cut at its end) takes
    // in the text before it.
    {"a widened window shows the whole line again",
     {"> ", "abcdefghijklmnopqrstuv", 22, 80, 18},
     wrapless("\r> abcdefghijklmnopqrstuv\x1b[K\r\x1b[24C"),
     0},
    {"a window left at the end by one column fills again",
     {"> ", "abcdefghijklmnopqrstuvwxyz0123", 30, 20, 30},
     wrapless("\r> nopqrstuvwxyz0123\x1b[K\r\x1b[19C"),
     13},
    {"a window with columns to spare moves left, the cursor inside",
     {"> ", "abcdefghijklmnopqrstuv", 20, 20, 15},
     wrapless("\r> fghijklmnopqrstuv\x1b[K\r\x1b[17C"),
     5},
    {"a window past the end starts over",
     {"> ", "abc", 3, 20, 9},
     wrapless("\r> abc\x1b[K\r\x1b[5C"),
     0},
    {"a line that fits is shown whole",
     {"> ", "abc", 3, 20, 2},
     wrapless("\r> abc\x1b[K\r\x1b[5C"),
     0},
    {"a wide character never cut in half at the edge",
     {"> ", "abcdefghijklmnop\xe6\x97\xa5", 16, 20, 0},
     wrapless("\r> abcdefghijklmnop\x1b[K\r\x1b[18C"),
     0},
    // Narrow windows: the prompt shows its end and the line keeps 8 columns.
    {"the prompt and a few columns fit",
     {kPrompt, "SHOW", 4, 32, 0},
     wrapless("\rEnter DBMS Commands: SHOW\x1b[K\r\x1b[25C"),
     0},
    {"one column short of the prompt",
     {kPrompt, "SHOW", 4, 21, 0},
     wrapless("\rS Commands: SHOW\x1b[K\r\x1b[16C"),
     0},
    {"narrower than the line's least room",
     {kPrompt, "SHOW Food ;", 11, 8, 0},
     wrapless("\r Food ;\x1b[K\r\x1b[7C"),
     4},
    {"a window of one column", {kPrompt, "SHOW", 4, 1, 0}, wrapless("\r\x1b[K\r"), 4},
    {"a window of no columns", {kPrompt, "SHOW", 4, 0, 0}, wrapless("\r\x1b[K\r"), 4},
    // The search prompt is cut as any prompt; a tab in it is one blank.
    {"a search query wider than the window",
     {"(search 'abcdefghijklmnopqrstuvwxyz'): ", "xyz", 0, 20, 0},
     wrapless("\rtuvwxyz'): xyz\x1b[K\r\x1b[11C"),
     0},
    {"a tab in the search query",
     {"(search 'a\tb'): ", "a\tb", 0, 80, 0},
     wrapless("\r(search 'a b'): a b\x1b[K\r\x1b[16C"),
     0},
};

TEST(LineDrawing, BytesForEachScene) {
  for (const DrawCase& c : kDrawCases) {
    const LineDrawing drawing = drawLine(c.scene);
    EXPECT_EQ(drawing.bytes, c.bytes) << c.name;
    EXPECT_EQ(drawing.windowStart, c.windowStart) << c.name;
  }
}

TEST(LineDrawing, WholeLineAndSearchPrompt) {
  // No width is passed, so nothing is cut and wrapping stays on: a long line runs over as many
  // rows as it needs, with the last argument right after it.
  EXPECT_EQ(drawWholeLine("> ", "abc", "^C"), "\r> abc\x1b[K^C\r\n");
  EXPECT_EQ(drawWholeLine("> ", "a\tb\xff", ""), "\r> a b\\xff\x1b[K\r\n");
  EXPECT_EQ(searchPrompt("ab", true, false), "(search 'ab'): ");
  EXPECT_EQ(searchPrompt("ab", false, false), "(failed search 'ab'): ");
  EXPECT_EQ(searchPrompt("ab", true, true), "(forward search 'ab'): ");
  EXPECT_EQ(searchPrompt("ab", false, true), "(failed forward search 'ab'): ");
}

// A line dropped with Ctrl-C stays as its window showed it, room kept for
// the "^C" after it.
TEST(LineDrawing, LineThenWhatFollows) {
  EXPECT_EQ(drawLineThen({"> ", "abc", 1, 80, 0}, "^C"), "\x1b[?7l\r> abc\x1b[K^C\r\n\x1b[?7h");
  const std::string line(1 << 20, 'v');
  // Of 20 columns, the prompt takes 2, the free one 1 and the "^C" 2, which leaves 15 of the 17
  // characters in the window. Wrapping comes back on only after the line break.
  EXPECT_EQ(drawLineThen({"> ", line, line.size(), 20, line.size() - 17}, "^C"),
            "\x1b[?7l\r> " + std::string(15, 'v') + "\x1b[K^C\r\n\x1b[?7h");
}

}  // namespace
