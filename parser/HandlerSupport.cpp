#include "parser/HandlerSupport.h"

#include <iostream>
#include <string>

#include "parser/ParserMessages.h"

TokenList stopWith(const char* message, TokenCursor& cursor) {
  std::cout << message;
  return cursor.rest();
}

std::optional<PRelation> readTableName(TokenCursor& cursor) {
  if (cursor.atStatementEnd()) {
    std::cout << kNoTableName;
    return std::nullopt;
  }
  return PRelation(std::string(cursor.next()));
}
