// A line that is one row for a table is run straight from its text
// (readRowLine); every other line goes through the token list and par_line.
// Both ways read the values through one reader, and the token list's way is
// the reference: both must do the same, byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/Parser.h"
#include "storage/DBEngine.h"
#include "storage/LineReader.h"
#include "tests/unit/ScratchDirectory.h"
#include "tests/unit/TestSupport.h"

namespace {

using namespace std::string_literals;

const std::vector<std::string> kTables = {
    "CREATE TABLE t ( id INTEGER , name VARCHAR(20) ) ;",
    "CREATE TABLE wide ( a VARCHAR(80) , n INTEGER , b VARCHAR(80) ) ;",
    // Two tables of one name and of other widths: a row goes to each.
    "CREATE TABLE twice ( id INTEGER , name VARCHAR(20) ) ;",
    "CREATE TABLE twice ( id INTEGER ) ;",
};

// A row for wide whose line is exactly `length` bytes long.
std::string wideRowOfLength(size_t length) {
  const std::string head = "INSERT INTO wide VALUES FROM ( \"";
  const std::string tail = "\" , 7 , \"b\" ) ;";
  return head + std::string(length - head.size() - tail.size(), 'a') + tail;
}

// Runs line as parse does in one engine, and through tokenize and par_line
// in the other.
struct BothWays {
  DBEngine direct;
  DBEngine byTokens;

  void run(const std::string& line, std::string& directOut, std::string& byTokensOut) {
    {
      CoutCapture out;
      parse(line, direct);
      directOut = out.text();
    }
    CoutCapture out;
    const KeptText logged = byTokens.storeCommands(line);
    par_line(tokenize(logged.view()), byTokens);
    byTokensOut = out.text();
  }

  // Runs every line both ways, expecting the same output of each.
  void runExpectingSameOutput(const std::vector<std::string>& lines) {
    std::string directOut;
    std::string byTokensOut;
    for (const std::string& line : lines) {
      run(line, directOut, byTokensOut);
      EXPECT_EQ(directOut, byTokensOut) << line;
    }
  }

  // How many rows each table of the direct engine holds, in their order; its
  // tables are expected to be those of the other.
  std::vector<size_t> sameRowCounts() const {
    const std::vector<Relation> tables = direct.getRelations();
    const std::vector<Relation> others = byTokens.getRelations();
    EXPECT_EQ(tables.size(), others.size());
    for (size_t i = 0; i < std::min(tables.size(), others.size()); ++i) {
      EXPECT_EQ(shapeOf(tables[i]), shapeOf(others[i]));
    }
    std::vector<size_t> counts;
    for (const Relation& table : tables) {
      counts.push_back(shapeOf(table).rows.size());
    }
    return counts;
  }
};

TEST(RowLineTest, RunsEveryLineAsTheTokenListWould) {
  const std::vector<std::string> lines = {
      "INSERT INTO t VALUES FROM ( 1 , \"one\" ) ;",
      "INSERT INTO t VALUES FROM ( 2 \"two\" ) ;",
      "  INSERT\tINTO t  VALUES FROM (   3 ,\r \"three\"  )  ;  \v",
      "INSERT INTO t VALUES FROM ( 4 , \"four\" , ) ;",
      "INSERT INTO t VALUES FROM ( ) , \";\" ) ;",  // an INTEGER column takes ")"
      "INSERT INTO t VALUES FROM ( 5 , \"a\"b\" ) ;",
      "INSERT INTO t VALUES FROM ( 6 , \" ) ;",
      "INSERT INTO t VALUES FROM ( 7 , \"x\" ) left over ;",
      "INSERT INTO t VALUES FROM ( 8 , \"x\" )",
      "INSERT INTO t VALUES FROM ( 9 , \"x\" ) ;;",
      "INSERT INTO t VALUES ( 10 , \"x\" ) ;",
      "INSERT INTO nowhere VALUES FROM ( 11 , \"x\" ) ;",
      "INSERT INTO t VALUES FROM RELATION t ;",
      "INSERT INTO twice VALUES FROM ( 12 , \"x\" ) ;",
      "INSERT INTO wide VALUES FROM ( \"" + std::string(70, 'a') + "\" , 14 , \"" +
          std::string(70, 'b') + "\" ) ;",
      wideRowOfLength(63),
      wideRowOfLength(64),
      wideRowOfLength(65),
      wideRowOfLength(128),
      "INSERT INTO t VALUES FROM ( 15 , \"nul\0inside\" ) ;"s,
      "INSERT INTO t VALUES FROM ( 16 , \"x\" ) ; ",
  };
  BothWays engines;
  engines.runExpectingSameOutput(kTables);
  engines.runExpectingSameOutput(lines);
  const std::vector<size_t> rows = engines.sameRowCounts();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], 10u) << "the rows of t that went in";
}

// Rows that open with the bytes the last row line opened with are read from
// their first value on: lines that open alike or nearly so, and a table of
// the name closed and made again with other columns between two of them.
TEST(RowLineTest, RunsRowsThatOpenAlikeAsTheTokenListWould) {
  const std::vector<std::string> lines = {
      "CREATE TABLE t ( id INTEGER , name VARCHAR(20) ) ;",
      "CREATE TABLE tt ( id INTEGER ) ;",
      "INSERT INTO t VALUES FROM ( 1 , \"one\" ) ;",
      "INSERT INTO t VALUES FROM ( 2 , \"two\" ) ;",
      "INSERT INTO tt VALUES FROM ( 3 ) ;",
      "INSERT INTO t VALUES FROM ( 4 , \"four\" ) ;",
      "INSERT INTO t VALUES FROM [ 5 , \"five\" ) ;",
      "INSERT INTO t VALUES FROM ( ",
      "INSERT INTO t VALUES FROM (",
      "INSERT INTO t VALUES FROM (  6 , \"six\" ) ;",
      "INSERT INTO t VALUES FROM ( 7 , \"seven\" ) ; x",
      "INSERT INTO t VALUES FROM ( 8 , \"eight\" , ) ;",
      "CLOSE t ;",
      "INSERT INTO t VALUES FROM ( 9 , \"nine\" ) ;",
      "CREATE TABLE t ( name VARCHAR(20) ) ;",
      "INSERT INTO t VALUES FROM ( \"ten\" ) ;",
      "INSERT INTO t VALUES FROM ( \"eleven\" ) ;",
  };
  BothWays engines;
  engines.runExpectingSameOutput(lines);
  EXPECT_EQ(engines.sameRowCounts(), (std::vector<size_t>{1, 2}))
      << "the rows of tt and the second t";
}

// A line that differs from the last row line's opening in any one of its
// 8-byte blocks is read afresh: a wrong word, another table, a wrong word
// near the end.
TEST(RowLineTest, RowsThatDifferFromTheOpeningInAnyBlockAreReadAfresh) {
  const std::vector<std::string> lines = {
      "CREATE TABLE t ( id INTEGER , name VARCHAR(20) ) ;",
      "CREATE TABLE u ( id INTEGER , name VARCHAR(20) ) ;",
      "INSERT INTO t VALUES FROM ( 1 , \"one\" ) ;",
      "INSERT JNTO t VALUES FROM ( 2 , \"two\" ) ;",
      "INSERT INTO t VALUES FROM ( 3 , \"three\" ) ;",
      "INSERT INTO u VALUES FROM ( 4 , \"four\" ) ;",
      "INSERT INTO t VALUES FROM ( 5 , \"five\" ) ;",
      "INSERT INTO t VALUEZ FROM ( 6 , \"six\" ) ;",
      "INSERT INTO t VALUES FROM ( 7 , \"seven\" ) ;",
      "INSERT INTO t VALUES FROX ( 8 , \"eight\" ) ;",
  };
  BothWays engines;
  engines.runExpectingSameOutput(lines);
  EXPECT_EQ(engines.sameRowCounts(), (std::vector<size_t>{4, 1})) << "the rows of t and u";
}

// The forms a load writes are read straight; the rest is left to par_line.
// A line that may not last is also told to be in the usual form or not.
TEST(RowLineTest, ReadsOnlyRowsThatGoIn) {
  struct Case {
    std::string line;
    std::optional<std::vector<std::string>> values;  // nullopt: left to par_line
    bool usual = false;
  };
  const std::vector<Case> cases = {
      {"INSERT INTO t VALUES FROM ( 1 , \"one\" ) ;", {{"1", "one"}}, true},
      {"INSERT INTO t VALUES FROM ( 2 \"two\" ) ;", {{"2", "two"}}},
      {"\tINSERT INTO t VALUES FROM ( 3 , \"\" , ) ; ", {{"3", ""}}},
      {"INSERT INTO t VALUES FROM ( 3 , \"\" ) ;", {{"3", ""}}, true},
      {wideRowOfLength(64), {{std::string(17, 'a'), "7", "b"}}, true},
      {"INSERT INTO t VALUES FROM ( 4 , \"a\"b\" ) ;", {{"4", "a\"b"}}, true},
      {"INSERT INTO t VALUES FROM ( 4 , \"x ) ;", {{"4", "x"}}},
      {"INSERT INTO t VALUES FROM ( 4 , \"x\"y ) ;", {{"4", "x"}}},
      {"INSERT INTO t VALUES FROM ( 4 , \"x\" ) ;\r", {{"4", "x"}}},
      {"INSERT INTO t VALUES FROM ( 4 ,  \"x\" ) ;", {{"4", "x"}}},
      {"INSERT INTO t VALUES FROM ( 4 ,\t\"x\" ) ;", {{"4", "x"}}},
      {"INSERT INTO t VALUES FROM ( 4 , \"x\" )  ;", {{"4", "x"}}},
      {"INSERT INTO t VALUES FROM ( 4 , \"x\"  ) ;", {{"4", "x"}}},
      {"INSERT  INTO t VALUES FROM ( 4 , \"x\" ) ;", {{"4", "x"}}},
      {"INSERT INTO t VALUES FROM (  4 , \"x\" ) ;", {{"4", "x"}}},
      {"INSERT INTO t VALUES FROM ( 4 ,\r\"x\" ) ;", {{"4", "x"}}},
      {"INSERT INTO t VALUES FROM ( 4 , \"x\" , ) ;", {{"4", "x"}}},
      {"INSERT INTO t VALUES FROM ( , , \"x\" ) ;", {{",", "x"}}, true},
      {"INSERT INTO t VALUES FROM ( 4 , \"x\" ) left over ;", std::nullopt},
      {"INSERT INTO t VALUES FROM ( 5 , \"x\" )", std::nullopt},
      {"INSERT INTO t VALUES FROM ( 6 ) ;", std::nullopt},
      {"INSERT INTO t VALUES FROM ( 7 , \"x\" , 8 ) ;", std::nullopt},
      {"INSERT INTO t VALUES FROM ( \"9\" , \"x\" ) ;", std::nullopt},
      {"INSERT INTO t VALUES FROM ( 10 , x ) ;", std::nullopt},
      {"INSERT INTO nowhere VALUES FROM ( 11 , \"x\" ) ;", std::nullopt},
      {"INSERT INTO t VALUES FROM RELATION t ;", std::nullopt},
      {"insert INTO t VALUES FROM ( 12 , \"x\" ) ;", std::nullopt},
      {"INSERT INTO t VALUES FROM ( 13 , \"x\" ) ;;", std::nullopt},
      {"INSERT", std::nullopt},
      {"", std::nullopt},
  };
  DBEngine engine;
  {
    CoutCapture quiet;
    for (const std::string& line : kTables) {
      parse(line, engine);
    }
  }
  const auto texts = [](const std::vector<KeptText>& values) {
    std::vector<std::string> all;
    for (const KeptText& value : values) {
      all.emplace_back(value.view());
    }
    return all;
  };
  for (const Case& c : cases) {
    CoutCapture out;
    const KeptText logged = engine.storeCommands(c.line);
    std::vector<KeptText> values;
    const bool read = readRowLine(logged, values, engine).first() != nullptr;
    RunState::RowRead row;
    const bool viewed = readRowLine(c.line, row, engine).first() != nullptr;
    EXPECT_EQ(out.text(), "") << c.line;
    ASSERT_EQ(read, c.values.has_value()) << c.line;
    ASSERT_EQ(viewed, read) << c.line;
    if (read) {
      EXPECT_EQ(texts(values), *c.values) << c.line;
      EXPECT_EQ(std::vector<std::string>(row.values.begin(), row.values.end()), *c.values)
          << c.line;
      EXPECT_EQ(row.quoting.size(), c.values->size()) << c.line;
      EXPECT_EQ(row.usual, c.usual) << c.line;
    }
  }
}

// Lines that do not last (piped) and are rows in the usual form are logged as
// their rows; the log written out is still every line byte for byte, also
// after their table was closed and made again with other columns.
// Each test runs in a fresh directory of its own, so that the files written
// can be read back.
class RowLineSaveTest : public ::testing::Test {
 protected:
  std::string contentsOf(const std::string& name) const { return here.read(name); }

  ScratchWorkingDirectory here;
};

TEST_F(RowLineSaveTest, RowsLoggedAsRowsAreWrittenBackByteForByte) {
  const std::vector<std::string> lines = {
      "CREATE TABLE t ( id INTEGER , name VARCHAR(20) ) ;",
      "INSERT INTO t VALUES FROM ( 1 , \"one\" ) ;",
      "INSERT INTO t VALUES FROM ( 2 , \"two\" ) ;",
      "INSERT INTO t VALUES FROM ( 3  , \"extra\" ) ;",
      "INSERT INTO t VALUES FROM ( 4 ,\t\"tab\" ) ;",
      "INSERT INTO t VALUES FROM ( 5 , \"cr\" ) ;\r",
      "INSERT INTO t VALUES FROM ( 6 , \"a\"quote\" ) ;",
      "INSERT INTO t VALUES FROM ( 7 , \"\" ) ;",
      "INSERT INTO t VALUES FROM ( 8 \"nocomma\" ) ;",
      " INSERT INTO t VALUES FROM ( 9 , \"x\" ) ;",
      "SHOW t ;",
      "INSERT INTO t VALUES FROM ( 10 , \"aftershow\" ) ;",
      "CLOSE t ;",
      "CREATE TABLE t ( name VARCHAR(20) , n INTEGER , more VARCHAR(8) ) ;",
      "INSERT INTO t VALUES FROM ( \"again\" , 11 , \"m\" ) ;",
      "CREATE TABLE u ( id INTEGER ) ;",
      "INSERT INTO u VALUES FROM ( 12 ) ;",
      "INSERT INTO t VALUES FROM ( \"byturns\" , 13 , \"m\" ) ;",
      "INSERT INTO u VALUES FROM ( 14 ) ;",
  };
  DBEngine engine;
  std::string everyLine;
  {
    CoutCapture quiet;
    for (const std::string& line : lines) {
      ASSERT_EQ(parse(line, engine), LineOutcome::kRan);
      everyLine += line + "\n";
    }
  }
  const std::vector<std::string> logged = logLines(engine.commandLog());
  EXPECT_EQ(logged, lines);
  size_t rows = 0;
  for (const CommandLog::Run& run : engine.commandLog().runs()) {
    rows += run.holdsRows();
  }
  EXPECT_GE(rows, 5u) << "the usual rows are kept as rows";
  ASSERT_TRUE(engine.save().ok());
  EXPECT_EQ(contentsOf("savefile.txt"), everyLine);
  {
    CoutCapture quiet;
    ASSERT_EQ(parse("SAVE db ;", engine), LineOutcome::kRan);
  }
  std::string written;
  for (const std::string& line : lines) {
    written += line.starts_with("SHOW") || line.starts_with("CLOSE") ? "" : line + "\n";
  }
  EXPECT_EQ(contentsOf("db.txt"), written);
}

}  // namespace

namespace {

constexpr std::string_view kPrompt = "> ";

// Where the rows a reader reads ahead lie: in a mapped file, or in the
// reader's buffer, read from a file descriptor as from a pipe.
enum class Ahead { kMapped, kBuffered };

// A descriptor that reads text, not mapped: a memory file's.
int unmappedFileOf(const std::string& text) {
  const int fd = ::memfd_create("script", 0);
  EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  EXPECT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  return fd;
}

// Runs script, lines each followed by "\n", as the shell runs input it reads
// ahead: the rows at the front run where they lie (runRowLinesAhead) or from
// the buffer (runBufferedRowLinesAhead), every other line is read and
// parsed. Returns the output; rowsAhead counts the lines run ahead.
std::string runAhead(const std::string& script, Ahead how, DBEngine& engine, size_t& rowsAhead) {
  const bool mapped = how == Ahead::kMapped;
  const int fd = mapped ? ::open("/dev/null", O_RDONLY) : unmappedFileOf(script);
  LineReader reader(fd, std::cout, mapped ? mappedText(script) : std::string_view());
  CoutCapture out;
  for (;;) {
    const std::string_view ahead = mapped ? reader.lastingUnread() : reader.bufferedUnread();
    if (const size_t ran = mapped ? runRowLinesAhead(ahead, kPrompt, engine)
                                  : runBufferedRowLinesAhead(ahead, kPrompt, engine)) {
      rowsAhead += static_cast<size_t>(
          std::count(ahead.begin(), ahead.begin() + static_cast<std::ptrdiff_t>(ran), '\n'));
      if (mapped) {
        reader.skipLasting(ran);
      } else {
        reader.skipBuffered(ran);
      }
      continue;
    }
    std::cout << kPrompt;
    std::string_view line;
    if (reader.readLine(line) != LineReader::Result::kLine) {
      break;
    }
    parse(line, engine);
  }
  ::close(fd);
  return out.text();
}

// The same lines each parsed from a copy, as from a pipe.
std::string runCopied(const std::vector<std::string>& lines, DBEngine& engine,
                      std::string_view prompt = kPrompt) {
  CoutCapture out;
  for (const std::string& line : lines) {
    std::cout << prompt;
    parse(line, engine);
  }
  std::cout << prompt;
  return out.text();
}

// Expects the tables of one engine to be those of the other.
void expectSameTables(const DBEngine& engine, const DBEngine& other) {
  const std::vector<Relation> tables = engine.getRelations();
  const std::vector<Relation> others = other.getRelations();
  ASSERT_EQ(tables.size(), others.size());
  for (size_t i = 0; i < tables.size(); ++i) {
    EXPECT_EQ(shapeOf(tables[i]), shapeOf(others[i])) << tables[i].nameText();
  }
}

// The lines of a load with rows that leave the usual spacing at each blank of
// a row (another separator in its place, or one more), at either end, or in
// their values, each followed by two rows in it: the row after one that
// opens otherwise opens anew, the next runs ahead. offSpacing receives how
// many leave it.
std::vector<std::string> rowsInAndOutOfSpacing(size_t& offSpacing) {
  const std::string row = "INSERT INTO t VALUES FROM ( 12 , \"" + std::string(20, 'n') + "\" ) ;";
  std::vector<std::string> lines = kTables;
  lines.insert(lines.end(), {
                                "INSERT INTO t VALUES FROM ( 1 , \"one\" ) ;",
                                "INSERT INTO t VALUES FROM ( 2 , \"two\" ) ;",
                                "INSERT INTO wide VALUES FROM ( \"a\" , 3 , \"b\" ) ;",
                                "INSERT INTO wide VALUES FROM ( \"" + std::string(70, 'a') +
                                    "\" , 4 , \"" + std::string(70000, 'b') + "\" ) ;",
                                "INSERT INTO twice VALUES FROM ( 5 , \"x\" ) ;",
                                "INSERT INTO twice VALUES FROM ( 6 , \"y\" ) ;",
                                row,
                            });
  std::vector<std::string> off = {
      " " + row,
      row + " ",
      row + "\r",
      "INSERT INTO t VALUES FROM ( 12 \"x\" ) ;",
      "INSERT INTO t VALUES FROM ( 12 , \"x ) ;",
      "INSERT INTO t VALUES FROM ( 12 , \"x\"y\" ) ;",
      "INSERT INTO t VALUES FROM ( 12 , \"\" ) ;",
      "INSERT INTO t VALUES FROM ( 12 , \"x\" ) ; ;",
      "INSERT INTO t VALUES FROM ( 12 , \"x\" ) ;;",
      "INSERT INTO t VALUES FROM ( 12 , \"x\" )",
      "INSERT INTO t VALUES FROM ( 12 , \"x\" , ) ;",
      "INSERT INTO t VALUES FROM RELATION t ;",
      "INSERT INTO nowhere VALUES FROM ( 12 , \"x\" ) ;",
  };
  for (size_t at = 0; at < row.size(); ++at) {
    if (row[at] == ' ') {
      for (const char* separator : {"\t", "\r", "\v", "\f", "  ", " \t"}) {
        off.push_back(row.substr(0, at) + separator + row.substr(at + 1));
      }
    }
  }
  for (const std::string& line : off) {
    lines.insert(lines.end(), {line, row, row});
  }
  offSpacing = off.size();
  lines.insert(lines.end(), 12000, row);
  lines.insert(
      lines.end(),
      {"CLOSE t ;", row, "CREATE TABLE t ( id INTEGER ) ;", "INSERT INTO t VALUES FROM ( 7 ) ;",
       "INSERT INTO t VALUES FROM ( 8 ) ;", "INSERT INTO t VALUES FROM ( 10 ) ;", "SHOW t ;"});
  return lines;
}

std::string scriptOf(const std::vector<std::string>& lines) {
  std::string script;
  for (const std::string& line : lines) {
    script += line + "\n";
  }
  return script;
}

}  // namespace

// Rows run where they lie in a mapped file, or from the buffer of a reader
// of unmapped input, do what parse does with each: the same output, tables
// and log. The rows of a load are there, and rows that leave the usual
// spacing (rowsInAndOutOfSpacing): each goes to parse, and rows soon after
// it run ahead again. Enough rows to fill the reader's buffer more than once, so
// that lines cut by its end are read the other way.
TEST(RowLineTest, RowsRunAheadDoWhatParseDoes) {
  size_t offSpacing = 0;
  const std::vector<std::string> lines = rowsInAndOutOfSpacing(offSpacing);
  const std::string script = scriptOf(lines);
  DBEngine copied;
  const std::string expected = runCopied(lines, copied);
  for (const Ahead how : {Ahead::kMapped, Ahead::kBuffered}) {
    SCOPED_TRACE(how == Ahead::kMapped ? "mapped" : "buffered");
    DBEngine ahead;
    size_t rowsAhead = 0;
    EXPECT_EQ(runAhead(script, how, ahead, rowsAhead), expected);
    // A line that does not run ahead makes the next try wait a line.
    EXPECT_GE(rowsAhead, offSpacing / 2 + 12000) << "rows ran ahead";
    expectSameTables(ahead, copied);
    EXPECT_EQ(logLines(ahead.commandLog()), lines);
  }
}

// A file OPEN replays runs its rows ahead as standard input does, mapped or,
// where another process has it open for writing, read as it comes: the
// output, tables and log are those of its lines parsed one by one.
TEST_F(RowLineSaveTest, ReplayedRowsRunAheadDoWhatParseDoes) {
  size_t offSpacing = 0;
  const std::vector<std::string> lines = rowsInAndOutOfSpacing(offSpacing);
  {
    std::ofstream file("rows.txt", std::ios::binary);
    file << scriptOf(lines);
  }
  DBEngine copied;
  const std::string expected = "\nPassing the following arguments to dbEngine: \nCommand: OPEN\n" +
                               runCopied(lines, copied, "");
  std::vector<std::string> logged = {"OPEN rows ;"};
  logged.insert(logged.end(), lines.begin(), lines.end());
  installSignalHandlers(false);  // the lease signal answered, as in the shell
  for (const bool mapped : {true, false}) {
    SCOPED_TRACE(mapped ? "mapped" : "read as it comes");
    // A writer keeps the file from being mapped.
    const int writer = mapped ? -1 : ::open("rows.txt", O_WRONLY);
    DBEngine replayed;
    std::string out;
    {
      CoutCapture capture;
      ASSERT_EQ(parse("OPEN rows ;", replayed), LineOutcome::kRan);
      out = capture.text();
    }
    if (writer >= 0) {
      ::close(writer);
    }
    EXPECT_EQ(out, expected);
    expectSameTables(replayed, copied);
    EXPECT_EQ(logLines(replayed.commandLog()), logged);
    // Mapped lines are logged where they lie; the others' rows as rows.
    const std::span<const CommandLog::Run> runs = replayed.commandLog().runs();
    EXPECT_EQ(std::any_of(runs.begin(), runs.end(),
                          [](const CommandLog::Run& run) { return run.holdsRows(); }),
              !mapped);
  }
}
