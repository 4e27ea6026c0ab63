#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "parser/ParseRecords.h"
#include "parser/TokenCursor.h"

// Helpers the statement handlers share; only handler sources include this.

// A token as a hint names it: itself, or "the end of the statement" for ""
// (what a cursor sees past the last token) and for the final ";".
std::string describeToken(std::string_view token);

// How a handler stops: writes message and hands back the tokens not read.
TokenList stopWith(const char* message, TokenCursor& cursor);

// The table name at the cursor, consumed. When the statement ends before it,
// writes kNoTableName and returns nullopt.
std::optional<PRelation> readTableName(TokenCursor& cursor);
