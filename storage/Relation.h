#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/Attribute.h"

// One table: a name and an ordered list of columns. Row i is the i-th value of
// every column. `size` always equals the number of columns.
//
// The get... accessors return copies; the short ones (columns, nameText)
// borrow and are meant for the hot paths.
class Relation {
 public:
  explicit Relation(std::string tableName);
  Relation(std::string tableName, std::vector<Attribute> attributes);

  // Appends the given columns after the existing ones.
  void insertAttributes(std::vector<Attribute> more);

  std::string getTableName() const { return tableName; }
  const std::string& nameText() const { return tableName; }
  void setTableName(std::string newName) { tableName = std::move(newName); }

  // A copy of the column at position. REQUIRES 0 <= position < getSize().
  Attribute operator[](int32_t position) const {
    assert(position >= 0 && position < size);
    return attributes[static_cast<size_t>(position)];
  }
  // The values of row `row` in column order; the row must exist in every column.
  std::vector<std::string> getTuple(int32_t row) const;
  std::vector<Attribute> getAttributes() const { return attributes; }
  const std::vector<Attribute>& columns() const { return attributes; }
  std::vector<std::string> getAttributeNames() const;
  // Whether both tables have the same column names in the same order.
  bool hasSameAttributeNames(const Relation& other) const;

  // The first column named `name`. When there is none, writes kNoSuchAttribute
  // (no end of line) and returns nullptr; the table is unchanged.
  Attribute* getAttributeByName(const std::string& name);
  const Attribute* getAttributeByName(const std::string& name) const;
  // Renames the column that getAttributeByName(oldName) finds.
  void renameAttribute(const std::string& oldName, std::string newName);
  // Renames the column at position. REQUIRES position < getSize().
  void setAttributeName(size_t position, std::string newName) {
    assert(position < attributes.size());
    attributes[position].setName(std::move(newName));
  }

  // The number of columns.
  int32_t getSize() const { return size; }
  // The number of rows: the value count of the first column, 0 without columns.
  int32_t rowCount() const;

  // Writes the table to standard output. A stop asked for (Interrupt.h)
  // ends it after the last whole value, with no closing rule, and one asked
  // for before it begins leaves nothing written: output cut short never
  // reads as a whole table.
  void display() const;

  // Appends one row, its text copied into the text arena. A row of another
  // width writes kInsertSizesDiffer (no end of line) and changes nothing.
  void insertTuple(const std::vector<std::string>& values);
  // insertTuple for values already kept in the text arena: copies no text.
  // Running out of memory leaves no part of the row behind. Inline: the row
  // of a load has room in place in every column (Attribute::hasRoomFor), and
  // goes in with one check a column and a store.
  void insertKeptTuple(const std::vector<KeptText>& values) {
    const KeptText* const row = values.data();
    Attribute* const columns = attributes.data();
    const size_t width = values.size();
    bool inPlace = width == static_cast<size_t>(size);
    for (size_t i = 0; inPlace && i < width; ++i) {
      inPlace = columns[i].hasRoomFor(row[i]);
    }
    if (!inPlace) [[unlikely]] {
      insertKeptTupleMakingRoom(values);
      return;
    }
    for (size_t i = 0; i < width; ++i) {
      columns[i].addKeptCellInRoom(row[i]);
    }
  }
  // Appends every row of other, whose column names must equal this table's;
  // otherwise writes kInsertSizesDiffer or kInsertAttributesDiffer (no end of
  // line) and changes nothing.
  void insertFromRelation(Relation other);
  // Removes row `row` from every column; an invalid row writes
  // kDeleteOutOfBounds and changes nothing.
  void removeTuple(int32_t row);
  // Removes one value from one column only; invalid positions write
  // kDeleteOutOfBounds and change nothing.
  void removeFromTuple(int32_t column, int32_t row);

  // A table named `name` with this table's columns and no rows.
  Relation emptyCopy(std::string name) const;
  // Appends row `row` of source, whose columns line up with this table's.
  void appendRowFrom(const Relation& source, int32_t row);

 private:
  // insertKeptTuple for a row that needs room made first, or of another width.
  void insertKeptTupleMakingRoom(const std::vector<KeptText>& values);

  std::string tableName;
  std::vector<Attribute> attributes;
  int32_t size = 0;
};
