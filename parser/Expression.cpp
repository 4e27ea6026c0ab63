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
    hintNoTable(cursor.peek(), engine);
  }
  cursor.skip();
  return table;
}

// One operator per level, with a parenthesised expression allowed as the
// right operand: 'L op S', or 'L op ( ... )', where L is a table name or
// "(" and a table name. The levels are walked inward first, each left operand
// fetched on the way in, and the operators applied on the way out, innermost
// first, so messages come in the order of a recursive evaluation.
Relation evaluateBinary(TokenCursor& cursor, const DBEngine& engine) {
  std::vector<PendingOperator> pending;
  size_t outerRemaining = 0;
  Relation result = emptyResult();
  for (;;) {
    const Relation* left = readLeftOperand(cursor, engine);
    if (left == nullptr) {
      break;
    }
    std::optional<Operator> op = operatorOf(cursor.peek());
    if (!op) {
      break;
    }
    cursor.skip();
    if (const Relation* right = engine.findTable(std::string(cursor.peek()))) {
      result = apply(*op, *left, *right, engine);
      break;
    }
    if (!cursor.is("(")) {
      hintNoTable(cursor.peek(), engine);  // the result is an empty TEMP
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

// 'project ( names ) R' or 'project ( names ) ( ... )'.
Relation evaluateProjection(TokenCursor& cursor, const DBEngine& engine) {
  cursor.skip();
  if (!cursor.take("(")) {
    std::cout << kProjectionSyntax;
    giveHint([&cursor] {
      return "project needs \"(\" and the column names after it, and found " +
             describeToken(cursor.peek());
    });
    exitProcess(1);
  }
  std::vector<std::string> names;
  while (!cursor.is(")")) {
    if (cursor.atEnd()) {
      std::cout << kProjectionSyntax;
      giveHint([] { return std::string("the column names after project ( have no \")\""); });
      exitProcess(1);
    }
    names.emplace_back(cursor.next());
  }
  cursor.skip();
  if (const Relation* table = engine.findTable(std::string(cursor.peek()))) {
    cursor.skip();
    return engine.projection(std::move(names), *table);
  }
  if (cursor.is("(")) {
    return engine.projection(std::move(names), evaluateBinary(cursor, engine));
  }
  hintNoTable(cursor.peek(), engine);
  return emptyResult();
}

}  // namespace

Relation evaluate(TokenCursor& cursor, const DBEngine& engine) {
  const std::string first(cursor.peek());
  if (first == kSelectKeyword || first == kRenameKeyword) {
    return emptyResult();
  }
  if (first == kProjectKeyword) {
    return evaluateProjection(cursor, engine);
  }
  if (engine.isRelation(first) || first == "(") {
    return evaluateBinary(cursor, engine);
  }
  hintNoTable(first, engine);
  return emptyResult();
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
  engine.createTable(std::move(table));
  return cursor.rest();
}
