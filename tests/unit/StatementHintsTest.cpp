/*
 * Pins the exact wording of the hints shown for input that could not be read as a statement: words
 * left over after an expression, a missing or misplaced semicolon, and an unknown command. Each
 * test passes words straight to a hint function and compares the returned text, so any change of
 * wording must be made here too.
 */
#include "parser/StatementHints.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using Words = std::vector<std::string_view>;

struct UnreadCase {
  Words read;
  Words unread;
  std::string hint;
};

// Nesting to the right is offered only where it gives the same table: one
// operator throughout, + or *.
TEST(StatementHintsTest, UnreadRestSaysWhatWasReadAndHowToNest) {
  // The user's own names appear in the nested example only for a chain of + or of *. Regrouping a
  // - b - c to the right would change the result, so - and mixed operators get the fixed A + ( B *
  // C ) example.
  const std::vector<UnreadCase> cases = {
      {{"ta", "*", "tb"},
       {"*", "tc", "*", "td"},
       "only ta * tb was read: each level holds one operator, and parentheses nest on the "
       "right, as in ta * ( tb * ( tc * td ) )"},
      {{"a", "+", "b"},
       {"+", "c"},
       "only a + b was read: each level holds one operator, and parentheses nest on the right, "
       "as in a + ( b + c )"},
      {{"a", "-", "b"},
       {"-", "c"},
       "only a - b was read: each level holds one operator, and parentheses nest on the right, "
       "as in A + ( B * C )"},
      {{"a", "*", "b"},
       {"+", "c"},
       "only a * b was read: each level holds one operator, and parentheses nest on the right, "
       "as in A + ( B * C )"},
      {{"project", "(", "x", ")", "t"},
       {"u", "v"},
       "only project ( x ) t was read: u v after it is not part of the expression"},
  };
  for (const UnreadCase& c : cases) {
    EXPECT_EQ(unreadRestHint(c.read, c.unread), c.hint);
  }
}

TEST(StatementHintsTest, MissingSemicolonSaysWhatTheLineNeeds) {
  // The hint depends on where the semicolon is: absent, stuck to a word as in Food;, or followed
  // by more words. In the last case only the words after the final ";" are quoted.
  const std::vector<std::pair<TokenList, std::string>> cases = {
      {{"EXIT"}, "EXIT ; ends the run: a statement ends with \";\", standing apart"},
      {{"quit"}, "EXIT ; ends the run: a statement ends with \";\", standing apart"},
      {{"show"}, "a statement ends with \";\", standing apart, as in SHOW ;"},
      {{"help"}, "HELP ; lists the commands"},
      {{"SHOW", "Food;"}, "\";\" must stand apart, as in Food ;"},
      {{"SHOW", "Food", ";", "a", ";", "b", "c"},
       "\";\" must be the last word of the line, and b c stands after it"},
      {{"CREATE", "TABLE", "t", "("},
       "a statement ends with \";\", standing apart at the end of its line: it cannot go on to "
       "the next line"},
  };
  for (const auto& [tokens, hint] : cases) {
    EXPECT_EQ(missingSemicolonHint(tokens), hint);
  }
}

// The flag says that the line before lacked its ";", which changes the explanation for an ordinary
// word. Both "?" and ".help" get the command list instead.
TEST(StatementHintsTest, NotACommandPointsToHelp) {
  EXPECT_EQ(notACommandHint("show", false),
            "show is not a command (commands are upper case: SHOW); HELP ; lists the commands");
  EXPECT_EQ(notACommandHint("name", true),
            "the line before had no \";\", and a statement cannot go on to the next line: name is "
            "taken as a statement of its own; write the statement on one line; HELP ; lists the "
            "commands");
  EXPECT_TRUE(notACommandHint("?", false).starts_with("The commands, one a line"));
  EXPECT_TRUE(notACommandHint(".help", true).starts_with("The commands, one a line"));
}

}  // namespace
