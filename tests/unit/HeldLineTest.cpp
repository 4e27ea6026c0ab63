// A statement that reaches a place where it ends the run has changed nothing
// yet: at a terminal, withdrawn there, it leaves the tables, the log and the
// output exactly as they were; run, it ends the run as piped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TestSupport.h"
#include "app/Shell.h"
#include "parser/Parser.h"
#include "storage/DBEngine.h"
#include "storage/OutputBuffer.h"
#include "storage/TerminalSide.h"

namespace {

// The questions asked, and the answer each gets.
std::vector<std::string> notices;
Answer answer = Answer::kNo;

void noHint(std::string_view) {}

Answer record(std::string_view notice) {
  notices.emplace_back(notice);
  return answer;
}

constexpr TerminalSide kSide{noHint, record};

// The shell's output buffer, installed as standard output's while it lives,
// writing to a file read back by written().
class ShellOutput {
 public:
  // A file of this process's own: ctest runs the tests of this file in
  // processes side by side.
  ShellOutput() : path(::testing::TempDir() + "dbms-held-output-" + std::to_string(::getpid())) {
    std::ofstream{path};
    fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    buffer = std::make_unique<OutputBuffer>(fd);
    previous = std::cout.rdbuf(buffer.get());
  }
  ~ShellOutput() {
    std::cout.rdbuf(previous);
    buffer.reset();
    ::close(fd);
    ::unlink(path.c_str());
  }
  ShellOutput(const ShellOutput&) = delete;
  ShellOutput& operator=(const ShellOutput&) = delete;

  std::string written() {
    std::cout.flush();
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path;
  int fd = -1;
  std::unique_ptr<OutputBuffer> buffer;
  std::streambuf* previous = nullptr;
};

// Every table with its rows, and every log entry.
std::string stateOf(const DBEngine& engine) {
  std::string text;
  for (const Relation& table : engine.getRelations()) {
    text += table.getTableName() + ":";
    for (int32_t row = 0; row < table.rowCount(); ++row) {
      for (const std::string& value : table.getTuple(row)) {
        text += " " + value;
      }
      text += ";";
    }
    text += "\n";
  }
  for (const std::string& line : logLines(engine.commandLog())) {
    text += "log " + line + "\n";
  }
  return text;
}

class HeldLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    notices.clear();
    answer = Answer::kNo;
    buildSampleDatabase(engine);
    engine.createTable("n", {Attribute("a", "INTEGER", false)});
    {
      CoutCapture quiet;
      parse("x <- Food * MoarFood ;", engine);
    }
    installTerminalSide(&kSide);
  }
  void TearDown() override { installTerminalSide(nullptr); }

  DBEngine engine;
};

// Each place a statement ends the run, reached by the statements that reach
// it; EXIT asks when a typed statement is unsaved.
const std::vector<std::string> kEndingLines = {
    "show Food ;",
    ";",
    "x <- project Lunch Food ;",
    "x <- project ( Lunch Food ;",
    "SHOW project Lunch ) Food ;",
    "x <- Food + project Lunch Food ;",
    "INSERT INTO x VALUES FROM RELATION project Lunch Food ;",
    "INSERT INTO Food VALUES FROM ( 1 , \"b\" , \"c\" ) ;",
    "INSERT INTO n VALUES FROM ( \"1\" ) ;",
    "INSERT INTO Food VALUES FROM ( \"a\" , \"b\" , \"c\" , \"d\" ) ;",
    "INSERT INTO n VALUES FROM ( ) ;",
    "EXIT ;",
};

TEST_F(HeldLineTest, AWithdrawnLineLeavesEverythingAsItWas) {
  engine.runState().unsavedStatements = 1;
  for (const std::string& line : kEndingLines) {
    SCOPED_TRACE(line);
    notices.clear();
    const std::string before = stateOf(engine);
    const size_t changes = engine.changeCount();
    ShellOutput output;
    const LineOutcome outcome = parse(line, engine);
    if (line.starts_with("EXIT")) {
      EXPECT_EQ(outcome, LineOutcome::kWithdrawnAsIs);
    } else if (line.starts_with("x <- Food + project")) {
      EXPECT_EQ(outcome, LineOutcome::kRan);  // a projection as an operand is no mistake
      continue;
    } else {
      EXPECT_EQ(outcome, LineOutcome::kWithdrawn);
    }
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(output.written(), "");
    EXPECT_EQ(engine.changeCount(), changes);
    EXPECT_EQ(stateOf(engine), before);
  }
}

TEST_F(HeldLineTest, YRunsItAsPiped) {
  EXPECT_EXIT(
      {
        answer = Answer::kYes;
        ShellOutput output;
        parse("INSERT INTO n VALUES FROM ( \"1\" ) ;", engine);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(HeldLineTest, NoAnswerRunsItAsPiped) {
  EXPECT_EXIT(
      {
        answer = Answer::kNone;
        parse("show Food ;", engine);
      },
      ::testing::ExitedWithCode(1), "");
}

// Inside a replay the lines before the one that asks have run and stay; the
// one that asks leaves no trace, and the replay stops there.
TEST_F(HeldLineTest, AReplayStopsAtTheLineWithdrawn) {
  const std::string path = ::testing::TempDir() + "held-replay";
  std::ofstream(path + ".txt") << "CREATE TABLE t ( a INTEGER ) ;\n"
                               << "INSERT INTO t VALUES FROM ( \"x\" ) ;\n"
                               << "CREATE TABLE u ( a INTEGER ) ;\n";
  ShellOutput output;
  EXPECT_EQ(parse("OPEN " + path + " ;", engine), LineOutcome::kRan);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("line 2 of " + path + ".txt: "), std::string::npos) << notices[0];
  EXPECT_NE(notices[0].find("the line replayed before it ran and stays."), std::string::npos)
      << notices[0];
  EXPECT_TRUE(engine.isRelation("t"));
  EXPECT_FALSE(engine.isRelation("u"));
  const std::vector<std::string> log = logLines(engine.commandLog());
  EXPECT_EQ(log.back(), "CREATE TABLE t ( a INTEGER ) ;");
  const std::string shown = output.written();
  EXPECT_NE(shown.find("Command: CREATE"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Command: INSERT"), std::string::npos) << shown;
  EXPECT_NE(shown.find("the replay stopped after 1 of 3 lines."), std::string::npos) << shown;
  std::remove((path + ".txt").c_str());
}

}  // namespace
