#pragma once

#include <cassert>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "storage/Attribute.h"
#include "storage/CommandLog.h"
#include "storage/IoStatus.h"
#include "storage/Relation.h"
#include "storage/RunState.h"
#include "storage/SameText.h"

// The one database of a run: the catalog of tables, in the order they were
// added (names may repeat; a lookup finds the first), and the command log.
// It also carries the relational operators, which read none of its state.
class DBEngine {
 private:
  struct Entry;
  using Catalog = std::list<Entry>;

 public:
  // The tables of one name, in catalog order, as one lookup found them, so
  // that a statement that checks a row against the first and adds it to
  // each looks the name up once. Valid until the catalog next gains or
  // loses a table.
  class NamedTables {
   public:
    // No table.
    NamedTables() = default;
    // The first table of the name, or nullptr when there is none.
    const Relation* first() const {
      return entries == nullptr ? nullptr : &entries->front()->table;
    }

   private:
    friend class DBEngine;
    explicit NamedTables(const std::vector<Catalog::iterator>* found) : entries(found) {}
    const std::vector<Catalog::iterator>* entries = nullptr;  // nullptr: none of the name
  };

  DBEngine() = default;
  // The name index refers into the catalog: an engine moves, it is not copied.
  DBEngine(DBEngine&&) = default;
  DBEngine& operator=(DBEngine&&) = default;
  DBEngine(const DBEngine&) = delete;
  DBEngine& operator=(const DBEngine&) = delete;

  // Each appends a new table; none looks at the names already present. When
  // memory runs out the catalog is left as it was.
  void createTable(std::string name);
  void createTable(std::string name, std::vector<Attribute> attributes);
  void createTable(Relation table);

  // Appends the row to every table named `name`, its text copied into the
  // text arena; each such table of another width writes kInsertSizesDiffer
  // (no end of line) and stays unchanged.
  void insertValues(const std::string& name, const std::vector<std::string>& values);
  // insertValues into tables already found, for values that are kept text
  // already (storage/KeptText.h): copies no text.
  void insertKeptValues(NamedTables tables, const std::vector<KeptText>& values) {
    if (tables.entries != nullptr) {
      ++changes;
      for (Catalog::iterator entry : *tables.entries) {
        entry->table.insertKeptTuple(values);
      }
    }
  }
  // Appends line to the command log unchanged and returns the logged entry,
  // which stays valid for the rest of the process (storage/CommandLog.h).
  KeptText storeCommands(std::string_view line) { return commands.append(line); }
  // storeCommands where line lies for good (CommandLog::appendIfLasting):
  // the entry, or nothing and no entry.
  std::optional<KeptText> storeLastingCommand(std::string_view line) {
    return commands.appendIfLasting(line);
  }
  // storeLastingCommand for a line that continues the newest run of the log
  // in a mapped file (CommandLog::appendToLastingRun): asks for no memory.
  std::optional<KeptText> storeContinuingCommand(std::string_view line) {
    return commands.appendToLastingRun(line);
  }
  // storeCommands for a row line in the usual form (storage/RowLine.h),
  // logged as its table and values: beginRowCommand makes room for them,
  // keepRowValue copies each as it is read, storeRowCommand logs the row
  // (CommandLog::beginRow, keepRowValue and appendRow).
  void beginRowCommand(size_t lineBytes) { commands.beginRow(lineBytes); }
  KeptText keepRowValue(std::string_view value) { return commands.keepRowValue(value); }
  void storeRowCommand(std::string_view name, std::string_view quoted) {
    commands.appendRow(name, quoted);
  }
  // storeRowCommand for a row in the usual form for the first of tables,
  // its name and quoting those of that table: a load's rows, logged without
  // building or comparing their shape, which is looked up again only where
  // the table or the catalog changed.
  void storeRowCommand(NamedTables tables) {
    const Relation* const table = tables.first();
    assert(table != nullptr);
    if (table != rowShapeFound.table || catalogChanges != rowShapeFound.catalogChanges) {
      rowShapeFound = {table, catalogChanges, rowShapeOf(*table)};
    }
    commands.appendRowOfShape(rowShapeFound.shape);
  }
  // storeRowCommand for a row whose values are views of the line: kept
  // receives their copies (CommandLog::appendRow).
  void storeRowCommand(std::string_view name, std::string_view quoted,
                       std::span<const std::string_view> values, std::vector<KeptText>& kept) {
    commands.appendRow(name, quoted, values, kept);
  }
  const CommandLog& commandLog() const { return commands; }
  // Takes back the log entries made since mark (CommandLog::withdrawTo).
  void withdrawCommandsTo(const CommandLog::Mark& mark) { commands.withdrawTo(mark); }
  // What the statements of the run keep between calls (storage/RunState.h).
  RunState& runState() { return run; }
  const RunState& runState() const { return run; }
  // How many times the catalog has gained or lost a table or a table has
  // gained rows: two equal counts mean that no table changed in between.
  size_t changeCount() const { return changes; }
  // Removes every table named `name`; the rest keep their order. Costs time
  // in proportion to the tables of that name, not to the catalog.
  void deleteRelation(const std::string& name);

  // Copies of the tables, in catalog order, each named as tableNames says.
  std::vector<Relation> getRelations() const;
  // The names of the tables, in catalog order, repeats included: each the
  // name the table was added under, whatever is done to a table later.
  std::vector<std::string> tableNames() const;
  bool isRelation(const std::string& name) const { return findTable(name) != nullptr; }
  // The first table named `name`, or nullptr; writes nothing.
  const Relation* findTable(std::string_view name) const { return findTables(name).first(); }
  // Every table named `name`; writes nothing. A name found last time is
  // found again without hashing it, as each line of a load names one table.
  NamedTables findTables(std::string_view name) const {
    if (lastFound.entry != nullptr && sameText(lastFound.entry->first, name)) {
      return NamedTables(&lastFound.entry->second);
    }
    return findTablesByHash(name);
  }
  // RETURNS the first table named `name`, valid until the catalog next gains
  // or loses a table. Rows may be changed through it; a name set through it
  // is the object's alone: the catalog keeps finding, listing and removing
  // the table under the name it was added with.
  // FAILS where there is none: writes kNoSuchRelation (no end of line) and
  // returns the catalog's first table, or an empty table without columns
  // when the catalog is empty.
  Relation& getTableFromName(const std::string& name);

  // Relational operators. Each result is a new table; operands are not changed.
  Relation setUnion(const Relation& first, const Relation& second) const;
  Relation setDiff(const Relation& first, const Relation& second) const;
  Relation crossProduct(const Relation& first, const Relation& second) const;
  Relation projection(std::vector<std::string> names, const Relation& table) const;
  void rename(Relation& table, std::vector<std::string> oldNames,
              std::vector<std::string> newNames) const;
  Relation selection(std::string attributeName, std::string value, const Relation& table) const;

  // Writes the database file name + ".txt": the log less its last entry and
  // less the SAVE, SHOW, OPEN and CLOSE statements (storage/DatabaseFile.h).
  // FAILS with the step that failed and why; the old file then stays whole.
  IoStatus save(std::string name) const;
  // Writes every log entry to "savefile.txt", as save(name) does.
  IoStatus save() const;

 private:
  // A table under the name it was added with. The name is the table's
  // identity in the catalog and the key of the index, and nothing handed out
  // can change it.
  struct Entry {
    explicit Entry(Relation stored) : name(stored.getTableName()), table(std::move(stored)) {}
    const std::string name;
    Relation table;
  };

  // A list, so that removing a table moves no other and the index stays valid.
  Catalog relations;
  CommandLog commands;
  RunState run;
  using NameIndex = std::unordered_map<std::string_view, std::vector<Catalog::iterator>>;
  // The index entry findTables found last, or nullptr. It lives in the
  // index's node, which moves with the index: a move hands it over and leaves
  // nullptr behind.
  struct LastFound {
    const NameIndex::value_type* entry = nullptr;

    LastFound() = default;
    LastFound(LastFound&& other) noexcept : entry(std::exchange(other.entry, nullptr)) {}
    LastFound& operator=(LastFound&& other) noexcept {
      entry = std::exchange(other.entry, nullptr);
      return *this;
    }
  };

  // The log's shape of the rows of table: its name, and a value quoted
  // where the column is not INTEGER.
  uint32_t rowShapeOf(const Relation& table);
  // The shape storeRowCommand last logged a row of, and the table and the
  // count of the catalog's changes it holds for: a table closed and made
  // again may lie where the old one lay, with other columns.
  struct RowShapeFound {
    const Relation* table = nullptr;
    size_t catalogChanges = 0;
    uint32_t shape = 0;
  };

  // findTables by the index, remembering what it finds.
  NamedTables findTablesByHash(std::string_view name) const;

  // The tables of each name, in catalog order; each key views the name of
  // the entries it lists. An entry is never empty.
  NameIndex tablesByName;
  // Forgotten wherever an entry leaves the index.
  mutable LastFound lastFound;
  Relation missingTable{"TEMP"};
  size_t changes = 0;
  // How many times the catalog has gained or lost a table.
  size_t catalogChanges = 0;
  RowShapeFound rowShapeFound;
};
