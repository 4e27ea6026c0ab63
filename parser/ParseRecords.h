#pragma once

#include <cstdint>
#include <string>

// Small records in which the statement handlers keep what they have read.
// Every text member starts as "~".

class PRelation {
 public:
  PRelation() = default;
  explicit PRelation(std::string tableName) : name(std::move(tableName)) {}
  void setPRelation(std::string newName) { name = std::move(newName); }
  const std::string& getName() const { return name; }

 private:
  std::string name = "~";
};

class PAttribute {
 public:
  PAttribute() = default;
  void setPAttributeName(std::string newName) { name = std::move(newName); }
  void setPAttributeType(std::string newType) { type = std::move(newType); }
  // Marks the column as part of the primary key; nothing clears the mark.
  void setPAttributeKey() { key = true; }
  void setPAttributeSize(int32_t newSize) { size = newSize; }
  // The column name.
  std::string getPAttribute() const { return name; }
  std::string getPAttributeType() const { return type; }
  bool getPAttributeKey() const { return key; }
  int32_t getPAttributeSize() const { return size; }

 private:
  std::string name = "~";
  std::string type = "~";
  bool key = false;
  int32_t size = 0;
};

class POperand {
 public:
  POperand() = default;
  void setPOperand(std::string text) { operand = std::move(text); }
  std::string getPOperand() const { return operand; }

 private:
  std::string operand = "~";
};

class POp {
 public:
  POp() = default;
  void setPOp(std::string text) { op = std::move(text); }
  std::string getPOp() const { return op; }

 private:
  std::string op = "~";
};

// A condition: left operand, operator, right operand. It has no getters.
class PComparison {
 public:
  PComparison() = default;
  // Note the order: the operator is the middle argument.
  void setPComparison(std::string leftText, std::string opText, std::string rightText) {
    left.setPOperand(std::move(leftText));
    op.setPOp(std::move(opText));
    right.setPOperand(std::move(rightText));
  }

 private:
  POp op;
  POperand left;
  POperand right;
};
