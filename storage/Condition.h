#pragma once

#include <string>

#include "storage/Relation.h"

// The rows of table whose value in the first column named attributeName equals
// value exactly, in a new table "TEMP" with table's columns. When no column
// has the name, writes kNoSuchAttribute (no end of line) and returns the
// columns without rows.
Relation equality(std::string attributeName, std::string value, const Relation& table);
