#include "storage/DBEngine.h"

#include <iostream>
#include <iterator>

#include "storage/Messages.h"
#include "storage/TextArena.h"

void DBEngine::createTable(std::string name) {
  createTable(Relation(std::move(name)));
}

void DBEngine::createTable(std::string name, std::vector<Attribute> attributes) {
  createTable(Relation(std::move(name), std::move(attributes)));
}

void DBEngine::createTable(Relation table) {
  relations.push_back(std::move(table));
  try {
    tablesByName[relations.back().nameText()].push_back(std::prev(relations.end()));
  } catch (...) {
    // Out of memory: no trace of the table, nor an empty entry in the index.
    auto entry = tablesByName.find(relations.back().nameText());
    if (entry != tablesByName.end() && entry->second.empty()) {
      tablesByName.erase(entry);
    }
    relations.pop_back();
    throw;
  }
}

void DBEngine::insertValues(const std::string& name, const std::vector<std::string>& values) {
  insertKeptValues(name, keepTexts(values));
}

void DBEngine::insertKeptValues(const std::string& name,
                                const std::vector<std::string_view>& keptValues) {
  auto found = tablesByName.find(name);
  if (found == tablesByName.end()) {
    return;
  }
  for (Catalog::iterator table : found->second) {
    table->insertKeptTuple(keptValues);
  }
}

void DBEngine::deleteRelation(const std::string& name) {
  auto found = tablesByName.find(name);
  if (found == tablesByName.end()) {
    return;
  }
  for (Catalog::iterator table : found->second) {
    relations.erase(table);
  }
  tablesByName.erase(found);
}

std::vector<std::string> DBEngine::tableNames() const {
  std::vector<std::string> names;
  names.reserve(relations.size());
  for (const Relation& table : relations) {
    names.push_back(table.nameText());
  }
  return names;
}

const Relation* DBEngine::findTable(const std::string& name) const {
  auto found = tablesByName.find(name);
  return found == tablesByName.end() ? nullptr : &*found->second.front();
}

Relation& DBEngine::getTableFromName(const std::string& name) {
  if (const Relation* table = findTable(name)) {
    return const_cast<Relation&>(*table);
  }
  std::cout << kNoSuchRelation;
  if (!relations.empty()) {
    return relations.front();
  }
  // Callers may change what they are handed; give them a fresh empty table.
  missingTable = Relation("TEMP");
  return missingTable;
}
