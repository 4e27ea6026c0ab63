// The relational operators of DBEngine. Union and difference find equal rows
// by hashing, so they take time linear in the rows of both operands.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <limits>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "storage/Condition.h"
#include "storage/DBEngine.h"
#include "storage/Interrupt.h"
#include "storage/Messages.h"

namespace {

size_t rowHash(const Relation& table, int32_t row) {
  size_t hash = 0;
  for (const Attribute& column : table.columns()) {
    size_t cell = std::hash<std::string_view>{}(column.cell(row));
    hash ^= cell + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
  }
  return hash;
}

// Row i of a and row j of b, tables with the same number of columns.
bool rowsEqual(const Relation& a, int32_t i, const Relation& b, int32_t j) {
  const std::vector<Attribute>& left = a.columns();
  const std::vector<Attribute>& right = b.columns();
  for (size_t c = 0; c < left.size(); ++c) {
    if (left[c].cell(i) != right[c].cell(j)) {
      return false;
    }
  }
  return true;
}

// Whether row `row` of other equals some row of table, compared one by one.
bool containsRow(const Relation& table, const Relation& other, int32_t row) {
  for (int32_t i = 0; i < table.rowCount(); ++i) {
    if (rowsEqual(table, i, other, row)) {
      return true;
    }
  }
  return false;
}

// Small operands are compared row by row: cheaper than building an index, and
// the work stays bounded.
bool isSmall(int32_t firstRows, int32_t secondRows) {
  return firstRows <= 8 && secondRows <= 8;
}

// A set of distinct rows of one table, held as row positions in an open
// addressing table of 8-byte slots. The table may grow while indexed.
class RowSet {
 public:
  RowSet(const Relation& table, size_t expectedRows) : table(table) {
    size_t capacity = 16;
    while (capacity < expectedRows * 2) {
      capacity *= 2;
    }
    slots.assign(capacity, Slot{});
  }

  // Whether row `row` of other equals a row in the set.
  bool contains(const Relation& other, int32_t row, size_t hash) const {
    const uint32_t tag = tagOf(hash);
    for (size_t i = hash & mask(); slots[i].row != kEmpty; i = (i + 1) & mask()) {
      if (slots[i].tag == tag && rowsEqual(table, slots[i].row, other, row)) {
        return true;
      }
    }
    return false;
  }

  // Adds row `row` of the indexed table, known not to be in the set yet.
  void add(int32_t row, size_t hash) {
    if ((count + 1) * 2 > slots.size()) {
      grow();
    }
    place(row, hash);
    ++count;
  }

  // Adds the rows the indexed table holds now.
  void addEveryRow() {
    forEachRowHash(table, [&](int32_t row, size_t hash) {
      if (!contains(table, row, hash)) {
        add(row, hash);
      }
    });
  }

  // Calls visit(row, hash) for every row of rows, in order. Hashes are worked
  // out a batch ahead and their slots fetched early, so that the probes of a
  // large set overlap their cache misses instead of waiting on each.
  template <typename Visit>
  void forEachRowHash(const Relation& rows, Visit visit) const {
    constexpr int32_t kBatch = 16;
    size_t hashes[kBatch];
    const int32_t total = rows.rowCount();
    for (int32_t start = 0; start < total && !interruptRequested(); start += kBatch) {
      const int32_t n = std::min(kBatch, total - start);
      for (int32_t k = 0; k < n; ++k) {
        hashes[k] = rowHash(rows, start + k);
        __builtin_prefetch(&slots[hashes[k] & mask()]);
      }
      for (int32_t k = 0; k < n; ++k) {
        visit(start + k, hashes[k]);
      }
    }
  }

 private:
  static constexpr int32_t kEmpty = -1;
  struct Slot {
    uint32_t tag = 0;  // the hash's high bits, to pass over most unequal rows
    int32_t row = kEmpty;
  };

  static uint32_t tagOf(size_t hash) { return static_cast<uint32_t>(hash >> 32); }
  size_t mask() const { return slots.size() - 1; }

  void place(int32_t row, size_t hash) {
    size_t i = hash & mask();
    while (slots[i].row != kEmpty) {
      i = (i + 1) & mask();
    }
    slots[i] = Slot{tagOf(hash), row};
  }

  void grow() {
    std::vector<Slot> old(slots.size() * 2, Slot{});
    old.swap(slots);
    for (const Slot& slot : old) {
      if (slot.row != kEmpty) {
        place(slot.row, rowHash(table, slot.row));
      }
    }
  }

  const Relation& table;
  std::vector<Slot> slots;
  size_t count = 0;
};

}  // namespace

Relation DBEngine::setUnion(Relation first, const Relation& second) const {
  if (!first.hasSameAttributeNames(second)) {
    std::cout << kUnionIncompatible;
    return first;
  }
  Relation result = std::move(first);
  result.setTableName("TEMP");
  const int32_t firstRows = result.rowCount();
  const int32_t secondRows = second.rowCount();
  if (isSmall(firstRows, secondRows)) {
    for (int32_t row = 0; row < secondRows; ++row) {
      if (!containsRow(result, second, row)) {
        result.appendRowFrom(second, row);
      }
    }
    return result;
  }
  RowSet seen(result, static_cast<size_t>(firstRows) + secondRows);
  seen.addEveryRow();
  seen.forEachRowHash(second, [&](int32_t row, size_t hash) {
    if (!seen.contains(second, row, hash)) {
      result.appendRowFrom(second, row);
      seen.add(result.rowCount() - 1, hash);
    }
  });
  return result;
}

Relation DBEngine::setDiff(Relation first, const Relation& second) const {
  if (!first.hasSameAttributeNames(second)) {
    std::cout << kDiffIncompatible;
    return first;
  }
  Relation result = first.emptyCopy("TEMP");
  const int32_t firstRows = first.rowCount();
  const int32_t secondRows = second.rowCount();
  if (isSmall(firstRows, secondRows)) {
    for (int32_t row = 0; row < firstRows; ++row) {
      if (!containsRow(second, first, row)) {
        result.appendRowFrom(first, row);
      }
    }
    return result;
  }
  RowSet removed(second, static_cast<size_t>(secondRows));
  removed.addEveryRow();
  removed.forEachRowHash(first, [&](int32_t row, size_t hash) {
    if (!removed.contains(first, row, hash)) {
      result.appendRowFrom(first, row);
    }
  });
  return result;
}

Relation DBEngine::crossProduct(const Relation& first, const Relation& second) const {
  const int64_t n = first.rowCount();
  const int64_t m = second.rowCount();
  if (n * m > std::numeric_limits<int32_t>::max()) {
    std::cout << kCrossTooLarge;
    return Relation("TEMP");
  }
  std::vector<Attribute> columns;
  columns.reserve(first.columns().size() + second.columns().size());
  const size_t rows = static_cast<size_t>(n * m);
  for (const Attribute& column : first.columns()) {
    Attribute& to = columns.emplace_back(column.emptyCopy());
    to.reserveCells(rows);
    for (int64_t k = 0; k < n; ++k) {
      for (int64_t l = 0; l < m; ++l) {
        if (interruptRequested()) {
          return Relation("TEMP");
        }
        to.addCell(column.cell(static_cast<int32_t>(k)));
      }
    }
  }
  for (const Attribute& column : second.columns()) {
    Attribute& to = columns.emplace_back(column.emptyCopy());
    to.reserveCells(rows);
    for (int64_t k = 0; k < n; ++k) {
      for (int64_t l = 0; l < m; ++l) {
        if (interruptRequested()) {
          return Relation("TEMP");
        }
        to.addCell(column.cell(static_cast<int32_t>(l)));
      }
    }
  }
  return Relation("TEMP", std::move(columns));
}

Relation DBEngine::projection(std::vector<std::string> names, const Relation& table) const {
  // Positions of the columns of each name, in column order.
  std::unordered_map<std::string_view, std::vector<size_t>> byName;
  const std::vector<Attribute>& source = table.columns();
  for (size_t i = 0; i < source.size(); ++i) {
    byName[source[i].nameText()].push_back(i);
  }
  std::vector<Attribute> columns;
  for (const std::string& name : names) {
    auto found = byName.find(name);
    if (found == byName.end()) {
      continue;
    }
    for (size_t position : found->second) {
      // A stop is looked for between columns: a column is copied whole, far
      // faster than row by row.
      if (interruptRequested()) {
        return Relation("TEMP");
      }
      columns.push_back(source[position]);
    }
  }
  return Relation(table.getTableName() + " Projection", std::move(columns));
}

void DBEngine::rename(Relation& table, std::vector<std::string> oldNames,
                      std::vector<std::string> newNames) const {
  if (oldNames.size() != newNames.size()) {
    std::cout << kRenameCountsDiffer;
    return;
  }
  if (oldNames != table.getAttributeNames()) {
    std::cout << kRenameNamesDiffer;
    return;
  }
  // Each step renames the first column that bears the old name at that
  // moment, so later steps see the names given by earlier ones. Keeping the
  // positions of each current name ordered makes every step cheap; the old
  // names always match some column, so no step can miss.
  std::unordered_map<std::string, std::set<size_t>> positions;
  for (size_t i = 0; i < oldNames.size(); ++i) {
    positions[oldNames[i]].insert(i);
  }
  for (size_t i = 0; i < oldNames.size(); ++i) {
    std::set<size_t>& bearers = positions[oldNames[i]];
    size_t column = *bearers.begin();
    bearers.erase(bearers.begin());
    positions[newNames[i]].insert(column);
    table.setAttributeName(column, std::move(newNames[i]));
  }
}

Relation DBEngine::selection(std::string attributeName, std::string value,
                             const Relation& table) const {
  return equality(std::move(attributeName), std::move(value), table);
}
