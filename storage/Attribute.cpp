#include "storage/Attribute.h"

#include <iostream>

#include "storage/Messages.h"
#include "storage/OutputBuffer.h"
#include "storage/TextArena.h"

Attribute::Attribute(std::string name, std::string type, bool key)
    : Attribute(std::move(name), std::move(type), key, 20) {}

Attribute::Attribute(std::string name, std::string type, bool key, int32_t length)
    : name(std::move(name)), type(std::move(type)), key(key), length(length) {}

void Attribute::addCell(std::string_view value) {
  addKeptCell(keepText(value));
}

void Attribute::removeCell(int32_t position) {
  values.erase(values.begin() + position);
  --size;
}

std::string Attribute::operator[](int32_t position) const {
  return std::string(values[position]);
}

std::vector<std::string> Attribute::getValues() const {
  return std::vector<std::string>(values.begin(), values.end());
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
  // The values are most of what a large SHOW writes.
  for (std::string_view value : values) {
    writeText(out, value);
    writeText(out, "\n");
  }
  out << kColumnRule;
}

void Attribute::clearAllValues() {
  values.clear();
  size = 0;
}
