#include <charconv>
#include <iostream>
#include <optional>
#include <unordered_map>
#include <vector>

#include "parser/HandlerSupport.h"
#include "parser/Parser.h"
#include "parser/ParserMessages.h"
#include "parser/StatementHints.h"
#include "parser/TokenCursor.h"
#include "storage/Hints.h"
#include "storage/Keywords.h"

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

enum class AfterSeparator { kItem, kCommaBeforeClose, kUnclosed };

// Skips an optional "," and tells whether the list may go on with an item.
AfterSeparator skipSeparator(TokenCursor& cursor) {
  if (cursor.take(",") && cursor.is(")")) {
    return AfterSeparator::kCommaBeforeClose;
  }
  return cursor.atStatementEnd() ? AfterSeparator::kUnclosed : AfterSeparator::kItem;
}

// Reads a list whose "(" is consumed, up to and with its ")": readItem() reads
// each item, which one "," may precede, and returns false after a message
// when the item is broken. A list that the statement ends in writes
// unclosedMessage. Returns false when the list is broken.
template <typename ReadItem>
bool readCommaList(TokenCursor& cursor, const char* unclosedMessage, ReadItem readItem) {
  while (!cursor.is(")")) {
    switch (skipSeparator(cursor)) {
      case AfterSeparator::kCommaBeforeClose:
        std::cout << kCommaBeforeClose;
        hintExpected("one more item after \",\"", cursor);
        return false;
      case AfterSeparator::kUnclosed:
        std::cout << unclosedMessage;
        hintExpected("\")\" to close the list", cursor);
        return false;
      case AfterSeparator::kItem:
        break;
    }
    if (!readItem()) {
      return false;
    }
  }
  cursor.skip();
  return true;
}

// A column definition: its name and type, with a ")" still to come.
bool readDefinition(TokenCursor& cursor, std::vector<PAttribute>& definitions) {
  if (cursor.remaining() < 3) {
    std::cout << kColumnListOpen;
    hintExpected("a column name and its type, then \")\"", cursor);
    return false;
  }
  PAttribute definition;
  definition.setPAttributeName(std::string(cursor.next()));
  std::optional<ColumnType> type = readColumnType(cursor.peek());
  if (!type) {
    std::cout << kNoTypeLength;
    hintExpected("INTEGER, or a type with its length such as VARCHAR(20)", cursor);
    return false;
  }
  cursor.skip();
  definition.setPAttributeType(type->type);
  definition.setPAttributeSize(type->length);
  definitions.push_back(definition);
  return true;
}

// The names up to ")" mark every definition of that name as a key. Unlike the
// column list, a run of commas may stand between two names.
bool readKeyList(TokenCursor& cursor, std::vector<PAttribute>& definitions) {
  std::unordered_map<std::string, std::vector<size_t>> byName;
  for (size_t i = 0; i < definitions.size(); ++i) {
    byName[definitions[i].getPAttribute()].push_back(i);
  }
  return readCommaList(cursor, kKeyListOpen, [&] {
    if (cursor.is(",")) {
      return true;  // the separator reader takes it next
    }
    auto named = byName.find(std::string(cursor.next()));
    if (named != byName.end()) {
      for (size_t i : named->second) {
        definitions[i].setPAttributeKey();
      }
    }
    return true;
  });
}

// What CREATE TABLE left unread from the cursor on, where its key list
// would stand.
std::string unreadCreateHint(const TokenCursor& cursor) {
  if (cursor.is(kPrimaryWord) || cursor.is(kKeyWord)) {
    return "the key list was not read: it is written PRIMARY KEY ( names ), with the blanks";
  }
  return "CREATE TABLE ends at the \")\" before " + restBeforeEnd(cursor) + ", which was not read";
}

}  // namespace

TokenList createCMD(TokenList tokens, DBEngine& engine) {
  TokenCursor cursor(tokens);
  if (!cursor.take(kTableWord)) {
    return stopWith(kSyntaxError1, cursor, "TABLE after CREATE");
  }
  const std::optional<std::string_view> name = readTableName(cursor);
  if (!name) {
    return cursor.rest();
  }
  const PRelation table{std::string(*name)};
  if (!cursor.take("(")) {
    return stopWith(kSyntaxError2, cursor, "\"(\" and the column definitions");
  }
  std::vector<PAttribute> definitions;
  if (!readCommaList(cursor, kColumnListOpen,
                     [&] { return readDefinition(cursor, definitions); })) {
    return cursor.rest();
  }

  const size_t keysAt = cursor.offset();
  if (cursor.is(kPrimaryWord) && cursor.peek(1) == kKeyWord) {
    cursor.skip();
    cursor.skip();
    if (cursor.take("(") && !readKeyList(cursor, definitions)) {
      return cursor.rest();
    }
  }
  if (hintsOn() && !cursor.atStatementEnd()) {
    if (cursor.offset() == keysAt + 2) {
      cursor.seek(keysAt);  // PRIMARY KEY without its "("
    }
    giveHint([&] { return unreadCreateHint(cursor); });
  }

  std::vector<Attribute> columns;
  columns.reserve(definitions.size());
  for (const PAttribute& definition : definitions) {
    columns.emplace_back(definition.getPAttribute(), definition.getPAttributeType(),
                         definition.getPAttributeKey(), definition.getPAttributeSize());
  }
  hintTakenName(table.getName(), engine);
  engine.createTable(table.getName(), std::move(columns));
  return cursor.rest();
}
