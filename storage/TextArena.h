#pragma once

#include <string>
#include <string_view>
#include <vector>

// The one store of every text that a column or the command log refers to.
//
// Lifetime rule: text kept here is never moved and never freed while the
// process runs. A column therefore holds its values as views, and a view may
// outlive the column, the table, the engine and any copy of them: it cannot
// dangle. Whatever a column is given as a view must already be kept here (a
// token of a logged line, or another column's value); everything else goes
// through keepText first.
//
// Copies text into the store and returns the kept view of it. An empty text
// needs no room. Throws std::bad_alloc when the memory runs out; nothing
// kept before is affected.
std::string_view keepText(std::string_view text);

// keepText of each text, in order.
std::vector<std::string_view> keepTexts(const std::vector<std::string>& texts);
