/*
 * Builds a column, changes its values and prints it. Values enter as views of kept text, and the
 * separate size counter moves with each change to the list. Printing gathers values into a fixed
 * block on the stack and hands it to the stream when the next value would not fit.
 */
#include "storage/Attribute.h"

#include <cstring>
#include <iostream>

#include "storage/Interrupt.h"
#include "storage/Messages.h"
#include "storage/OutputBuffer.h"
#include "storage/TextArena.h"

Attribute::Attribute(std::string columnName, std::string columnType, bool isKey)
    : Attribute(std::move(columnName), std::move(columnType), isKey, 20) {}

// integer is computed from the member type, not from the moved-from parameter; this relies on type
// being declared before integer in the class.
Attribute::Attribute(std::string columnName, std::string columnType, bool isKey,
                     int32_t declaredLength)
    : name(std::move(columnName)),
      type(std::move(columnType)),
      integer(type == "INTEGER"),
      key(isKey),
      length(declaredLength) {}

void Attribute::addCell(std::string_view value) {
  addKeptCell(keepText(value));
}

// Erasing shifts later values down, so a caller removing several positions should go from the
// highest to the lowest.
void Attribute::removeCell(int32_t position) {
  values.erase(static_cast<size_t>(position));
  --size;
}

std::string Attribute::operator[](int32_t position) const {
  return std::string(cell(position));
}

std::vector<std::string> Attribute::getValues() const {
  std::vector<std::string> copies;
  copies.reserve(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    copies.emplace_back(values[i]);
  }
  return copies;
}

std::string Attribute::displayType() const {
  if (type == "VARCHAR") {
    return type + "(" + std::to_string(length) + ")";
  }
  return type;
}

void Attribute::display() const {
  std::ostream& out = std::cout;
  out << kColumnRule << name << '\n' << displayType() << "\n\n";
  // The values are most of what a large SHOW writes: they are gathered into
  // blocks, so that the stream is called once a block, not twice a value.
  constexpr size_t kBlockBytes = 16 * 1024;
  char block[kBlockBytes];
  size_t used = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string_view value = values[i];
    if (interruptRequested()) {
      writeText(out, std::string_view(block, used));
      return;
    }
    // Equality counts as full because the newline needs a byte too: with 16380 bytes used, a
    // 3-byte value fits and a 4-byte one flushes first.
    if (value.size() >= kBlockBytes - used) {
      writeText(out, std::string_view(block, used));
      used = 0;
      // Even an empty block cannot hold this value and its newline, so it is written directly; the
      // flush above keeps the order.
      if (value.size() >= kBlockBytes) {
        writeText(out, value);
        writeText(out, "\n");
        continue;
      }
    }
    if (!value.empty()) {  // an empty value may have no address
      std::memcpy(block + used, value.data(), value.size());
      used += value.size();
    }
    block[used++] = '\n';
  }
  writeText(out, std::string_view(block, used));
  out << kColumnRule;
}

void Attribute::clearAllValues() {
  values.clear();
  size = 0;
}
