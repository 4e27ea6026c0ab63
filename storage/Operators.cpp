// The relational operators of DBEngine. Union and difference find equal rows
// by hashing, so they take time linear in the rows of both operands.
#include <algorithm>
#include <array>
#include <bit>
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

// Which rows of a table a result takes, one bit a row, so that the set that
// decided it can be freed before the result's columns grow.
class KeptRows {
 public:
  explicit KeptRows(int32_t rows) : words((static_cast<size_t>(rows) + 63) / 64), total(rows) {}

  void keep(int32_t row) { words[word(row)] |= bit(row); }
  void drop(int32_t row) { words[word(row)] &= ~bit(row); }

  // Calls visit(begin, end) for each longest run of kept rows begin to
  // end - 1, in order; a word of 64 rows at a time where they are alike.
  template <typename Visit>
  void forEachRun(Visit visit) const {
    for (int32_t begin = next(0, true); begin < total;) {
      const int32_t end = next(begin, false);
      visit(begin, end);
      begin = next(end, true);
    }
  }

 private:
  static size_t word(int32_t row) { return static_cast<size_t>(row) >> 6; }
  static uint64_t bit(int32_t row) { return uint64_t{1} << (row & 63); }
  // The first row from `from` on that is kept (or not, as `kept` says);
  // total when there is none. The bits past total are 0.
  int32_t next(int32_t from, bool kept) const {
    if (from >= total) {
      return total;
    }
    size_t at = word(from);
    const uint64_t flip = kept ? 0 : ~uint64_t{0};
    uint64_t bits = (words[at] ^ flip) & (~uint64_t{0} << (from & 63));
    while (bits == 0) {
      if (++at == words.size()) {
        return total;
      }
      bits = words[at] ^ flip;
    }
    return std::min(total, static_cast<int32_t>(at * 64 + std::countr_zero(bits)));
  }

  std::vector<uint64_t> words;
  int32_t total;
};

// A result of the columns into, followed by the rows of source that kept
// keeps, in order. Each run of kept rows goes in whole, which copies its
// handles in blocks and shares whole chunks of source's columns where they
// line up with the result's.
Relation withRunsOf(std::vector<Attribute> into, const Relation& source, const KeptRows& kept) {
  kept.forEachRun([&](int32_t begin, int32_t end) {
    for (size_t c = 0; c < into.size(); ++c) {
      into[c].addCellRange(source.columns()[c], begin, end);
    }
  });
  return Relation("TEMP", std::move(into));
}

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
  KeptRows kept(secondRows);
  {
    RowSet seen(second, static_cast<size_t>(secondRows), RowSet::Fill::kHalf);
    seen.forEachRowHash(second, [&](int32_t row, size_t hash) {
      if (seen.addIfAbsent(row, hash)) {
        kept.keep(row);
      }
    });
    seen.forEachRowHash(first, [&](int32_t row, size_t hash) {
      const int32_t equal = seen.find(first, row, hash);
      if (equal >= 0) {
        kept.drop(equal);
      }
    });
  }  // the set goes before the result grows: less memory at the peak
  return withRunsOf(first.columns(), second, kept);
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
  KeptRows kept(firstRows);
  {
    RowSet removed(second, static_cast<size_t>(secondRows), RowSet::Fill::kHalf);
    removed.addEveryRow();
    removed.forEachRowHash(first, [&](int32_t row, size_t hash) {
      if (!removed.contains(first, row, hash)) {
        kept.keep(row);
      }
    });
  }  // the set goes before the result grows: less memory at the peak
  std::vector<Attribute> columns;
  columns.reserve(first.columns().size());
  for (const Attribute& column : first.columns()) {
    columns.push_back(column.emptyCopy());
  }
  return withRunsOf(std::move(columns), first, kept);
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
