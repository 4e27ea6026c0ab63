/*
 * Pins down the parser's records as plain holders: what a setter is given, a getter returns
 * unchanged. The tests start from default-built records, whose text reads "~", then drive the
 * setters and read back through the getters. Later tests copy, move and reassign records to show
 * that none of them stays tied to its source. Each test builds its own records, so the order of
 * the tests does not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "parser/ParseRecords.h"

namespace {

TEST(ParseRecordsTest, DefaultsAreTildes) {
  EXPECT_EQ(PRelation().getName(), "~");
  EXPECT_EQ(POperand().getPOperand(), "~");
  EXPECT_EQ(POp().getPOp(), "~");
  // Being const, this record also requires every attribute getter to be callable on a const
  // object.
  const PAttribute attribute;
  EXPECT_EQ(attribute.getPAttribute(), "~");
  EXPECT_EQ(attribute.getPAttributeType(), "~");
  EXPECT_FALSE(attribute.getPAttributeKey());
  EXPECT_EQ(attribute.getPAttributeSize(), 0);
}

TEST(ParseRecordsTest, TextMembersTakeAnyTextUnchanged) {
  // The explicit length 3 keeps the zero byte and the b after it; built from the literal alone,
  // the string would end at "a". "~" is here because a caller may set the same text a default
  // record holds.
  const std::vector<std::string> texts = {
      "Food", "", "~", "  spaced  ", "VARCHAR(20)", std::string("a\0b", 3)};
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(PRelation(text).getName(), text);
    PRelation relation("first");
    relation.setPRelation(text);
    EXPECT_EQ(relation.getName(), text);

    PAttribute attribute;
    attribute.setPAttributeName(text);
    attribute.setPAttributeType(text);
    EXPECT_EQ(attribute.getPAttribute(), text);
    EXPECT_EQ(attribute.getPAttributeType(), text);

    POperand operand;
    operand.setPOperand(text);
    EXPECT_EQ(operand.getPOperand(), text);
    POp op;
    op.setPOp(text);
    EXPECT_EQ(op.getPOp(), text);
  }
}

TEST(ParseRecordsTest, AttributeKeyAndSize) {
  PAttribute attribute;
  attribute.setPAttributeKey();
  // The second call shows that the setter sets the flag and does not toggle it.
  attribute.setPAttributeKey();
  EXPECT_TRUE(attribute.getPAttributeKey());
  // Negative sizes and both ends of int32_t come back as given, so a range check must not be added
  // to the setter unnoticed.
  for (const int32_t size : {20, 0, -3, INT32_MAX, INT32_MIN}) {
    attribute.setPAttributeSize(size);
    EXPECT_EQ(attribute.getPAttributeSize(), size);
  }
  attribute.setPAttributeName("n");
  attribute.setPAttributeType("INTEGER");
  EXPECT_TRUE(attribute.getPAttributeKey());
}

// One working attribute is filled, copied into the vector, then overwritten for the next column.
// The first copy must still read Breakfast, 20 and no key after the working one became Id, 0 and
// key.
TEST(ParseRecordsTest, CopiesOfAnAttributeKeepTheirValues) {
  PAttribute working;
  working.setPAttributeName("Breakfast");
  working.setPAttributeType("VARCHAR");
  working.setPAttributeSize(20);
  std::vector<PAttribute> collected;
  collected.push_back(working);
  working.setPAttributeName("Id");
  working.setPAttributeType("INTEGER");
  working.setPAttributeSize(0);
  working.setPAttributeKey();
  collected.push_back(working);
  working = PAttribute();

  EXPECT_EQ(collected[0].getPAttribute(), "Breakfast");
  EXPECT_EQ(collected[0].getPAttributeType(), "VARCHAR");
  EXPECT_EQ(collected[0].getPAttributeSize(), 20);
  EXPECT_FALSE(collected[0].getPAttributeKey());
  EXPECT_EQ(collected[1].getPAttribute(), "Id");
  EXPECT_EQ(collected[1].getPAttributeType(), "INTEGER");
  EXPECT_EQ(collected[1].getPAttributeSize(), 0);
  EXPECT_TRUE(collected[1].getPAttributeKey());

  // Only the new object is read after the move, since the state of the source is not relied on.
  PAttribute moved(std::move(collected[1]));
  EXPECT_EQ(moved.getPAttribute(), "Id");
  EXPECT_TRUE(moved.getPAttributeKey());
}

TEST(ParseRecordsTest, ComparisonIsAPlainValue) {
  // The record offers no getters, so only its construction and its value
  // semantics can be exercised from outside.
  static_assert(std::is_default_constructible_v<PComparison>);
  static_assert(std::is_copy_constructible_v<PComparison>);
  static_assert(std::is_copy_assignable_v<PComparison>);
  // A std::vector moves its elements when it grows only if the move cannot throw, and otherwise
  // copies those that can be copied.
  static_assert(std::is_nothrow_move_constructible_v<PComparison>);
  static_assert(!std::is_polymorphic_v<PComparison>);
  static_assert(!std::is_polymorphic_v<PAttribute>);
  PComparison comparison;
  comparison.setPComparison("x", "==", "y");
  PComparison copy = comparison;
  copy.setPComparison("a", "!=", "b");
  comparison = copy;
}

}  // namespace
