// What happens when an allocation fails on the way of a line: reading it,
// logging it, reading or writing a database file. Large allocations are made
// to fail on demand, through the operator new of tests/FailingNew.cpp.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "parser/Parser.h"
#include "storage/DBEngine.h"
#include "storage/LineReader.h"
#include "storage/WholeFile.h"
#include "tests/FailingNew.h"
#include "tests/unit/TestSupport.h"

namespace {
size_t failFrom = SIZE_MAX;
// When not negative, the allocations that succeed before one fails.
long allocationsBeforeFailure = -1;
}  // namespace

bool allocationFails(size_t size) {
  if (allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0) {
    return true;
  }
  return size >= failFrom;
}

namespace {

constexpr size_t kLarge = 512 * 1024;

// While it lives, every allocation of kLarge bytes or more fails.
class LargeAllocationsFail {
 public:
  LargeAllocationsFail() { failFrom = kLarge; }
  ~LargeAllocationsFail() { failFrom = SIZE_MAX; }
  LargeAllocationsFail(const LargeAllocationsFail&) = delete;
  LargeAllocationsFail& operator=(const LargeAllocationsFail&) = delete;
};

// While it lives, allocation number `succeeding` (counting from 0) fails,
// and only that one.
class NthAllocationFails {
 public:
  explicit NthAllocationFails(long succeeding) { allocationsBeforeFailure = succeeding; }
  ~NthAllocationFails() { allocationsBeforeFailure = -1; }
  NthAllocationFails(const NthAllocationFails&) = delete;
  NthAllocationFails& operator=(const NthAllocationFails&) = delete;
};

std::vector<std::string> entriesOf(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(path.c_str())) {
    while (struct dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") {
        names.push_back(name);
      }
    }
    ::closedir(dir);
  }
  return names;
}

size_t openDescriptors() {
  return entriesOf("/proc/self/fd").size();
}

class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = ::testing::TempDir() + "dbms-oom-XXXXXX";
    path = ::mkdtemp(pattern.data());
  }
  ~ScratchDirectory() {
    for (const std::string& name : entriesOf(path)) {
      ::unlink((path + "/" + name).c_str());
    }
    ::rmdir(path.c_str());
  }
  void write(const std::string& name, const std::string& text) const {
    int fd = ::open((path + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
  }

  std::string path;
};

TEST(OutOfMemoryTest, ALineThatCannotBeLoggedLeavesTheLogAsItWas) {
  CommandLog log;
  log.append("first");
  // Larger than the log's chunks, so it needs an allocation of its own.
  std::string huge(32 * kLarge, 'x');
  {
    LargeAllocationsFail failing;
    EXPECT_THROW(log.append(huge), std::bad_alloc);
  }
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(logEntries(log), std::vector<std::string_view>{"first"});
  EXPECT_EQ(log.newest(), "first");
  log.append("second");
  EXPECT_EQ(logEntries(log), (std::vector<std::string_view>{"first", "second"}));
}

// Every entry below starts a run of its own, so the last needs room for one
// more run; each allocation of it fails in turn, for a copied and a lasting
// line.
TEST(OutOfMemoryTest, AnEntryThatCannotGetItsRunLeavesTheLogAsItWas) {
  const std::string_view lasting = mappedText("one ;\n two ;\n");
  const std::string_view one = lasting.substr(0, 5);
  const std::string_view two = lasting.substr(7, 5);
  for (const bool copied : {true, false}) {
    SCOPED_TRACE(copied);
    bool added = false;
    for (long succeeding = 0; !added; ++succeeding) {
      SCOPED_TRACE(succeeding);
      CommandLog log;
      std::vector<std::string_view> entries;
      entries.reserve(9);  // so that only the log's allocations fail
      for (int i = 0; i < 8; ++i) {
        entries.push_back(i % 2 == 0 ? log.append(one).view() : log.append("c ;").view());
      }
      ASSERT_EQ(log.runs().size(), entries.size());
      try {
        NthAllocationFails failing(succeeding);
        entries.push_back(copied ? log.append("new ;").view() : log.append(two).view());
        added = true;
      } catch (const std::bad_alloc&) {
      }
      EXPECT_EQ(logEntries(log), entries);
      EXPECT_EQ(log.size(), entries.size());
      EXPECT_EQ(log.newest(), entries.back());
    }
  }
}

// Each allocation of a row logged as its row fails in turn.
TEST(OutOfMemoryTest, ARowThatCannotBeLoggedLeavesTheLogAsItWas) {
  const std::vector<std::string_view> values = {"1", "one"};
  bool added = false;
  for (long succeeding = 0; !added; ++succeeding) {
    SCOPED_TRACE(succeeding);
    CommandLog log;
    log.append("CREATE ;");
    try {
      NthAllocationFails failing(succeeding);
      log.beginRow(std::string_view("INSERT INTO t VALUES FROM ( 1 , \"one\" ) ;").size());
      for (std::string_view value : values) {
        EXPECT_EQ(log.keepRowValue(value).view(), value);
      }
      log.appendRow("t", "01");
      added = true;
    } catch (const std::bad_alloc&) {
    }
    std::vector<std::string> expected = {"CREATE ;"};
    if (added) {
      expected.emplace_back("INSERT INTO t VALUES FROM ( 1 , \"one\" ) ;");
    }
    EXPECT_EQ(logLines(log), expected);
    EXPECT_EQ(log.size(), expected.size());
  }
}

TEST(OutOfMemoryTest, ALineThatCannotBeLoggedIsNotRun) {
  DBEngine engine;
  engine.createTable("Food");
  engine.storeCommands("before");
  std::string line = "x <- project ( Dessert ) Food ;" + std::string(32 * kLarge, ' ');
  CoutCapture out;
  LineOutcome outcome;
  {
    LargeAllocationsFail failing;
    outcome = parse(std::move(line), engine);
  }
  EXPECT_EQ(outcome, LineOutcome::kNotLogged);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(engine.commandLog().size(), 1u);
  EXPECT_FALSE(engine.isRelation("x"));
}

// Each allocation of createTable fails in turn, for a name new to the
// catalog (long enough to need memory of its own) and for one it holds.
TEST(OutOfMemoryTest, ATableThatCannotBeAddedLeavesTheCatalogAsItWas) {
  for (const std::string name : {"a name longer than any short string", "Food"}) {
    SCOPED_TRACE(name);
    bool added = false;
    for (long succeeding = 0; !added; ++succeeding) {
      SCOPED_TRACE(succeeding);
      DBEngine engine;
      engine.createTable("Food", {Attribute("Breakfast", "VARCHAR", true)});
      const Relation* food = engine.findTable("Food");
      Relation table(name, {Attribute("only", "INTEGER", false)});
      try {
        NthAllocationFails failing(succeeding);
        engine.createTable(std::move(table));
        added = true;
      } catch (const std::bad_alloc&) {
      }
      const std::vector<std::string> expected =
          added ? std::vector<std::string>{"Food", name} : std::vector<std::string>{"Food"};
      EXPECT_EQ(engine.tableNames(), expected);
      EXPECT_EQ(engine.findTable("Food"), food) << "the first table of the name stays first";
      if (name != "Food") {
        EXPECT_EQ(engine.isRelation(name), added);
        engine.deleteRelation(name);
        EXPECT_FALSE(engine.isRelation(name));
      }
      engine.deleteRelation("Food");
      EXPECT_TRUE(engine.tableNames().empty());
      EXPECT_EQ(engine.findTable("Food"), nullptr);
      engine.createTable(name);
      EXPECT_TRUE(engine.isRelation(name)) << "the catalog still takes tables";
    }
  }
}

TEST(OutOfMemoryTest, SaveThatRunsOutOfMemoryLeavesNoTemporaryFileOrDescriptor) {
  ScratchDirectory scratch;
  scratch.write("db.txt", "old\n");
  DBEngine engine;
  engine.storeCommands("x <- Food * Food ;");
  engine.storeCommands("SAVE db ;");
  size_t descriptors = openDescriptors();
  {
    // The save's write buffer is the large allocation; it comes after the
    // temporary file was made.
    LargeAllocationsFail failing;
    EXPECT_THROW(static_cast<void>(engine.save(scratch.path + "/db")), std::bad_alloc);
  }
  EXPECT_EQ(openDescriptors(), descriptors);
  EXPECT_EQ(entriesOf(scratch.path), std::vector<std::string>{"db.txt"});
  const WholeFile file = readWholeFile(scratch.path + "/db.txt");
  ASSERT_TRUE(file.status.ok());
  EXPECT_EQ(file.text(), "old\n");
}

TEST(OutOfMemoryTest, ReadingAFileTooLargeForMemoryClosesIt) {
  ScratchDirectory scratch;
  scratch.write("big.txt", std::string(2 * kLarge, 'x'));
  size_t descriptors = openDescriptors();
  {
    LargeAllocationsFail failing;
    EXPECT_THROW(static_cast<void>(readWholeFile(scratch.path + "/big.txt")), std::bad_alloc);
  }
  EXPECT_EQ(openDescriptors(), descriptors);
}

TEST(OutOfMemoryTest, ALineTooLongForMemoryIsDroppedAndReadingGoesOn) {
  ScratchDirectory scratch;
  scratch.write("input", "short\n" + std::string(4 * kLarge, 'x') + "\nnext\nlast");
  int fd = ::open((scratch.path + "/input").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::ostringstream output;
  LineReader reader(fd, output);
  std::string_view line;
  std::vector<std::pair<LineReader::Result, std::string>> got;
  {
    LargeAllocationsFail failing;
    for (;;) {
      LineReader::Result result = reader.readLine(line);
      got.emplace_back(result, result == LineReader::Result::kLine ? std::string(line) : "");
      if (result == LineReader::Result::kEnd) {
        break;
      }
    }
  }
  ::close(fd);
  using R = LineReader::Result;
  EXPECT_EQ(got, (std::vector<std::pair<R, std::string>>{{R::kLine, "short"},
                                                         {R::kLost, ""},
                                                         {R::kLine, "next"},
                                                         {R::kLine, "last"},
                                                         {R::kEnd, ""}}));
}

}  // namespace
