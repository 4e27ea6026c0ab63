#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Signals.h"
#include "storage/Attribute.h"
#include "storage/CommandLog.h"
#include "storage/IoStatus.h"
#include "storage/MappedFile.h"
#include "storage/Relation.h"

// text written to a file and mapped as the shell maps a script
// (storage/MappedFile.h), so that the log keeps its lines where they lie. The
// mapping lasts for the process; the file is removed at once.
inline std::string_view mappedText(const std::string& text) {
  installSignalHandlers(false);  // the lease signal answered, as in the shell
  std::string path = ::testing::TempDir() + "dbms-mapped-XXXXXX";
  const int made = ::mkstemp(path.data());
  EXPECT_EQ(::write(made, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(made);
  const int fd = ::open(path.c_str(), O_RDONLY);
  const std::string_view mapped = mapFile(fd);  // fd stays open with its lease
  ::unlink(path.c_str());
  EXPECT_EQ(mapped, text) << "mapped";
  return mapped;
}

// Collects everything written to std::cout while it lives.
class CoutCapture {
 public:
  CoutCapture() : previous(std::cout.rdbuf(buffer.rdbuf())) {}
  ~CoutCapture() { std::cout.rdbuf(previous); }
  CoutCapture(const CoutCapture&) = delete;
  CoutCapture& operator=(const CoutCapture&) = delete;

  std::string text() {
    std::cout.flush();
    return buffer.str();
  }

 private:
  std::ostringstream buffer;
  std::streambuf* previous;
};

// How a failed step reads: the step and the reason, as the messages give it.
struct IoFailure {
  IoStatus::Step step;
  std::string reason;
};

inline void expectFailure(const IoStatus& status, const IoFailure& expected) {
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.step(), expected.step);
  EXPECT_EQ(status.reason(), expected.reason);
}

// The lines of log in order, read from its runs, rows rebuilt.
inline std::vector<std::string> logLines(const CommandLog& log) {
  std::vector<std::string> lines;
  for (const CommandLog::Run& run : log.runs()) {
    const std::string_view text = run.text();
    for (size_t at = 0; at < text.size();) {
      if (run.holdsRows()) {
        lines.emplace_back();
        at = log.appendRowLineAt(run, at, lines.back());
      } else {
        const size_t length = run.entryLengthAt(at);
        lines.emplace_back(text.substr(at, length));
        at += length + 1;
      }
    }
  }
  return lines;
}

// The entries of log in order, read from its runs, which hold no rows.
inline std::vector<std::string_view> logEntries(const CommandLog& log) {
  std::vector<std::string_view> entries;
  for (const CommandLog::Run& run : log.runs()) {
    EXPECT_FALSE(run.holdsRows());
    const std::string_view text = run.text();
    for (size_t at = 0; at < text.size();) {
      const size_t length = run.entryLengthAt(at);
      entries.push_back(text.substr(at, length));
      at += length + 1;
    }
  }
  return entries;
}

// prefix followed by the number n, as in "k42". Built by appending: g++ 12
// warns falsely (-Wrestrict) about a literal added to a temporary string.
inline std::string numbered(const char* prefix, long long n) {
  std::string text = prefix;
  text += std::to_string(n);
  return text;
}

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// A table reduced to what the operators promise: its name, its column names
// and its rows. Building one also checks that every column keeps its value
// count equal to its values and that all columns share one count.
struct Shape {
  std::string name;
  std::vector<std::string> columns;
  Rows rows;

  bool operator==(const Shape&) const = default;
};

inline void PrintTo(const Shape& shape, std::ostream* out) {
  *out << "table \"" << shape.name << "\" columns {";
  for (const std::string& column : shape.columns) {
    *out << " \"" << column << "\"";
  }
  *out << " } rows {";
  for (const Row& row : shape.rows) {
    *out << " (";
    for (size_t i = 0; i < row.size(); ++i) {
      *out << (i ? ", " : "") << '"' << row[i] << '"';
    }
    *out << ")";
  }
  *out << " }";
}

inline Shape shapeOf(const Relation& table) {
  Shape shape{table.getTableName(), {}, {}};
  const std::vector<Attribute> columns = table.getAttributes();
  EXPECT_EQ(table.getSize(), static_cast<int32_t>(columns.size()))
      << "column count of " << table.getTableName();
  if (columns.empty()) {
    return shape;
  }
  const size_t rows = columns.front().getValues().size();
  shape.rows.assign(rows, Row{});
  for (const Attribute& column : columns) {
    shape.columns.push_back(column.getName());
    const std::vector<std::string> values = column.getValues();
    EXPECT_EQ(column.getSize(), static_cast<int32_t>(values.size()))
        << "value count of column " << column.getName();
    EXPECT_EQ(values.size(), rows) << "column " << column.getName() << " is out of line";
    for (size_t row = 0; row < rows && row < values.size(); ++row) {
      shape.rows[row].push_back(values[row]);
    }
  }
  return shape;
}

// A column of the given values. Types and lengths only matter to the tests
// that say so.
inline Attribute column(std::string name, std::vector<std::string> values,
                        std::string type = "VARCHAR", bool key = false, int32_t length = 20) {
  Attribute attribute(std::move(name), std::move(type), key, length);
  for (std::string& value : values) {
    attribute.addCell(std::move(value));
  }
  return attribute;
}

// A table of VARCHAR columns filled row by row.
inline Relation tableOf(std::string name, const std::vector<std::string>& columnNames,
                        const Rows& rows) {
  std::vector<Attribute> columns;
  for (const std::string& columnName : columnNames) {
    columns.emplace_back(columnName, "VARCHAR", false, 20);
  }
  for (const Row& row : rows) {
    EXPECT_EQ(row.size(), columns.size()) << "malformed fixture row";
    for (size_t i = 0; i < columns.size() && i < row.size(); ++i) {
      columns[i].addCell(row[i]);
    }
  }
  return Relation(std::move(name), std::move(columns));
}

// The sample breakfast table that many behaviours are told with.
inline Relation foodTable() {
  return tableOf("Food", {"Breakfast", "Lunch", "Dinner"},
                 {{"Pancakes", "Turkey Sandwich", "Steak"},
                  {"Waffles", "Caesar Salad", "Shrimp"},
                  {"Biscuits", "Pizza", "Ribs"}});
}

inline Relation moarFoodTable() {
  return tableOf("MoarFood", {"Dessert", "Snack"}, {{"Cake", "Chips"}, {"Pie", "Popcorn"}});
}

// Everything about a column that a copy must keep.
struct ColumnFacts {
  std::string name;
  std::string type;
  bool key;
  int32_t length;

  bool operator==(const ColumnFacts&) const = default;
};

inline void PrintTo(const ColumnFacts& facts, std::ostream* out) {
  *out << "{\"" << facts.name << "\", \"" << facts.type << "\", key " << facts.key << ", length "
       << facts.length << "}";
}

inline std::vector<ColumnFacts> factsOf(const Relation& table) {
  std::vector<ColumnFacts> facts;
  for (const Attribute& attribute : table.getAttributes()) {
    facts.push_back(
        {attribute.getName(), attribute.getType(), attribute.isKey(), attribute.getLength()});
  }
  return facts;
}
