#pragma once

#include "parser/TokenCursor.h"
#include "storage/DBEngine.h"
#include "storage/Relation.h"

// Evaluates the expression at the cursor and leaves the cursor where the
// expression's remaining tokens begin. Deep nesting runs in a loop, not by
// recursion, so no statement can exhaust the stack.
Relation evaluate(TokenCursor& cursor, const DBEngine& engine);
