#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "parser/TokenList.h"
#include "storage/DBEngine.h"
#include "storage/KeptText.h"
#include "storage/RunState.h"

// The hints for statements that do something other than what they seem to
// ask, without an error: each says what happened, in the words the user
// typed, and how to get what was meant. Given only when hints are on.

// Before a table named name is added: when a table has that name already,
// hints that the new one stands beside it; inside a replay the name is
// noted for the one hint after the file (hintsAfterReplay).
void hintTakenName(std::string_view name, DBEngine& engine);

// After the replay of file: the names it made that were taken, and how many
// values it stored that their column does not hold.
void hintsAfterReplay(const ReplayedFile& file);

// After a row went into table: each value that its column's type or length
// does not hold, which was stored as written. Inside a replay only the first
// of a file is hinted, the rest counted.
void hintValuesNotHeld(const Relation& table, const std::vector<KeptText>& values,
                       DBEngine& engine);

// What an expression that read `read` and left `unread` before the final
// ";" did, and how to write the rest.
std::string unreadRestHint(std::span<const std::string_view> read,
                           std::span<const std::string_view> unread);

// What "ERROR! missing semicolon" means for the line of tokens.
std::string missingSemicolonHint(const TokenList& tokens);

// Why a statement's first word, first, is neither a keyword nor a query's
// target; lastUnended tells whether the line before lacked its ";", so that
// this line may be its rest.
std::string notACommandHint(std::string_view first, bool lastUnended);
