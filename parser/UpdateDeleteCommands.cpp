// UPDATE and DELETE FROM are read for their syntax only; no table changes.
#include <iostream>
#include <optional>
#include <vector>

#include "parser/HandlerSupport.h"
#include "parser/Parser.h"
#include "parser/ParserMessages.h"
#include "parser/TokenCursor.h"
#include "storage/Keywords.h"

TokenList updateCMD(TokenList tokens, DBEngine&) {
  TokenCursor cursor(tokens);
  std::optional<PRelation> table = readTableName(cursor);
  if (!table) {
    return cursor.rest();
  }
  if (!cursor.take(kSetWord)) {
    return stopWith(kSyntaxError1, cursor);
  }
  if (!cursor.take("(")) {
    return cursor.rest();
  }
  std::vector<PAttribute> columns;
  std::vector<std::string> values;
  while (!cursor.is(")")) {
    if (cursor.atStatementEnd()) {
      return stopWith(kSetListOpen, cursor);
    }
    PAttribute column;
    column.setPAttributeName(std::string(cursor.next()));
    columns.push_back(column);
    if (cursor.atStatementEnd()) {
      return stopWith(kSetListOpen, cursor);
    }
    if (cursor.take("=")) {
      if (cursor.is(")")) {
        return stopWith(kNoAssignedValue, cursor);
      }
      if (cursor.atStatementEnd()) {
        return stopWith(kSetListOpen, cursor);
      }
      values.emplace_back(cursor.next());
    } else {
      std::cout << kSyntaxError2;
    }
    cursor.take(",");
  }
  return cursor.rest();
}

TokenList deleteCMD(TokenList tokens, DBEngine&) {
  TokenCursor cursor(tokens);
  if (!cursor.take(kFromWord)) {
    return stopWith(kSyntaxError, cursor);
  }
  PRelation table{std::string(cursor.peek())};
  return cursor.rest();
}
