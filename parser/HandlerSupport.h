#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "parser/ParseRecords.h"
#include "parser/TokenCursor.h"
#include "storage/DBEngine.h"

// Helpers the statement handlers share; only handler sources include this.

// A token as a hint names it: itself, or "the end of the statement" for ""
// (what a cursor sees past the last token) and for the final ";".
std::string describeToken(std::string_view token);

// Hints, after a message, what the statement needed at the cursor and what
// stands there, by its word number in the line (a handler's tokens start
// after the keyword, with word 2). The statement counts as rejected.
void hintExpected(std::string_view expected, const TokenCursor& cursor);

// The tokens from the cursor to the final ";", without it, joined by blanks
// as a hint quotes them (a long run is cut short).
std::string restBeforeEnd(const TokenCursor& cursor);

// Hints, after a lookup of name that found no table, the tables there are.
void hintNoTable(std::string_view name, const DBEngine& engine);

// How a handler stops: writes message, hints what was expected at the
// cursor, and hands back the tokens not read.
TokenList stopWith(const char* message, TokenCursor& cursor, std::string_view expected);

// Writes kNoTableName and hints where the statement ended.
void reportNoTableName(const TokenCursor& cursor);

// The table name at the cursor, consumed: its token, lent. When the
// statement ends before it, writes kNoTableName and returns nullopt.
inline std::optional<std::string_view> readTableName(TokenCursor& cursor) {
  if (cursor.atStatementEnd()) {
    reportNoTableName(cursor);
    return std::nullopt;
  }
  return cursor.next();
}
