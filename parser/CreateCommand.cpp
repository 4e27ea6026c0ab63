#include <charconv>
#include <iostream>
#include <optional>
#include <unordered_map>
#include <vector>

#include "parser/Parser.h"
#include "parser/ParserMessages.h"
#include "parser/TokenCursor.h"

namespace {

struct ColumnType {
  std::string type;
  int32_t length;
};

// "INTEGER", or a type word followed by "(" and a signed length, as in
// "VARCHAR(20)"; what follows the length's digits is ignored. nullopt when no
// length can be read.
std::optional<ColumnType> readColumnType(std::string_view token) {
  if (token == "INTEGER") {
    return ColumnType{std::string(token), 0};
  }
  size_t open = token.find('(');
  if (open == std::string_view::npos || token.find(')') < open) {
    return std::nullopt;
  }
  const char* digits = token.data() + open + 1;
  const char* end = token.data() + token.size();
  if (digits != end && *digits == '+') {
    ++digits;  // from_chars takes "-" but not "+"
    if (digits != end && *digits == '-') {
      return std::nullopt;
    }
  }
  int32_t length = 0;
  auto [stop, error] = std::from_chars(digits, end, length);
  if (error != std::errc{}) {
    return std::nullopt;
  }
  return ColumnType{std::string(token.substr(0, open)), length};
}

enum class ListEnd { kClosed, kCommaBeforeClose, kUnclosed };

// Skips an optional "," and tells whether the list may go on with an item.
ListEnd skipSeparator(TokenCursor& cursor) {
  if (cursor.take(",") && cursor.is(")")) {
    return ListEnd::kCommaBeforeClose;
  }
  return cursor.atStatementEnd() ? ListEnd::kUnclosed : ListEnd::kClosed;
}

// The names up to ")" mark every definition of that name as a key; "," may
// stand before each. Returns false, after a message, when the list is broken.
bool readKeyList(TokenCursor& cursor, std::vector<PAttribute>& definitions) {
  std::unordered_map<std::string, std::vector<size_t>> byName;
  for (size_t i = 0; i < definitions.size(); ++i) {
    byName[definitions[i].getPAttribute()].push_back(i);
  }
  while (!cursor.is(")")) {
    if (cursor.atStatementEnd()) {
      std::cout << kKeyListOpen;
      return false;
    }
    if (cursor.take(",")) {
      if (cursor.is(")")) {
        std::cout << kCommaBeforeClose;
        return false;
      }
      continue;
    }
    auto named = byName.find(std::string(cursor.next()));
    if (named != byName.end()) {
      for (size_t i : named->second) {
        definitions[i].setPAttributeKey();
      }
    }
  }
  cursor.skip();
  return true;
}

}  // namespace

TokenList createCMD(TokenList tokens, DBEngine& engine) {
  TokenCursor cursor(tokens);
  if (!cursor.take("TABLE")) {
    std::cout << kSyntaxError1;
    return cursor.rest();
  }
  if (cursor.atStatementEnd()) {
    std::cout << kNoTableName;
    return cursor.rest();
  }
  PRelation table{std::string(cursor.next())};
  if (!cursor.take("(")) {
    std::cout << kSyntaxError2;
    return cursor.rest();
  }

  std::vector<PAttribute> definitions;
  while (!cursor.is(")")) {
    ListEnd separator = skipSeparator(cursor);
    if (separator == ListEnd::kCommaBeforeClose) {
      std::cout << kCommaBeforeClose;
      return cursor.rest();
    }
    // A definition needs its name, its type and a ")" still to come.
    if (separator == ListEnd::kUnclosed || cursor.remaining() < 3) {
      std::cout << kColumnListOpen;
      return cursor.rest();
    }
    PAttribute definition;
    definition.setPAttributeName(std::string(cursor.next()));
    std::optional<ColumnType> type = readColumnType(cursor.peek());
    if (!type) {
      std::cout << kNoTypeLength;
      return cursor.rest();
    }
    cursor.skip();
    definition.setPAttributeType(type->type);
    definition.setPAttributeSize(type->length);
    definitions.push_back(definition);
  }
  cursor.skip();

  if (cursor.is("PRIMARY") && cursor.peek(1) == "KEY") {
    cursor.skip();
    cursor.skip();
    if (cursor.take("(") && !readKeyList(cursor, definitions)) {
      return cursor.rest();
    }
  }

  std::vector<Attribute> columns;
  columns.reserve(definitions.size());
  for (const PAttribute& definition : definitions) {
    columns.emplace_back(definition.getPAttribute(), definition.getPAttributeType(),
                         definition.getPAttributeKey(), definition.getPAttributeSize());
  }
  engine.createTable(table.getName(), std::move(columns));
  return cursor.rest();
}
