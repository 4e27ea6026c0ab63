// The relational operators of DBEngine. Union and difference find equal rows
// by hashing, so they take time linear in the rows of both operands.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <limits>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "storage/Condition.h"
#include "storage/DBEngine.h"
#include "storage/Hints.h"
#include "storage/Interrupt.h"
#include "storage/Messages.h"
#include "storage/RowSet.h"

namespace {

// Whether row `row` of other equals some row of table, compared one by one.
bool containsRow(const Relation& table, const Relation& other, int32_t row) {
  for (int32_t i = 0; i < table.rowCount(); ++i) {
    if (rowsEqual(table, i, other, row)) {
      return true;
    }
  }
  return false;
}

bool isSmall(int32_t firstRows, int32_t secondRows) {
  return firstRows <= kSmallOperandRows && secondRows <= kSmallOperandRows;
}

// The columns of a result that takes the rows of source in order and leaves
// some out. The rows between two left out go in as one run, which copies
// its handles in blocks and shares whole chunks of source's columns where
// they line up with the result's.
class RunsOf {
 public:
  RunsOf(const Relation& from, std::vector<Attribute> into)
      : source(from), columns(std::move(into)) {}

  // Row `row` of source, the one after the last passed, goes in or not.
  void pass(int32_t row, bool kept) {
    if (!kept) {
      if (runStart < row) {
        appendUpTo(row);
      }
      runStart = row + 1;
    }
    passed = row + 1;
  }

  // The columns, holding every row passed and kept.
  std::vector<Attribute> take() && {
    appendUpTo(passed);
    return std::move(columns);
  }

 private:
  void appendUpTo(int32_t end) {
    for (size_t c = 0; c < columns.size(); ++c) {
      columns[c].addCellRange(source.columns()[c], runStart, end);
    }
  }

  const Relation& source;
  std::vector<Attribute> columns;
  int32_t runStart = 0;
  int32_t passed = 0;
};

}  // namespace

Relation DBEngine::setUnion(const Relation& first, const Relation& second) const {
  if (!first.hasSameAttributeNames(second)) {
    std::cout << kUnionIncompatible;
    giveHint([&] { return columnListsHint(first, second); });
    return first;
  }
  const int32_t firstRows = first.rowCount();
  const int32_t secondRows = second.rowCount();
  if (isSmall(firstRows, secondRows)) {
    // Deep nesting unions small tables a million times over: no index.
    Relation result = first;
    result.setTableName("TEMP");
    for (int32_t row = 0; row < secondRows; ++row) {
      if (!containsRow(result, second, row)) {
        result.appendRowFrom(second, row);
      }
    }
    return result;
  }
  // The set holds second's distinct rows, each its first occurrence; first's
  // rows then strike out the ones they equal. What is left goes in after
  // first's rows, whose handles the result shares (storage/TextList.h), and
  // the set is sized for second alone: first's duplicates stay in any case.
  // A probe for a row the set lacks runs on to an empty slot, so the table
  // is kept roomy.
  RowSet seen(second, static_cast<size_t>(secondRows), RowSet::Fill::kHalf);
  std::vector<bool> kept(static_cast<size_t>(secondRows));
  seen.forEachRowHash(second, [&](int32_t row, size_t hash) {
    kept[static_cast<size_t>(row)] = seen.addIfAbsent(row, hash);
  });
  seen.forEachRowHash(first, [&](int32_t row, size_t hash) {
    const int32_t equal = seen.find(first, row, hash);
    if (equal >= 0) {
      kept[static_cast<size_t>(equal)] = false;
    }
  });
  RunsOf added(second, first.columns());
  for (int32_t row = 0; row < secondRows; ++row) {
    added.pass(row, kept[static_cast<size_t>(row)]);
  }
  return Relation("TEMP", std::move(added).take());
}

Relation DBEngine::setDiff(const Relation& first, const Relation& second) const {
  if (!first.hasSameAttributeNames(second)) {
    std::cout << kDiffIncompatible;
    giveHint([&] { return columnListsHint(first, second); });
    return first;
  }
  const int32_t firstRows = first.rowCount();
  const int32_t secondRows = second.rowCount();
  if (isSmall(firstRows, secondRows)) {
    Relation result = first.emptyCopy("TEMP");
    for (int32_t row = 0; row < firstRows; ++row) {
      if (!containsRow(second, first, row)) {
        result.appendRowFrom(first, row);
      }
    }
    return result;
  }
  // A probe for a row the set lacks runs on to an empty slot, and here many
  // rows are lacking: a roomy table keeps those runs short.
  RowSet removed(second, static_cast<size_t>(secondRows), RowSet::Fill::kHalf);
  removed.addEveryRow();
  std::vector<Attribute> columns;
  columns.reserve(first.columns().size());
  for (const Attribute& column : first.columns()) {
    columns.push_back(column.emptyCopy());
  }
  RunsOf kept(first, std::move(columns));
  removed.forEachRowHash(first, [&](int32_t row, size_t hash) {
    kept.pass(row, !removed.contains(first, row, hash));
  });
  return Relation("TEMP", std::move(kept).take());
}

Relation DBEngine::crossProduct(const Relation& first, const Relation& second) const {
  const int64_t n = first.rowCount();
  const int64_t m = second.rowCount();
  if (n * m > std::numeric_limits<int32_t>::max()) {
    std::cout << kCrossTooLarge;
    giveHintOfPlace();
    return Relation("TEMP");
  }
  std::vector<Attribute> columns;
  columns.reserve(first.columns().size() + second.columns().size());
  const size_t rows = static_cast<size_t>(n * m);
  const std::array<const Relation*, 2> operands = {&first, &second};
  for (size_t side = 0; side < operands.size(); ++side) {
    for (const Attribute& column : operands[side]->columns()) {
      Attribute& to = columns.emplace_back(column.emptyCopy());
      to.reserveCells(rows);
      for (int64_t k = 0; k < n; ++k) {
        if (interruptRequested()) {
          return Relation("TEMP");
        }
        // Rows k * m to k * m + m - 1 of the product pair row k of first
        // with every row of second.
        if (side == 0) {
          to.addCellRepeated(column, static_cast<int32_t>(k), static_cast<size_t>(m));
        } else {
          to.addCellsOf(column);
        }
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
    giveHintOfPlace();
    return;
  }
  if (oldNames != table.getAttributeNames()) {
    std::cout << kRenameNamesDiffer;
    giveHintOfPlace();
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
