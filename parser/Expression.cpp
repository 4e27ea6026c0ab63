#include <algorithm>
#include <cctype>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "parser/Evaluate.h"
#include "parser/Exit.h"
#include "parser/HandlerSupport.h"
#include "parser/ParseRecords.h"
#include "parser/Parser.h"
#include "parser/ParserMessages.h"
#include "parser/StatementHints.h"
#include "storage/Hints.h"
#include "storage/Interrupt.h"
#include "storage/Keywords.h"
#include "storage/Messages.h"

namespace {

Relation emptyResult() {
  return Relation("TEMP");
}

enum class Operator { kUnion, kDifference, kCrossProduct };

// The operator a token stands for; nullopt for any other token.
std::optional<Operator> operatorOf(std::string_view token) {
  if (token == "+") {
    return Operator::kUnion;
  }
  if (token == "-") {
    return Operator::kDifference;
  }
  if (token == "*") {
    return Operator::kCrossProduct;
  }
  return std::nullopt;
}

Relation apply(Operator op, const Relation& left, const Relation& right, const DBEngine& engine) {
  switch (op) {
    case Operator::kUnion:
      return engine.setUnion(left, right);
    case Operator::kDifference:
      return engine.setDiff(left, right);
    case Operator::kCrossProduct:
      return engine.crossProduct(left, right);
  }
  return emptyResult();  // not reached: every operator has its case
}

// An operator whose right operand, a parenthesised expression, is still
// being evaluated.
struct PendingOperator {
  const Relation* left;
  Operator op;
};

// Why a word after "(" names no table, when the word says more than that.
std::string leftOperandHint(std::string_view name, const DBEngine& engine) {
  if (name == "(") {
    return "a parenthesised left operand is not read: parentheses nest on the right, as in "
           "A + ( B - C )";
  }
  if (name == kProjectKeyword || name == kSelectKeyword || name == kRenameKeyword) {
    return std::string(name) +
           " cannot stand after \"(\": a projection is a whole expression, "
           "so store it first (p <- project ( a ) t ;) and use p";
  }
  return noTableHint(name, engine.tableNames());
}

// The left operand at the cursor: a table name, or "(" and a table name.
// Consumes what it reads. A name after "(" that no table bears is reported
// and yields nullptr.
const Relation* readLeftOperand(TokenCursor& cursor, const DBEngine& engine) {
  if (const Relation* table = engine.findTable(std::string(cursor.peek()))) {
    cursor.skip();
    return table;
  }
  if (!cursor.take("(")) {
    return nullptr;
  }
  const Relation* table = engine.findTable(std::string(cursor.peek()));
  if (table == nullptr) {
    std::cout << kNoSuchRelation;
    giveHint([&] { return leftOperandHint(cursor.peek(), engine); });
  }
  cursor.skip();
  return table;
}

// Why the token after a left operand, which is no operator, makes the
// result empty.
std::string noOperatorHint(std::string_view left, std::string_view token) {
  if (token.empty() || token == ";") {
    return std::string(left) +
           " alone is no expression, so the result is an empty table: an expression joins two "
           "tables with +, - or *, or is project ( columns ) " +
           std::string(left);
  }
  return std::string(token) + " is no operator, so the result is an empty table: after " +
         std::string(left) + " comes +, - or *";
}

// Why the right operand at the cursor, neither a table nor "(", makes the
// result empty.
std::string rightOperandHint(std::string_view token, const DBEngine& engine) {
  if (token == kProjectKeyword || token == kSelectKeyword || token == kRenameKeyword) {
    return std::string(token) +
           " cannot be an operand, so the result is an empty table: a "
           "projection is a whole expression; store it first (p <- project "
           "( a ) t ;) and use p";
  }
  return noTableHint(token, engine.tableNames());
}

// How far an evaluation read: the end of the last token it used, when the
// result came from an operator or a projection; 0 when it is the empty result.
struct Reading {
  size_t end = 0;
};

// One operator per level, with a parenthesised expression allowed as the
// right operand: 'L op S', or 'L op ( ... )', where L is a table name or
// "(" and a table name. The levels are walked inward first, each left operand
// fetched on the way in, and the operators applied on the way out, innermost
// first, so messages come in the order of a recursive evaluation.
Relation evaluateBinary(TokenCursor& cursor, const DBEngine& engine, Reading& reading) {
  std::vector<PendingOperator> pending;
  size_t outerRemaining = 0;
  Relation result = emptyResult();
  for (;;) {
    const std::string_view leftName = cursor.is("(") ? cursor.peek(1) : cursor.peek();
    const Relation* left = readLeftOperand(cursor, engine);
    if (left == nullptr) {
      break;
    }
    std::optional<Operator> op = operatorOf(cursor.peek());
    if (!op) {
      giveHint([&] { return noOperatorHint(leftName, cursor.peek()); });
      break;
    }
    cursor.skip();
    if (const Relation* right = engine.findTable(std::string(cursor.peek()))) {
      result = apply(*op, *left, *right, engine);
      reading.end = cursor.offset() + 1;
      break;
    }
    if (!cursor.is("(")) {
      giveHint([&] { return rightOperandHint(cursor.peek(), engine); });
      break;
    }
    if (pending.empty()) {
      outerRemaining = cursor.offset();
    }
    pending.push_back({left, *op});
  }
  if (!pending.empty()) {
    // Each level leaves its list at its own right operand's "(".
    cursor.seek(outerRemaining);
  }
  while (!pending.empty()) {
    PendingOperator level = pending.back();
    pending.pop_back();
    result = apply(level.op, *level.left, result, engine);
  }
  return result;
}

// The names that table has no column of, joined by ", ".
std::string missingColumns(const std::vector<std::string>& names, const Relation& table) {
  std::vector<std::string> missing;
  for (const std::string& name : names) {
    const std::vector<Attribute>& columns = table.columns();
    if (std::none_of(columns.begin(), columns.end(),
                     [&name](const Attribute& column) { return column.nameText() == name; })) {
      missing.push_back(name);
    }
  }
  return listOfNames(missing);
}

// A projection leaves out the names table has no column of, in silence.
void hintMissingColumns(const std::vector<std::string>& names, const Relation& table) {
  if (!hintsOn()) {
    return;
  }
  const std::string missing = missingColumns(names, table);
  if (missing.empty()) {
    return;
  }
  std::vector<std::string> columns;
  for (const Attribute& column : table.columns()) {
    columns.push_back(column.nameText());
  }
  giveHint([&] {
    return table.nameText() + " has no column " + missing + ", so the projection leaves it out; " +
           (columns.empty() ? std::string("it has no columns")
                            : "its columns are " + listOfNames(columns));
  });
}

std::string projectionOpenHint(std::string_view found) {
  if (found.size() > 1 && found.front() == '(') {
    return "\"(\" must stand apart from the column names, as in project ( " +
           std::string(
               found.substr(1, found.ends_with(')') ? found.size() - 2 : std::string_view::npos)) +
           " )";
  }
  return "project needs \"(\" and the column names after it, and found " + describeToken(found);
}

// 'project ( names ) R' or 'project ( names ) ( ... )'.
Relation evaluateProjection(TokenCursor& cursor, const DBEngine& engine, Reading& reading) {
  cursor.skip();
  if (!cursor.take("(")) {
    std::cout << kProjectionSyntax;
    giveHint([&cursor] { return projectionOpenHint(cursor.peek()); });
    endRunOnMistake(engine);
  }
  std::vector<std::string> names;
  while (!cursor.is(")")) {
    if (cursor.atEnd()) {
      std::cout << kProjectionSyntax;
      giveHint([] { return std::string("the column names after project ( have no \")\""); });
      endRunOnMistake(engine);
    }
    names.emplace_back(cursor.next());
  }
  cursor.skip();
  if (const Relation* table = engine.findTable(std::string(cursor.peek()))) {
    cursor.skip();
    reading.end = cursor.offset();
    hintMissingColumns(names, *table);
    return engine.projection(std::move(names), *table);
  }
  if (cursor.is("(")) {
    const Relation operand = evaluateBinary(cursor, engine, reading);
    if (reading.end != 0) {
      hintMissingColumns(names, operand);
    }
    return engine.projection(std::move(names), operand);
  }
  hintNoTable(cursor.peek(), engine);
  return emptyResult();
}

// Hints the tokens between `end`, where the evaluation stopped reading, and
// the final ";", but for the ")" that close what it opened.
void hintUnreadRest(TokenCursor& cursor, size_t start, size_t end) {
  const size_t at = cursor.offset();
  cursor.seek(start);
  std::vector<std::string_view> read;
  size_t open = 0;
  for (size_t i = 0; i < end - start; ++i) {
    read.push_back(cursor.peek(i));
    open += read.back() == "(";
    open -= open > 0 && read.back() == ")";
  }
  cursor.seek(end);
  while (open > 0 && cursor.is(")")) {
    cursor.skip();
    --open;
  }
  std::vector<std::string_view> unread;
  while (!cursor.atStatementEnd()) {
    unread.push_back(cursor.next());
  }
  cursor.seek(at);
  if (!unread.empty()) {
    giveHint([&] { return unreadRestHint(read, unread); });
  }
}

// The empty result of an expression whose first word is neither a table
// nor "(": why, in the words typed.
std::string emptyResultHint(std::string_view first, const DBEngine& engine) {
  if (first == kSelectKeyword || first == kRenameKeyword) {
    return std::string(first) +
           " is not evaluated, so the result is an empty table: only project "
           "( columns ) table, +, - and * are";
  }
  std::string lower(first);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower != first &&
      (lower == kProjectKeyword || lower == kSelectKeyword || lower == kRenameKeyword)) {
    return std::string(first) +
           " is no table, so the result is an empty table: the operator is "
           "written " +
           lower + ", in lower case";
  }
  return noTableHint(first, engine.tableNames());
}

}  // namespace

Relation evaluate(TokenCursor& cursor, const DBEngine& engine) {
  const size_t start = cursor.offset();
  const std::string first(cursor.peek());
  Reading reading;
  Relation result = emptyResult();
  if (first == kProjectKeyword) {
    result = evaluateProjection(cursor, engine, reading);
  } else if (first != kSelectKeyword && first != kRenameKeyword &&
             (engine.isRelation(first) || first == "(")) {
    result = evaluateBinary(cursor, engine, reading);
  } else {
    giveHint([&] { return emptyResultHint(first, engine); });
  }
  if (hintsOn() && reading.end != 0) {
    hintUnreadRest(cursor, start, reading.end);
  }
  return result;
}

ExpressionResult expression(TokenList tokens, const DBEngine& engine) {
  TokenCursor cursor(tokens);
  Relation table = evaluate(cursor, engine);
  return {cursor.rest(), std::move(table)};
}

TokenList query(TokenList tokens, DBEngine& engine) {
  PRelation target{std::string(tokens.front())};
  TokenCursor cursor(tokens, 2);
  Relation table = evaluate(cursor, engine);
  if (interruptRequested()) {
    return cursor.rest();  // a stopped evaluation is incomplete: store nothing
  }
  table.setTableName(target.getName());
  hintTakenName(target.getName(), engine);
  engine.createTable(std::move(table));
  return cursor.rest();
}
