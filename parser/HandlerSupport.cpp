/*
 * Turns the place where a handler's cursor stopped into a message on standard output plus a hint,
 * both worded from the unread token.
 */
#include "parser/HandlerSupport.h"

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

void hintExpected(std::string_view expected, const TokenCursor& cursor) {
  giveHint([&] {
    const std::string found = describeToken(cursor.peek());
    // In "INSERT INTO ;" the cursor stops at offset 1, so the hint says word 3.
    return "expected " + std::string(expected) + " as word " + std::to_string(cursor.offset() + 2) +
           ", found " + found;
  });
}

void hintNoTable(std::string_view name, const DBEngine& engine) {
  giveHint([&] { return noTableHint(name, engine.tableNames()); });
}

TokenList stopWith(const char* message, TokenCursor& cursor, std::string_view expected) {
  std::cout << message;
  hintExpected(expected, cursor);
  // Must follow the hint: rest() zeroes the cursor, which would then report word 2 and the end of
  // the statement.
  return cursor.rest();
}

void reportNoTableName(const TokenCursor& cursor) {
  std::cout << kNoTableName;
  hintExpected("a table name", cursor);
}
