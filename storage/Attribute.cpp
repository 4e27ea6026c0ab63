#include "storage/Attribute.h"

#include <iostream>

#include "storage/Interrupt.h"
#include "storage/Messages.h"

Attribute::Attribute(std::string name, std::string type, bool key)
    : Attribute(std::move(name), std::move(type), key, 20) {}

Attribute::Attribute(std::string name, std::string type, bool key, int32_t length)
    : name(std::move(name)), type(std::move(type)), key(key), length(length) {}

void Attribute::addCell(std::string value) {
  values.push_back(std::move(value));
  ++size;
}

void Attribute::removeCell(int32_t position) {
  values.erase(values.begin() + position);
  --size;
}

std::string Attribute::operator[](int32_t position) const {
  return values[position];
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
  for (const std::string& value : values) {
    if (interruptRequested()) {
      return;
    }
    out << value << '\n';
  }
  out << kColumnRule;
}

void Attribute::clearAllValues() {
  values.clear();
  size = 0;
}
