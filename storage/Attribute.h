#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/KeptText.h"
#include "storage/TextList.h"

// One column: a name, a declared type and length, a key flag and its values.
// Every value is text whatever the declared type; `size` always equals the
// number of values. Values are views of text in the text arena
// (storage/TextArena.h), 8 bytes each (storage/TextList.h), so copying a
// column copies views, never text.
//
// The get... accessors return copies; the short ones (cell, typeText,
// nameText) borrow and are meant for the hot paths.
class Attribute {
 public:
  // A column named "" of type "" with length 0.
  Attribute() = default;
  // A column of declared length 20.
  Attribute(std::string name, std::string type, bool key);
  Attribute(std::string name, std::string type, bool key, int32_t length);

  // Appends a copy of value, kept in the text arena, as the new last value.
  void addCell(std::string_view value);
  // Appends value without copying its text.
  void addKeptCell(KeptText value) {
    values.push(value.view());
    ++size;
  }
  // Whether addKeptCellInRoom may append value: the list has room for it in
  // place (TextList::hasRoomInPlaceFor).
  bool hasRoomFor(KeptText value) const { return values.hasRoomInPlaceFor(value.view()); }
  // addKeptCell for a value that hasRoomFor says has room: cannot fail.
  void addKeptCellInRoom(KeptText value) {
    values.pushInRoom(value.view());
    ++size;
  }
  // Removes the value at position; later values move up. position must exist.
  void removeCell(int32_t position);
  // The value at position, which must exist.
  std::string operator[](int32_t position) const;
  std::string_view cell(int32_t position) const { return values[static_cast<size_t>(position)]; }
  std::vector<std::string> getValues() const;
  // Appends the value at position of from, which must exist, without
  // copying its text.
  void addCellFrom(const Attribute& from, int32_t position) {
    values.pushFrom(from.values, static_cast<size_t>(position));
    ++size;
  }
  // Appends the value at position of from, which must exist, times times.
  void addCellRepeated(const Attribute& from, int32_t position, size_t times) {
    values.pushRepeated(from.values, static_cast<size_t>(position), times);
    size = static_cast<int32_t>(values.size());
  }
  // Appends every value of from, in order, without copying their text.
  void addCellsOf(const Attribute& from) {
    values.appendAll(from.values);
    size = static_cast<int32_t>(values.size());
  }
  // Appends the values at positions begin to end - 1 of from, in order,
  // sharing from's handles where whole chunks of them line up.
  void addCellRange(const Attribute& from, int32_t begin, int32_t end) {
    values.appendRange(from.values, static_cast<size_t>(begin), static_cast<size_t>(end));
    size = static_cast<int32_t>(values.size());
  }
  // Reserves room for count values in all.
  void reserveCells(size_t count) { values.reserve(count); }
  // Makes sure addKeptCell(value) cannot fail, growing geometrically.
  void reserveFor(KeptText value) { values.reserveFor(value.view()); }

  std::string getName() const { return name; }
  void setName(std::string newName) { name = std::move(newName); }
  std::string getType() const { return type; }
  const std::string& typeText() const { return type; }
  // Whether the type text is exactly "INTEGER", the one type whose values
  // are written bare; decided once, as a column is made.
  bool isIntegerType() const { return integer; }
  const std::string& nameText() const { return name; }
  bool isKey() const { return key; }
  int32_t getSize() const { return size; }
  int32_t getLength() const { return length; }

  // The type as displayed and listed: "VARCHAR" exactly gains "(length)".
  std::string displayType() const;
  // Writes the column to standard output; a stop asked for (Interrupt.h)
  // ends it after the last whole value, with no closing rule.
  void display() const;
  // A column with this one's name, type, key flag and length and no values.
  Attribute emptyCopy() const { return Attribute(name, type, key, length); }
  // Removes every value; name, type, key and length stay.
  void clearAllValues();

 private:
  TextList values;
  std::string name;
  std::string type;
  bool integer = false;
  bool key = false;
  int32_t size = 0;
  int32_t length = 0;
};
