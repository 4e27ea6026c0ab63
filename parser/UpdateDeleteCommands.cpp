// UPDATE and DELETE FROM are read for their syntax only; no table changes.
#include <iostream>
#include <vector>

#include "parser/Parser.h"
#include "parser/ParserMessages.h"
#include "parser/TokenCursor.h"

TokenList updateCMD(TokenList tokens, DBEngine&) {
  TokenCursor cursor(tokens);
  if (cursor.atStatementEnd()) {
    std::cout << kNoTableName;
    return cursor.rest();
  }
  PRelation table{std::string(cursor.next())};
  if (!cursor.take("SET")) {
    std::cout << kSyntaxError1;
    return cursor.rest();
  }
  if (!cursor.take("(")) {
    return cursor.rest();
  }
  std::vector<PAttribute> columns;
  std::vector<std::string> values;
  while (!cursor.is(")")) {
    if (cursor.atStatementEnd()) {
      std::cout << kSetListOpen;
      return cursor.rest();
    }
    PAttribute column;
    column.setPAttributeName(std::string(cursor.next()));
    columns.push_back(column);
    if (cursor.atStatementEnd()) {
      std::cout << kSetListOpen;
      return cursor.rest();
    }
    if (cursor.take("=")) {
      if (cursor.is(")")) {
        std::cout << kNoAssignedValue;
        return cursor.rest();
      }
      if (cursor.atStatementEnd()) {
        std::cout << kSetListOpen;
        return cursor.rest();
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
  if (!cursor.take("FROM")) {
    std::cout << kSyntaxError;
    return cursor.rest();
  }
  PRelation table{std::string(cursor.peek())};
  return cursor.rest();
}
