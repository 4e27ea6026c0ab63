#pragma once

#include <optional>

#include "parser/ParseRecords.h"
#include "parser/TokenCursor.h"

// Helpers the statement handlers share; only handler sources include this.

// How a handler stops: writes message and hands back the tokens not read.
TokenList stopWith(const char* message, TokenCursor& cursor);

// The table name at the cursor, consumed. When the statement ends before it,
// writes kNoTableName and returns nullopt.
std::optional<PRelation> readTableName(TokenCursor& cursor);
