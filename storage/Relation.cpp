/*
 * Keeps a table as columns side by side, so a row is just one index into each of them, and adding
 * or removing a row touches every column. The changes that can be refused check their input first,
 * and on a mismatch print a message, give a hint and return with the columns untouched. `size`
 * repeats the column count and has to be set again wherever columns are added.
 */
#include "storage/Relation.h"

#include <iostream>
#include <utility>

#include "storage/Hints.h"
#include "storage/Interrupt.h"
#include "storage/Messages.h"
#include "storage/TextArena.h"

Relation::Relation(std::string name) : tableName(std::move(name)) {}

// `size` counts the member, not the parameter, which has been moved from by then; this relies on
// attributes being declared before size.
Relation::Relation(std::string name, std::vector<Attribute> columns)
    : tableName(std::move(name)),
      attributes(std::move(columns)),
      size(static_cast<int32_t>(attributes.size())) {}

void Relation::insertAttributes(std::vector<Attribute> more) {
  for (Attribute& column : more) {
    attributes.push_back(std::move(column));
  }
  size = static_cast<int32_t>(attributes.size());
}

// Does not check row; the caller does.
std::vector<std::string> Relation::getTuple(int32_t row) const {
  std::vector<std::string> tuple;
  tuple.reserve(attributes.size());
  for (const Attribute& column : attributes) {
    tuple.emplace_back(column.cell(row));
  }
  return tuple;
}

std::vector<std::string> Relation::getAttributeNames() const {
  std::vector<std::string> names;
  names.reserve(size);
  for (int32_t i = 0; i < size; ++i) {
    names.push_back(attributes[i].nameText());
  }
  return names;
}

bool Relation::hasSameAttributeNames(const Relation& other) const {
  if (size != other.size) {
    return false;
  }
  for (int32_t i = 0; i < size; ++i) {
    if (attributes[i].nameText() != other.attributes[i].nameText()) {
      return false;
    }
  }
  return true;
}

// Searches from the left, so of two columns with the same name only the first can be reached.
const Attribute* Relation::getAttributeByName(const std::string& name) const {
  for (int32_t i = 0; i < size; ++i) {
    if (attributes[i].nameText() == name) {
      return &attributes[i];
    }
  }
  std::cout << kNoSuchAttribute;
  giveHintOfPlace();
  return nullptr;
}

// The cast is sound because this object is not const here, so neither are its columns.
Attribute* Relation::getAttributeByName(const std::string& name) {
  return const_cast<Attribute*>(std::as_const(*this).getAttributeByName(name));
}

void Relation::renameAttribute(const std::string& oldName, std::string newName) {
  if (Attribute* column = getAttributeByName(oldName)) {
    column->setName(std::move(newName));
  }
}

// Other columns may hold a different number of values once removeFromTuple has been used.
int32_t Relation::rowCount() const {
  return attributes.empty() ? 0 : attributes[0].getSize();
}

void Relation::display() const {
  std::ostream& out = std::cout;
  if (interruptRequested()) {
    return;  // perhaps a result never computed in full: no header for it
  }
  out << kTableRule << tableName << '\n';
  for (const Attribute& column : attributes) {
    column.display();
    // Tested after the last column too, so a stop during it also leaves out the closing rule.
    if (interruptRequested()) {
      return;
    }
  }
  out << kTableRule;
}

void Relation::insertTuple(const std::vector<std::string>& values) {
  insertKeptTuple(keepTexts(values));
}

void Relation::insertKeptTupleMakingRoom(const std::vector<KeptText>& values) {
  // insertKeptTuple comes here both for a wrong width and for a column without room, so the width
  // is tested again.
  if (values.size() != static_cast<size_t>(size)) {
    std::cout << kInsertSizesDiffer;
    giveHintOfPlace();
    return;
  }
  // Room first, so running out of memory cannot leave a row half added. The
  // row and the columns are held in locals: the compiler cannot tell that a
  // column's growth leaves them alone, and would load them again per value.
  const KeptText* const row = values.data();
  Attribute* const columns = attributes.data();
  const size_t width = values.size();
  for (size_t i = 0; i < width; ++i) {
    columns[i].reserveFor(row[i]);
  }
  for (size_t i = 0; i < width; ++i) {
    columns[i].addKeptCell(row[i]);
  }
}

// other is taken by value, so a table inserted into itself is read from a separate object while
// its own columns grow. Columns pair up by position, which the name check has shown to match.
void Relation::insertFromRelation(Relation other) {
  if (other.size != size) {
    std::cout << kInsertSizesDiffer;
    giveHintOfPlace();
    return;
  }
  if (!hasSameAttributeNames(other)) {
    std::cout << kInsertAttributesDiffer;
    giveHintOfPlace();
    return;
  }
  for (int32_t i = 0; i < size; ++i) {
    attributes[i].addCellsOf(other.attributes[i]);
  }
}

// The row must exist in every column, not just the first: with columns of 3 and 2 values, row 2 is
// refused and neither changes. A table without columns needs its own test, as the loop then
// rejects nothing.
void Relation::removeTuple(int32_t row) {
  bool valid = row >= 0;
  for (const Attribute& column : attributes) {
    valid = valid && row < column.getSize();
  }
  if (!valid || attributes.empty()) {
    std::cout << kDeleteOutOfBounds;
    giveHintOfPlace();
    return;
  }
  for (Attribute& column : attributes) {
    column.removeCell(row);
  }
}

void Relation::removeFromTuple(int32_t column, int32_t row) {
  // The column is tested before it is used as an index; the order of these tests matters.
  if (column < 0 || column >= size || row < 0 || row >= attributes[column].getSize()) {
    std::cout << kDeleteOutOfBounds;
    giveHintOfPlace();
    return;
  }
  attributes[column].removeCell(row);
}

Relation Relation::emptyCopy(std::string name) const {
  std::vector<Attribute> empty;
  empty.reserve(attributes.size());
  for (const Attribute& column : attributes) {
    empty.push_back(column.emptyCopy());
  }
  return Relation(std::move(name), std::move(empty));
}

// Checks nothing: source needs at least as many columns as this table, and row must exist in them.
// setUnion compares the column names before it calls this.
void Relation::appendRowFrom(const Relation& source, int32_t row) {
  for (int32_t i = 0; i < size; ++i) {
    attributes[i].addCellFrom(source.attributes[i], row);
  }
}
