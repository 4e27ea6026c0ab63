// UPDATE and DELETE FROM are read for their syntax only; no table changes.
#include <iostream>
#include <optional>
#include <vector>

#include "parser/HandlerSupport.h"
#include "parser/Parser.h"
#include "parser/ParserMessages.h"
#include "parser/TokenCursor.h"
#include "storage/Keywords.h"

// Walks "name SET ( column = value , ... )" with one cursor. The columns and values gathered are
// locals dropped on return, so the result is only the messages printed and the tokens handed back.
TokenList updateCMD(TokenList tokens, DBEngine&) {
  TokenCursor cursor(tokens);
  if (!readTableName(cursor)) {
    return cursor.rest();
  }
  if (!cursor.take(kSetWord)) {
    return stopWith(kSyntaxError1, cursor, "SET after the table name");
  }
  if (!cursor.take("(")) {
    return cursor.rest();
  }
  std::vector<PAttribute> columns;
  std::vector<std::string> values;
  // The end of the statement is tested before each next(), so an unclosed list ends in a message
  // instead of a read past the last token.
  while (!cursor.is(")")) {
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
      // A missing "=" is reported without leaving the loop: in "( a b = 1 )" the hint comes after
      // a, then b is read as the next column.
      std::cout << kSyntaxError2;
      hintExpected("\"=\" after the column name", cursor);
    }
    // The result is ignored, so the comma between pairs is optional.
    cursor.take(",");
  }
  return cursor.rest();
}

TokenList deleteCMD(TokenList tokens, DBEngine&) {
  TokenCursor cursor(tokens);
  if (!cursor.take(kFromWord)) {
    return stopWith(kSyntaxError, cursor, "FROM after DELETE");
  }
  PRelation table{std::string(cursor.peek())};
  return cursor.rest();
}
