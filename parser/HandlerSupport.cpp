#include "parser/HandlerSupport.h"

#include <iostream>
#include <string>

#include "parser/ParserMessages.h"

std::string describeToken(std::string_view token) {
  if (token.empty() || token == ";") {
    return "the end of the statement";
  }
  return std::string(token);
}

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
