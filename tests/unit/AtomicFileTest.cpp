/*
 * Replaces files through FileReplacer in a scratch directory and checks what comes back. The
 * replace helper opens a replacer on a path, writes the new text and returns the status of commit,
 * so a failure met at opening still surfaces there. One test matches that status against the step
 * and reason expected; the other reads the file at the end of a chain of links.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "storage/AtomicFile.h"
#include "tests/unit/ScratchDirectory.h"
#include "tests/unit/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Step = IoStatus::Step;

class AtomicFileTest : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return scratch.at(name); }
  IoStatus replace(const std::string& name, const std::string& text) const {
    FileReplacer file(at(name));
    file.write(text);
    return file.commit();
  }

  ScratchDirectory scratch;
};

TEST_F(AtomicFileTest, ReplacingSaysWhichStepFailedAndWhy) {
  // The link names itself, so following it never reaches a file.
  ASSERT_EQ(::symlink("loop.txt", at("loop.txt").c_str()), 0);
  const struct {
    std::string name;
    IoFailure expected;
  } cases[] = {
      {"loop.txt", {Step::kOpen, "Too many levels of symbolic links"}},
      {"nodir/db.txt", {Step::kOpen, "No such file or directory"}},
      {std::string(300, 'n') + ".txt", {Step::kOpen, "File name too long"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectFailure(replace(c.name, "new\n"), c.expected);
  }
  // A failed replacement must leave the link itself untouched.
  EXPECT_EQ(fs::read_symlink(scratch.path / "loop.txt"), "loop.txt");
}

// Each link's text is read from the directory the link is in, as the
// kernel reads it; the file at the end is replaced there, and every link
// stays.
TEST_F(AtomicFileTest, AChainOfRelativeLinksLeadsToTheFileReplaced) {
  fs::create_directories(scratch.path / "d" / "e");
  scratch.put("d/e/real.txt", "old\n");
  ASSERT_EQ(::symlink("d/hop.txt", at("db.txt").c_str()), 0);
  ASSERT_EQ(::symlink("e/real.txt", at("d/hop.txt").c_str()), 0);
  ASSERT_TRUE(replace("db.txt", "new\n").ok());
  EXPECT_EQ(scratch.read("d/e/real.txt"), "new\n");
  EXPECT_TRUE(fs::is_symlink(scratch.path / "db.txt"));
  EXPECT_TRUE(fs::is_symlink(scratch.path / "d" / "hop.txt"));
  // A count of one shows that no temporary file was left beside real.txt.
  EXPECT_EQ(
      std::distance(fs::directory_iterator(scratch.path / "d" / "e"), fs::directory_iterator()), 1);
}

}  // namespace
