/*
 * Holds the hints that wait to be written in one process-wide list, and builds the wording of some
 * of them. The wording functions turn table and column names into lists cut to about a screenful.
 * writeDueHints passes the waiting texts from a given index on to the terminal side and then drops
 * them, so hints given before that index stay for a later call.
 */
#include "storage/Hints.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <unordered_set>
#include <utility>

namespace {

// About twenty rows of eighty columns.
constexpr size_t kScreenfulBytes = 1600;

std::vector<std::string> columnNames(const Relation& table) {
  std::vector<std::string> names;
  for (const Attribute& column : table.columns()) {
    names.push_back(column.nameText());
  }
  return names;
}

std::string columnsOf(const Relation& table) {
  const std::string list = listOfNames(columnNames(table));
  return table.nameText() + (list.empty() ? " has no columns" : " has " + list);
}

// The names in their order, each once: tables may share a name.
std::vector<std::string> eachOnce(const std::vector<std::string>& names) {
  std::unordered_set<std::string_view> seen;
  std::vector<std::string> once;
  for (const std::string& name : names) {
    // The set holds views of the strings in names, which outlive it; insert reports false for a
    // repeat.
    if (seen.insert(name).second) {
      once.push_back(name);
    }
  }
  return once;
}

}  // namespace

std::vector<std::string>& dueHints() {
  static std::vector<std::string> due;
  return due;
}

void writeDueHints(size_t from) {
  std::vector<std::string>& all = dueHints();
  const size_t end = all.size();
  if (from >= end) {
    return;
  }
  // Read in place, so that writing them needs no memory (the run may be
  // ending for want of it).
  if (const TerminalSide* side = terminalSide()) {
    for (size_t i = from; i < end; ++i) {
      // Looks for an equal text before i, and reaches i only when there is none: a, b, a is
      // written as a, b.
      if (std::find(all.begin() + static_cast<ptrdiff_t>(from),
                    all.begin() + static_cast<ptrdiff_t>(i), all[i]) == all.begin() + i) {
        side->writeHint(all[i]);
      }
    }
  }
  // The hints are dropped even when there is no terminal side to write them to.
  all.erase(all.begin() + static_cast<ptrdiff_t>(from), all.begin() + static_cast<ptrdiff_t>(end));
}

std::string listOfNames(const std::vector<std::string>& names) {
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    // The separator is not counted, so the list can pass the limit slightly. Three names of 1000
    // bytes give the first and " and 2 more", as 1000 + 1000 exceeds 1600.
    if (list.size() + names[i].size() > kScreenfulBytes) {
      return list + " and " + std::to_string(names.size() - i) + " more";
    }
    list += i == 0 ? "" : ", ";
    list += names[i];
  }
  return list;
}

std::string noTableHint(std::string_view name, const std::vector<std::string>& tableNames) {
  std::string hint = name.empty() || name == ";"
                         ? std::string("the statement ends where a table name should stand")
                         : "no table is named " + std::string(name);
  // For X with tables A, A, B the hint reads "no table is named X; the tables are A, B".
  return hint + (tableNames.empty() ? "; there are no tables"
                                    : "; the tables are " + listOfNames(eachOnce(tableNames)));
}

std::string columnListsHint(const Relation& first, const Relation& second) {
  return "the column names differ: " + columnsOf(first) + "; " + columnsOf(second);
}
