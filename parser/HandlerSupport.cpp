/*
 * Words what handlers print when a statement stops short or names no table. stopWith and
 * reportNoTableName write their message first, then go through hintExpected, which peeks at the
 * cursor without consuming anything.
 */
#include "parser/HandlerSupport.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <string>

#include "parser/ParserMessages.h"
#include "storage/Hints.h"

std::string describeToken(std::string_view token) {
  if (token.empty() || token == ";") {
    return "the end of the statement";
  }
  return std::string(token);
}

namespace {

// What the word found has wrong that the word expected names: its case, or
// a parenthesis that needs blanks around it.
std::string whatIsWrong(std::string_view expected, std::string_view found) {
  std::string upper(found);
  // toupper is undefined for negative char values, hence the unsigned char.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // The match must stop at a word's end: "into" fits "INTO after INSERT", "in" does not.
  if (upper != found && expected.starts_with(upper) &&
      (expected.size() == upper.size() || expected[upper.size()] == ' ')) {
    return " (keywords are upper case: " + upper + ")";
  }
  if (found.size() > 1 && (found.front() == '(' || found.back() == ')')) {
    return " (\"(\" and \")\" stand apart from the words beside them)";
  }
  return "";
}

}  // namespace

void hintExpected(std::string_view expected, const TokenCursor& cursor) {
  // Stands outside the callback, so the rejection does not depend on the hint being built.
  markStatementRejected();
  giveHint([&] {
    const std::string found = describeToken(cursor.peek());
    return "expected " + std::string(expected) + " as word " + std::to_string(cursor.offset() + 2) +
           ", found " + found + whatIsWrong(expected, cursor.peek());
  });
}

std::string restBeforeEnd(const TokenCursor& cursor) {
  constexpr size_t kQuoted = 12;
  std::string text;
  size_t i = 0;
  for (; cursor.remaining() > i + 1 && i < kQuoted; ++i) {
    text += i == 0 ? "" : " ";
    text += cursor.peek(i);
  }
  // With 14 tokens remaining, 12 are quoted and one more precedes the last, so " ..." follows;
  // with 13, nothing was cut.
  return cursor.remaining() > i + 1 ? text + " ..." : text;
}

// Leaves the statement unmarked; insertCMD marks it rejected itself.
void hintNoTable(std::string_view name, const DBEngine& engine) {
  giveHint([&] { return noTableHint(name, engine.tableNames()); });
}

TokenList stopWith(const char* message, TokenCursor& cursor, std::string_view expected) {
  std::cout << message;
  hintExpected(expected, cursor);
  return cursor.rest();
}

void reportNoTableName(const TokenCursor& cursor) {
  std::cout << kNoTableName;
  hintExpected("a table name", cursor);
}
