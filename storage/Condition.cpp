/*
 * Builds the filtered table by scanning one column and copying matching rows; a pending stop ends
 * the scan, leaving only rows matched so far.
 */
#include "storage/Condition.h"

#include "storage/Interrupt.h"

Relation equality(std::string attributeName, std::string value, const Relation& table) {
  Relation result = table.emptyCopy("TEMP");
  const Attribute* column = table.getAttributeByName(attributeName);
  if (column == nullptr) {
    return result;
  }
  for (int32_t row = 0; row < column->getSize() && !interruptRequested(); ++row) {
    if (column->cell(row) == value) {
      result.appendRowFrom(table, row);
    }
  }
  return result;
}
