/*
 * Keeps the list of tables and the index from names to list iterators in step: adding or removing
 * a table changes both and raises both change counters. The index keys are views of the names
 * stored in the list's entries, so an entry has to exist before its key and outlive it. Lookups go
 * through the index and leave their hit in lastFound, which is cleared before an index entry is
 * erased.
 */
#include "storage/DBEngine.h"

#include <iostream>
#include <iterator>

#include "storage/Hints.h"
#include "storage/Messages.h"
#include "storage/TextArena.h"

void DBEngine::createTable(std::string name) {
  createTable(Relation(std::move(name)));
}

void DBEngine::createTable(std::string name, std::vector<Attribute> attributes) {
  createTable(Relation(std::move(name), std::move(attributes)));
}

void DBEngine::createTable(Relation table) {
  relations.emplace_back(std::move(table));
  // The key has to view the name inside the list node, which stays in place as the list grows.
  const std::string_view name = relations.back().name;
  try {
    tablesByName[name].push_back(std::prev(relations.end()));
  } catch (...) {
    // Out of memory: no trace of the table, nor an empty entry in the index.
    auto entry = tablesByName.find(name);
    // The subscript may have made an empty entry before push_back failed. An entry that lists
    // older tables of the name stays.
    if (entry != tablesByName.end() && entry->second.empty()) {
      lastFound.entry = nullptr;
      tablesByName.erase(entry);
    }
    relations.pop_back();
    throw;
  }
  ++changes;
  ++catalogChanges;
}

void DBEngine::insertValues(const std::string& name, const std::vector<std::string>& values) {
  insertKeptValues(findTables(name), keepTexts(values));
}

void DBEngine::deleteRelation(const std::string& name) {
  auto found = tablesByName.find(name);
  if (found == tablesByName.end()) {
    return;
  }
  // The index's key views the entries' name: it goes first.
  const std::vector<Catalog::iterator> entries = std::move(found->second);
  ++changes;
  ++catalogChanges;
  lastFound.entry = nullptr;
  tablesByName.erase(found);
  for (Catalog::iterator entry : entries) {
    relations.erase(entry);
  }
}

std::vector<Relation> DBEngine::getRelations() const {
  std::vector<Relation> tables;
  tables.reserve(relations.size());
  for (const Entry& entry : relations) {
    tables.push_back(entry.table);
    // A caller may have renamed the table through getTableFromName; the copy goes out under its
    // catalog name.
    tables.back().setTableName(entry.name);
  }
  return tables;
}

std::vector<std::string> DBEngine::tableNames() const {
  std::vector<std::string> names;
  names.reserve(relations.size());
  for (const Entry& entry : relations) {
    names.push_back(entry.name);
  }
  return names;
}

uint32_t DBEngine::rowShapeOf(const Relation& table) {
  std::string quoted;
  for (const Attribute& column : table.columns()) {
    // One character a column: INTEGER, another type, INTEGER gives "010".
    quoted += column.isIntegerType() ? '0' : '1';
  }
  return commands.rowShape(table.nameText(), quoted);
}

DBEngine::NamedTables DBEngine::findTablesByHash(std::string_view name) const {
  auto found = tablesByName.find(name);
  if (found == tablesByName.end()) {
    return NamedTables(nullptr);
  }
  // Rehashing does not move the map's elements, so this address holds until the entry is erased. A
  // miss leaves the previous hit in place.
  lastFound.entry = &*found;
  return NamedTables(&found->second);
}

Relation& DBEngine::getTableFromName(const std::string& name) {
  if (const Relation* table = findTable(name)) {
    // The cast only undoes the const that findTable adds; the entry's table is not const itself.
    return const_cast<Relation&>(*table);
  }
  std::cout << kNoSuchRelation;
  giveHint([&] { return noTableHint(name, tableNames()); });
  if (!relations.empty()) {
    return relations.front().table;
  }
  // Callers may change what they are handed; give them a fresh empty table.
  missingTable = Relation("TEMP");
  return missingTable;
}
