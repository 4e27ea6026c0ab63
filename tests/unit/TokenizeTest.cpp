/*
 * Checks tokenize against lists of expected tokens: six whitespace bytes separate, while quotes,
 * punctuation, NUL and bytes above 127 stay inside tokens and letters keep their case. A second
 * test does the same with a line of 100,000 tokens and with a single token of 2 MiB.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser/Parser.h"
#include "tests/unit/TestSupport.h"

namespace {

using namespace std::string_literals;

TEST(TokenizeTest, SplitsAtWhitespaceOnly) {
  struct Case {
    const char* label;
    // A std::string, so that lines written with the s suffix keep their NUL bytes; a plain literal
    // would end at the first.
    std::string line;
    TokenList tokens;
  };
  const std::vector<Case> cases = {
      {"empty line", "", {}},
      {"only whitespace", " \t\n\v\f\r  ", {}},
      {"one token", "EXIT", {"EXIT"}},
      {"a statement", "SHOW Food ;", {"SHOW", "Food", ";"}},
      {"punctuation is not split off", "SHOW Food;", {"SHOW", "Food;"}},
      {"no split at parentheses or arrows",
       "x<-project (a,b) Food",
       {"x<-project", "(a,b)", "Food"}},
      {"leading and trailing whitespace", "  \tSHOW Food ; \t ", {"SHOW", "Food", ";"}},
      {"every kind of whitespace separates",
       "a b\tc\nd\ve\ff\rg",
       {"a", "b", "c", "d", "e", "f", "g"}},
      {"runs of mixed whitespace", "a \t\r\n\v\f b", {"a", "b"}},
      {"keywords keep their case", "show Food ;", {"show", "Food", ";"}},
      {"quotes do not group", "INSERT \"two words\" ;", {"INSERT", "\"two", "words\"", ";"}},
      {"NUL bytes stay inside tokens", "a\0b c\0"s, {"a\0b"s, "c\0"s}},
      {"a lone NUL byte is a token", "\0"s, {"\0"s}},
      {"NUL between blanks", " \0 "s, {"\0"s}},
      {"bytes above 127 are not whitespace",
       "a\xa0"
       "b \x85 \xc2\xa0",
       {"a\xa0"
        "b",
        "\x85", "\xc2\xa0"}},
      {"other control bytes are not whitespace",
       "a\x1b"
       "b \x1c",
       {"a\x1b"
        "b",
        "\x1c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(tokenize(c.line), c.tokens);
  }
}

TEST(TokenizeTest, LongLines) {
  std::string line;
  TokenList expected;
  for (int i = 0; i < 100000; ++i) {
    expected.push_back(numbered("t", i));
    // Tokens 0, 3, 6 and so on follow three separators and the others one blank, so the line also
    // opens with whitespace.
    line += (i % 3 ? " " : "\t \t") + expected.back();
  }
  line += "   ";
  EXPECT_EQ(tokenize(line), expected);

  const std::string oneToken(2 * 1024 * 1024, 'z');
  EXPECT_EQ(tokenize("  " + oneToken + "\n"), TokenList{oneToken});
}

}  // namespace
