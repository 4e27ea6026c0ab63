#include <cassert>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "parser/Evaluate.h"
#include "parser/Exit.h"
#include "parser/HandlerSupport.h"
#include "parser/Parser.h"
#include "parser/ParserMessages.h"
#include "parser/StatementHints.h"
#include "parser/TokenCursor.h"
#include "parser/Tokenizer.h"
#include "storage/Hints.h"
#include "storage/Interrupt.h"
#include "storage/Keywords.h"
#include "storage/Messages.h"
#include "storage/RowLine.h"
#include "storage/RunState.h"
#include "storage/SameText.h"

namespace {

bool isQuoted(std::string_view token) {
  return !token.empty() && token.front() == '"';
}

// The text of a quoted token: after its first character and before its last
// double quote, or all after the first character when it has no other.
[[gnu::always_inline]] inline std::string_view unquote(std::string_view token) {
  if (token.size() > 1 && token.back() == '"') {
    return token.substr(1, token.size() - 2);  // the usual value: no search
  }
  size_t last = token.rfind('"');
  return last == 0 ? token.substr(1) : token.substr(1, last - 1);
}

// Why token cannot go in column; `rule` says how a value of its type is
// written.
std::string wrongValueHint(std::string_view token, const Attribute& column, const char* rule) {
  if (token == ")") {
    return "a value too few: \")\" stands where the value of column " + column.nameText() + " (" +
           column.displayType() + ") should";
  }
  std::string hint = describeToken(token) + " cannot go in column " + column.nameText() + " (" +
                     column.displayType() + "): " + rule;
  if (token.size() > 1 && (token.back() == ')' || token.back() == ',')) {
    hint += "; \",\" and \")\" stand apart from the values";
  } else if (token.front() == '\'') {
    hint += ", not single quotes";
  }
  return hint;
}

// A quoted value that a blank cut in two: its first part, the part read as
// the next column's value, and that column.
struct CutValue {
  std::string_view before;
  std::string_view after;
  const Attribute* column = nullptr;
};

bool opensUnclosedQuote(std::string_view value) {
  return value.size() > 1 && value.front() == '"' && value.find('"', 1) == std::string_view::npos;
}

std::string blankInValueHint(const CutValue& cut) {
  return "the value " + std::string(cut.before) + " " + std::string(cut.after) +
         " holds a blank, and the line is split at blanks, so " + std::string(cut.after) +
         " was read as the value of column " + cut.column->nameText() +
         ": a value cannot hold a blank";
}

bool isGlued(std::string_view value) {
  const size_t comma = value.find(',');
  return comma != std::string_view::npos && comma + 1 < value.size();
}

// When value is values glued together by ",", read as one: what to write.
std::optional<std::string> gluedValuesHint(std::string_view value) {
  if (!isGlued(value)) {
    return std::nullopt;
  }
  std::string apart;
  for (char c : value) {
    apart += c == ',' ? std::string(" , ") : std::string(1, c);
  }
  return std::string(value) + " was read as one value: values glued together must stand apart, " +
         "as in " + apart;
}

// Why token cannot go in column, which an earlier value, cut in two or
// glued to others, may explain better than token itself.
std::string valueMistakeHint(const CutValue& cut, std::string_view glued, std::string_view token,
                             const Attribute& column, const char* rule) {
  if (cut.column != nullptr) {
    return blankInValueHint(cut);
  }
  return gluedValuesHint(glued).value_or(wrongValueHint(token, column, rule));
}

// Writes kValuesShouldBe and each column's type on a line of its own, then
// ends the process with status 1 (parser/Exit.h).
[[noreturn]] void listTypesAndExit(const Relation& table, const DBEngine& engine) {
  std::cout << kValuesShouldBe;
  for (const Attribute& column : table.columns()) {
    std::cout << column.displayType() << '\n';
  }
  endRunOnMistake(engine);
}

// value, a part of a token of the line being run, as kept text: the logged
// line holds it already, so no text is copied.
KeptText keptValue(std::string_view value, DBEngine& engine) {
  if (std::optional<KeptText> part = engine.runState().line.part(value)) {
    return *part;
  }
  return engine.commandLog().keptPart(value);
}

// Whether token begins where the usual form puts the next token, at, one
// blank after the token before.
[[gnu::always_inline]] inline bool beginsAt(std::string_view token, const char* at) {
  return token.data() == at && at[-1] == ' ';
}

// Whether Tokens gives only tokens one blank apart (SpacedTokenScanner), so
// that each begins where the usual form puts it, with no need to look.
template <typename Tokens>
inline constexpr bool kGivesSpacedTokens = std::is_same_v<Tokens, SpacedTokenScanner>;

// Where readValues stopped. With every value read: the token after the last
// ("" past the last) and, where the sink notes the form, whether the values
// are in the usual form and where it puts that token. Otherwise: the column
// whose value is missing (token "") or of the wrong type (token).
struct ValuesRead {
  bool complete;
  size_t column;
  std::string_view token;
  bool usual;
  const char* next;
};

// The one reader of a row's values, for a row line read straight from its
// text (a TokenScanner) and for a statement read from its token list (a
// TokenCursor, through CursorTokens), which is its reference: from token
// `first` on, a value for each of columns, an INTEGER column's unquoted (any
// such token, ")" and ";" too) and another's quoted, each perhaps followed
// by ",". sink receives look(token, column) before a value's type is checked
// and add(token, value, quoted) for a value that fits. Where
// Sink::kNotesForm, the usual form is checked on the way: usual tells
// whether what came before is in it, and each token must begin one blank
// after the one before, a quoted value end with its quote, and a "," stand
// after each value but the last.
// RETURNS where the reading stopped. Inline, so that the scanner's state
// stays in registers.
template <typename Tokens, typename Sink>
[[gnu::always_inline]] inline ValuesRead readValues(Tokens& tokens, std::string_view first,
                                                    const std::vector<Attribute>& columns,
                                                    bool usual, Sink& sink) {
  std::string_view token = first;
  const char* next = first.data();
  // Read once: the sink's stores might change it, for all the compiler knows.
  const size_t width = columns.size();
  for (size_t i = 0; i < width; ++i) {
    if (token.empty()) {
      return {false, i, token, false, next};
    }
    sink.look(token, columns[i]);
    const bool integer = columns[i].isIntegerType();
    if (isQuoted(token) == integer) {
      return {false, i, token, false, next};
    }
    sink.add(token, integer ? token : unquote(token), !integer);
    if constexpr (Sink::kNotesForm) {
      usual = usual && (kGivesSpacedTokens<Tokens> || i == 0 || beginsAt(token, next)) &&
              (integer || (token.size() > 1 && token.back() == '"'));
      next = token.data() + token.size() + 1;
    }
    token = tokens.next();
    const bool comma = isWord(token, ",");
    if constexpr (Sink::kNotesForm) {
      usual = usual && comma == (i + 1 < width) &&
              (kGivesSpacedTokens<Tokens> || !comma || beginsAt(token, next));
      next += comma ? 2 : 0;
    }
    if (comma) {
      token = tokens.next();
    }
  }
  return {true, width, token, usual, next};
}

// A TokenCursor read as readValues reads a scanner: next() moves on to the
// token after the current one and returns it ("" past the last).
struct CursorTokens {
  TokenCursor& cursor;

  std::string_view next() {
    cursor.skip();
    return cursor.peek();
  }
};

// Where insertRow's values go, and what it notes of them for its hints.
struct ReportedValues {
  static constexpr bool kNotesForm = false;
  std::vector<KeptText>& values;
  DBEngine& engine;
  // An INTEGER column that took the list's ")" as its value: the row had a
  // value too few.
  const Attribute* tookClose = nullptr;
  std::string_view lastValue = {};
  CutValue cut = {};
  std::string_view glued = {};        // the first value glued to others
  const Attribute* column = nullptr;  // the column of the value read now

  void look(std::string_view token, const Attribute& next) {
    column = &next;
    if (hintsOn()) {
      if (cut.column == nullptr && opensUnclosedQuote(lastValue)) {
        cut = {lastValue, token, column};
      }
      if (glued.empty() && isGlued(lastValue)) {
        glued = lastValue;
      }
    }
  }
  void add(std::string_view token, std::string_view value, bool quoted) {
    values.push_back(keptValue(value, engine));
    if (!quoted && token == ")" && tookClose == nullptr) {
      tookClose = column;
    }
    lastValue = token;
  }
};

// '( v1 , v2 ... )' checked against the columns of the first of tables
// (readValues). A wrong type or a value too many ends the process; a list
// that needs a token more is reported and inserts nothing. values, empty,
// receives the row's values.
TokenList insertRow(TokenCursor& cursor, DBEngine::NamedTables tables,
                    std::vector<KeptText>& values, DBEngine& engine) {
  const Relation& table = *tables.first();
  const std::vector<Attribute>& columns = table.columns();
  ReportedValues read{values, engine};
  CursorTokens tokens{cursor};
  const ValuesRead stopped = readValues(tokens, cursor.peek(), columns, false, read);
  if (!stopped.complete) {
    if (stopped.token.empty()) {
      return stopWith(kTooFewValues, cursor, "a value for each column, then \")\"");
    }
    const Attribute& column = columns[stopped.column];
    const bool integer = column.isIntegerType();
    std::cout << (integer ? kInsertedString : kInsertedInteger);
    giveHint([&] {
      return valueMistakeHint(
          read.cut, read.glued, stopped.token, column,
          integer ? "a number stands without quotes" : "text stands in double quotes");
    });
    listTypesAndExit(table, engine);
  }
  if (!cursor.is(")")) {
    if (cursor.atEnd()) {
      return stopWith(kTooFewValues, cursor, "\")\" after the last value");
    }
    std::cout << kTooManyValues << columns.size() << kTooManyValuesEnd;
    giveHint([&] {
      if (read.cut.column != nullptr) {
        return blankInValueHint(read.cut);
      }
      if (!read.glued.empty()) {
        return *gluedValuesHint(read.glued);
      }
      if (read.lastValue.size() > 1 && read.lastValue.back() == ')') {
        return std::string(read.lastValue) +
               " is the last value glued to \")\": it must stand apart";
      }
      if (read.tookClose != nullptr) {
        return "a value too few: \")\" was read as the value of column " +
               read.tookClose->nameText() + " (" + read.tookClose->displayType() + ")";
      }
      return table.nameText() + " has " + std::to_string(columns.size()) +
             " columns, and the row goes on with " + describeToken(cursor.peek()) +
             " where \")\" should close it";
    });
    listTypesAndExit(table, engine);
  }
  if (interruptRequested()) {
    return cursor.rest();
  }
  engine.insertKeptValues(tables, values);
  cursor.skip();
  if (hintsOn()) {
    hintValuesNotHeld(table, values, engine);
    if (!cursor.atStatementEnd()) {
      giveHint([&] {
        return "the row ends at its \")\", so " + restBeforeEnd(cursor) + " was not read";
      });
    }
  }
  return cursor.rest();
}

// insertRow with the engine's scratch list for the values, so that a load
// allocates nothing per row here. The list is lent in place: a row runs no
// statement, so nothing insertRow calls takes the list too.
TokenList insertValuesForm(TokenCursor& cursor, DBEngine::NamedTables tables, DBEngine& engine) {
  return insertRow(cursor, tables, engine.runState().values.lend(), engine);
}

// Where a row line's values go as readRowValues reads them. For a logged
// line: kept values, parts of the line.
struct KeptValues {
  static constexpr bool kNotesForm = false;
  KeptText line;
  std::vector<KeptText>& values;

  void look(std::string_view, const Attribute&) {}
  void add(std::string_view, std::string_view value, bool) { values.push_back(*line.part(value)); }
};

// For a line that may not last: views of it, their quoting and whether the
// line is in the usual form.
struct ViewedValues {
  static constexpr bool kNotesForm = true;
  RunState::RowRead& row;

  void look(std::string_view, const Attribute&) {}
  void add(std::string_view, std::string_view value, bool quoted) {
    row.values.push_back(value);
    row.quoting.push_back(quoted ? '1' : '0');
  }
};

// For a row read ahead from bytes that do not last: copies in the log, which
// logs them if the line is in the usual form, and whether it is. Copied as
// they are read, so that the line is read once. Their quoting is not noted:
// in the usual form it is the table's (DBEngine::storeRowCommand).
struct CopiedValues {
  static constexpr bool kNotesForm = true;
  RunState::RowRead& row;
  DBEngine& engine;

  void look(std::string_view, const Attribute&) {}
  void add(std::string_view, std::string_view value, bool) {
    row.kept.push_back(engine.keepRowValue(value));
  }
};

// Where the line ends that tokens read: lineEnd, given, or for a scanner
// that finds the end as it reads, where it found it.
inline const char* lineEndOf(const TokenScanner&, const char* lineEnd) {
  return lineEnd;
}
inline const char* lineEndOf(const SpacedTokenScanner& tokens, const char*) {
  return tokens.lineEnd();
}

// The rest of a row line from its first value, token `first`, on, read as
// insertRow reads it: the values (readValues) of the first table named
// `name`, then ")" and ";", which ends the line at lineEnd. Where sink notes
// the form, usual tells whether the line's opening is in the usual form.
template <typename Tokens, typename Sink>
[[gnu::always_inline]] inline DBEngine::NamedTables readRowValues(Tokens& tokens,
                                                                  std::string_view first,
                                                                  std::string_view name,
                                                                  const char* lineEnd, bool usual,
                                                                  Sink sink, DBEngine& engine) {
  const DBEngine::NamedTables tables = engine.findTables(name);
  if (tables.first() == nullptr) {
    return tables;
  }
  const std::vector<Attribute>& columns = tables.first()->columns();
  const ValuesRead read = readValues(tokens, first, columns, usual, sink);
  if (!read.complete || !isWord(read.token, ")")) {
    return {};
  }
  const std::string_view end = tokens.next();
  if (!isWord(end, ";") || !tokens.next().empty()) {
    return {};
  }
  if constexpr (Sink::kNotesForm) {
    sink.row.usual = read.usual && !columns.empty() &&
                     (kGivesSpacedTokens<Tokens> ||
                      (beginsAt(read.token, read.next) && beginsAt(end, read.next + 2))) &&
                     end.data() + 1 == lineEndOf(tokens, lineEnd);
  }
  return tables;
}

// For a line read where it lies for good, before it is logged: views of it,
// which become kept text once it is.
struct LastingValues {
  static constexpr bool kNotesForm = false;
  std::vector<std::string_view>& values;

  void look(std::string_view, const Attribute&) {}
  void add(std::string_view, std::string_view value, bool) { values.push_back(value); }
};

// readRowLine into sink.
template <typename Sink>
[[gnu::always_inline]] inline DBEngine::NamedTables readRowInto(std::string_view line, Sink sink,
                                                                DBEngine& engine) {
  const char* const lineEnd = line.data() + line.size();
  // The rows of a load open alike: a line that opens with the bytes the last
  // row line opened with has the same words up to its first value.
  RunState::RowOpening& last = engine.runState().rowOpening;
  if (beginsWithText(line, last.text)) {
    TokenScanner tokens(line.substr(last.text.size()));
    const std::string_view first = tokens.next();
    return readRowValues(tokens, first, last.table, lineEnd,
                         last.usual && first.data() == line.data() + last.text.size(), sink,
                         engine);
  }
  TokenScanner tokens(line);
  if (!isWord(tokens.next(), kInsertKeyword) || !isWord(tokens.next(), kIntoWord)) {
    return {};
  }
  const std::string_view name = tokens.next();
  if (!isWord(tokens.next(), kValuesWord) || !isWord(tokens.next(), kFromWord) ||
      !isWord(tokens.next(), "(")) {
    return {};
  }
  const std::string_view first = tokens.next();
  if (!first.empty()) {
    // Up to the first value: it ends with the separator after "(".
    last.text.assign(line.substr(0, static_cast<size_t>(first.data() - line.data())));
    last.table.assign(name);
    last.usual = last.text == std::string(row_line::kOpening) + std::string(name) +
                                  std::string(row_line::kBeforeValues);
  }
  return readRowValues(tokens, first, name, lineEnd, last.usual, sink, engine);
}

}  // namespace

DBEngine::NamedTables readRowLine(KeptText line, std::vector<KeptText>& values, DBEngine& engine) {
  assert(values.empty());
  return readRowInto(line.view(), KeptValues{line, values}, engine);
}

DBEngine::NamedTables readRowLine(std::string_view line, RunState::RowRead& row, DBEngine& engine) {
  row.values.clear();
  row.quoting.clear();
  row.usual = false;
  return readRowInto(line, ViewedValues{row}, engine);
}

RowAhead readRowAhead(std::string_view bytes, std::vector<std::string_view>& values,
                      DBEngine& engine) {
  values.clear();
  const RunState::RowOpening& last = engine.runState().rowOpening;
  if (!beginsWithText(bytes, last.text)) {
    return {};
  }
  SpacedTokenScanner tokens(bytes.data() + last.text.size(), bytes.data() + bytes.size());
  const std::string_view first = tokens.next();
  const DBEngine::NamedTables tables =
      readRowValues(tokens, first, last.table, nullptr, false, LastingValues{values}, engine);
  if (tables.first() == nullptr || tokens.lineEnd() == nullptr) {
    return {};
  }
  return {tables, static_cast<size_t>(tokens.lineEnd() - bytes.data())};
}

RowAhead readBufferedRowAhead(std::string_view bytes, DBEngine& engine) {
  RunState::RowRead& row = engine.runState().row;
  row.kept.clear();
  row.usual = false;
  const RunState::RowOpening& last = engine.runState().rowOpening;
  if (!last.usual || !beginsWithText(bytes, last.text)) {
    return {};
  }
  // The room for the values bounds the line, so that a load's short lines
  // waste little of the log's blocks where a block runs out.
  bytes = bytes.substr(0, kBufferedRowBytes);
  engine.beginRowCommand(bytes.size());
  SpacedTokenScanner tokens(bytes.data() + last.text.size(), bytes.data() + bytes.size());
  const std::string_view first = tokens.next();
  const DBEngine::NamedTables tables =
      readRowValues(tokens, first, last.table, nullptr, true, CopiedValues{row, engine}, engine);
  if (tables.first() == nullptr || !row.usual) {
    return {};
  }
  return {tables, static_cast<size_t>(tokens.lineEnd() - bytes.data())};
}

TokenList insertCMD(TokenList tokens, DBEngine& engine) {
  TokenCursor cursor(tokens);
  if (!cursor.take(kIntoWord)) {
    return stopWith(kSyntaxError1, cursor, "INTO after INSERT");
  }
  const std::optional<std::string_view> name = readTableName(cursor);
  if (!name) {
    return cursor.rest();
  }
  const DBEngine::NamedTables tables = engine.findTables(*name);
  if (tables.first() == nullptr) {
    std::cout << kNoSuchRelation;
    hintNoTable(*name, engine);
    markStatementRejected();
  }
  if (!cursor.is(kValuesWord) || cursor.peek(1) != kFromWord) {
    return stopWith(kSyntaxError2, cursor, "VALUES FROM after the table name");
  }
  cursor.skip();
  cursor.skip();
  if (cursor.take("(")) {
    if (tables.first() == nullptr) {
      return cursor.rest();  // no table of that name: insert nowhere
    }
    return insertValuesForm(cursor, tables, engine);
  }
  if (cursor.take(kRelationWord)) {
    Relation result = evaluate(cursor, engine);
    if (interruptRequested()) {
      return cursor.rest();  // a stopped evaluation is incomplete: store nothing
    }
    giveHint([&] {
      return "the rows went into a new table named " + result.nameText() + ", not into " +
             std::string(*name) +
             ", which is as it was: INSERT ... FROM RELATION adds the result "
             "as a table of its own";
    });
    hintTakenName(result.nameText(), engine);
    engine.createTable(std::move(result));
    return cursor.rest();
  }
  std::cout << kSyntaxError3 << kSyntaxError2;
  hintExpected("\"(\" or RELATION after VALUES FROM", cursor);
  return cursor.rest();
}
