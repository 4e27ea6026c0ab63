#pragma once

#include <string_view>

#include "parser/TokenCursor.h"

// The whitespace-separated tokens of line, in order, as views of line. No
// token is empty. The list is built in the storage of spare, whose tokens are
// dropped, so a caller can spare the allocation of a new list per line. The
// line is read with SIMD instructions where the machine has them.
TokenList tokenize(std::string_view line, TokenList spare = {});

// tokenize, the line read without SIMD instructions: what tokenize does on a
// machine without them, and the reference it is tested against on one with.
TokenList tokenizeByBytes(std::string_view line, TokenList spare = {});
