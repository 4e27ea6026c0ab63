#include "storage/DBEngine.h"

#include <algorithm>
#include <iostream>

#include "storage/Messages.h"

void DBEngine::indexTable(size_t position) {
  positionsByName[relations[position].getTableName()].push_back(position);
}

void DBEngine::rebuildIndex() {
  positionsByName.clear();
  for (size_t i = 0; i < relations.size(); ++i) {
    indexTable(i);
  }
}

void DBEngine::createTable(std::string name) {
  createTable(Relation(std::move(name)));
}

void DBEngine::createTable(std::string name, std::vector<Attribute> attributes) {
  createTable(Relation(std::move(name), std::move(attributes)));
}

void DBEngine::createTable(Relation table) {
  relations.push_back(std::move(table));
  indexTable(relations.size() - 1);
}

void DBEngine::insertValues(const std::string& name, std::vector<std::string> values) {
  auto found = positionsByName.find(name);
  if (found == positionsByName.end()) {
    return;
  }
  const std::vector<size_t>& positions = found->second;
  for (size_t i = 0; i < positions.size(); ++i) {
    Relation& table = relations[positions[i]];
    if (i + 1 == positions.size()) {
      table.insertTuple(std::move(values));
    } else {
      table.insertTuple(values);
    }
  }
}

void DBEngine::deleteRelation(const std::string& name) {
  if (positionsByName.find(name) == positionsByName.end()) {
    return;
  }
  std::erase_if(relations, [&](const Relation& table) { return table.nameText() == name; });
  rebuildIndex();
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
  auto found = positionsByName.find(name);
  return found == positionsByName.end() ? nullptr : &relations[found->second.front()];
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
