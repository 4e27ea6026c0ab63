// UPDATE and DELETE FROM are read for their syntax only; no table changes.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/HandlerSupport.h"
#include "parser/Parser.h"
#include "parser/ParserMessages.h"
#include "parser/TokenCursor.h"
#include "storage/Hints.h"
#include "storage/Keywords.h"

namespace {

// UPDATE and DELETE are read and change nothing: said in one line.
void hintChangedNothing(const char* statement, std::string_view table) {
  giveHint([&] {
    return std::string(statement) +
           " reads the statement and changes no table: " + std::string(table) + " is as it was";
  });
}

}  // namespace

// Walks the tokens after the keyword with a cursor and hands back those it did not consume; the
// engine parameter stays unnamed because nothing is looked up or changed.
TokenList updateCMD(TokenList tokens, DBEngine&) {
  TokenCursor cursor(tokens);
  const std::optional<std::string_view> table = readTableName(cursor);
  if (!table) {
    return cursor.rest();
  }
  if (!cursor.take(kSetWord)) {
    return stopWith(kSyntaxError1, cursor, "SET after the table name");
  }
  // A missing "(" gets a hint rather than a syntax error. The hint quotes the remaining tokens, so
  // it has to come before rest(), which spends the cursor.
  if (!cursor.take("(")) {
    giveHint([&] {
      return "UPDATE read no assignment (the SET list stands in parentheses: SET ( " +
             restBeforeEnd(cursor) + " )), and it changes no table anyway: " + std::string(*table) +
             " is as it was";
    });
    return cursor.rest();
  }
  bool wellFormed = true;
  std::vector<PAttribute> columns;
  std::vector<std::string> values;
  while (!cursor.is(")")) {
    // Tested before each token is consumed, so that the final ";" is never taken for a column name
    // or a value.
    if (cursor.atStatementEnd()) {
      return stopWith(kSetListOpen, cursor, "\")\" to close the SET list");
    }
    PAttribute column;
    column.setPAttributeName(std::string(cursor.next()));
    columns.push_back(column);
    if (cursor.atStatementEnd()) {
      return stopWith(kSetListOpen, cursor, "\")\" to close the SET list");
    }
    if (cursor.take("=")) {
      if (cursor.is(")")) {
        return stopWith(kNoAssignedValue, cursor, "a value after \"=\"");
      }
      if (cursor.atStatementEnd()) {
        return stopWith(kSetListOpen, cursor, "\")\" to close the SET list");
      }
      values.emplace_back(cursor.next());
    } else {
      // Reading goes on after this error with the offending token as the next column name, so ( a
      // 1 ) reports twice: once after a, once after 1.
      std::cout << kSyntaxError2;
      hintExpected("\"=\" after the column name", cursor);
      wellFormed = false;
    }
    // The comma is optional: a = 1 b = 2 reads as two assignments.
    cursor.take(",");
  }
  if (wellFormed) {
    hintChangedNothing("UPDATE", *table);
  }
  // The closing ")" was only looked at, so it is the first token returned.
  return cursor.rest();
}

TokenList deleteCMD(TokenList tokens, DBEngine&) {
  TokenCursor cursor(tokens);
  if (!cursor.take(kFromWord)) {
    return stopWith(kSyntaxError, cursor, "FROM after DELETE");
  }
  PRelation table{std::string(cursor.peek())};
  // The name is peeked, not consumed, so the returned tokens still begin with it.
  hintChangedNothing("DELETE FROM", cursor.peek());
  return cursor.rest();
}
