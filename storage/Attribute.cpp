#include "storage/Attribute.h"

#include <iostream>
#include <streambuf>

#include "storage/Messages.h"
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
  // The values go straight into the stream's buffer: they are most of what a
  // large SHOW writes, and the per-call work of << would cost more than they.
  std::streambuf& buffer = *out.rdbuf();
  bool written = true;
  for (std::string_view value : values) {
    const auto size = static_cast<std::streamsize>(value.size());
    written &= buffer.sputn(value.data(), size) == size &&
               !std::streambuf::traits_type::eq_int_type(buffer.sputc('\n'),
                                                         std::streambuf::traits_type::eof());
  }
  if (!written) {
    out.setstate(std::ios::badbit);
  }
  out << kColumnRule;
}

void Attribute::clearAllValues() {
  values.clear();
  size = 0;
}
