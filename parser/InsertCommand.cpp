#include <cassert>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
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
std::string_view unquote(std::string_view token) {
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

// '( v1 , v2 ... )' checked against the columns of the first of tables; each
// value may be followed by ",". A wrong type or a value too many ends the
// process. An INTEGER column takes any unquoted token, the final ";" too; a
// list that then needs a token more is reported and inserts nothing. values,
// empty, receives the row's values.
TokenList insertRow(TokenCursor& cursor, DBEngine::NamedTables tables,
                    std::vector<KeptText>& values, DBEngine& engine) {
  const Relation& table = *tables.first();
  // An INTEGER column that took the list's ")" as its value: the row had a
  // value too few.
  const Attribute* tookClose = nullptr;
  std::string_view lastValue;
  CutValue cut;
  std::string_view glued;  // the first value glued to others
  for (const Attribute& column : table.columns()) {
    if (cursor.atEnd()) {
      return stopWith(kTooFewValues, cursor, "a value for each column, then \")\"");
    }
    std::string_view token = cursor.peek();
    if (hintsOn()) {
      if (cut.column == nullptr && opensUnclosedQuote(lastValue)) {
        cut = {lastValue, token, &column};
      }
      if (glued.empty() && isGlued(lastValue)) {
        glued = lastValue;
      }
    }
    if (column.isIntegerType()) {
      if (isQuoted(token)) {
        std::cout << kInsertedString;
        giveHint([&] {
          return valueMistakeHint(cut, glued, token, column, "a number stands without quotes");
        });
        listTypesAndExit(table, engine);
      }
      values.push_back(keptValue(token, engine));
      if (token == ")" && tookClose == nullptr) {
        tookClose = &column;
      }
    } else {
      if (!isQuoted(token)) {
        std::cout << kInsertedInteger;
        giveHint([&] {
          return valueMistakeHint(cut, glued, token, column, "text stands in double quotes");
        });
        listTypesAndExit(table, engine);
      }
      values.push_back(keptValue(unquote(token), engine));
    }
    lastValue = token;
    cursor.skip();
    cursor.take(",");
  }
  if (!cursor.is(")")) {
    if (cursor.atEnd()) {
      return stopWith(kTooFewValues, cursor, "\")\" after the last value");
    }
    std::cout << kTooManyValues << table.columns().size() << kTooManyValuesEnd;
    giveHint([&] {
      if (cut.column != nullptr) {
        return blankInValueHint(cut);
      }
      if (!glued.empty()) {
        return *gluedValuesHint(glued);
      }
      if (lastValue.size() > 1 && lastValue.back() == ')') {
        return std::string(lastValue) + " is the last value glued to \")\": it must stand apart";
      }
      if (tookClose != nullptr) {
        return "a value too few: \")\" was read as the value of column " + tookClose->nameText() +
               " (" + tookClose->displayType() + ")";
      }
      return table.nameText() + " has " + std::to_string(table.columns().size()) +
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

  void add(std::string_view value, bool) { values.push_back(*line.part(value)); }
};

// For a line that may not last: views of it, their quoting and whether the
// line is in the usual form.
struct ViewedValues {
  static constexpr bool kNotesForm = true;
  RunState::RowRead& row;

  void add(std::string_view value, bool quoted) {
    row.values.push_back(value);
    row.quoting.push_back(quoted ? '1' : '0');
  }
};

// Whether token begins where the usual form puts the next token, at, one
// blank after the token before.
[[gnu::always_inline]] inline bool beginsAt(std::string_view token, const char* at) {
  return token.data() == at && at[-1] == ' ';
}

// The rest of a row line from its first value, token `first`, on, read as
// insertRow reads it: a value for each column of the first table named
// `name`, each perhaps followed by ",", then ")" and ";", which ends the line
// at lineEnd. Where sink notes the form, whether the line is in the usual
// form is noted on the way: usual tells whether its opening is, and each
// later token must begin one blank after the one before. Inline, so that the
// scanner's state stays in registers.
template <typename Sink>
[[gnu::always_inline]] inline DBEngine::NamedTables readRowValues(TokenScanner& tokens,
                                                                  std::string_view first,
                                                                  std::string_view name,
                                                                  const char* lineEnd, bool usual,
                                                                  Sink sink, DBEngine& engine) {
  const DBEngine::NamedTables tables = engine.findTables(name);
  if (tables.first() == nullptr) {
    return tables;
  }
  const std::vector<Attribute>& columns = tables.first()->columns();
  std::string_view token = first;
  const char* next = first.data();
  for (size_t i = 0; i < columns.size(); ++i) {
    const bool integer = columns[i].isIntegerType();
    if (token.empty() || isQuoted(token) == integer) {
      return {};
    }
    sink.add(integer ? token : unquote(token), !integer);
    if constexpr (Sink::kNotesForm) {
      usual = usual && (i == 0 || beginsAt(token, next)) &&
              (integer || (token.size() > 1 && token.back() == '"'));
      next = token.data() + token.size() + 1;
    }
    token = tokens.next();
    const bool comma = isWord(token, ",");
    if constexpr (Sink::kNotesForm) {
      usual = usual && comma == (i + 1 < columns.size()) && (!comma || beginsAt(token, next));
      next += comma ? 2 : 0;
    }
    if (comma) {
      token = tokens.next();
    }
  }
  if (!isWord(token, ")")) {
    return {};
  }
  const std::string_view end = tokens.next();
  if (!isWord(end, ";") || !tokens.next().empty()) {
    return {};
  }
  if constexpr (Sink::kNotesForm) {
    sink.row.usual = usual && !columns.empty() && beginsAt(token, next) &&
                     beginsAt(end, next + 2) && end.data() + 1 == lineEnd;
  }
  return tables;
}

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
