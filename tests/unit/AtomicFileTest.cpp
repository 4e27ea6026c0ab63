#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "storage/AtomicFile.h"

namespace {

namespace fs = std::filesystem;
using Step = IoStatus::Step;

class AtomicFileTest : public ::testing::Test {
 protected:
  AtomicFileTest() {
    std::string pattern = ::testing::TempDir() + "dbms-atomic-XXXXXX";
    dir = ::mkdtemp(pattern.data());
  }
  ~AtomicFileTest() override { fs::remove_all(dir); }

  std::string at(const std::string& name) const { return (dir / name).string(); }
  void put(const std::string& name, const std::string& text) const {
    std::ofstream(at(name), std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  IoStatus replace(const std::string& name, const std::string& text) const {
    FileReplacer file(at(name));
    file.write(text);
    return file.commit();
  }

  fs::path dir;
};

// How a failure reads: the step and the reason, as the messages give it.
struct Failure {
  Step step;
  std::string reason;
};

void expectFailure(const IoStatus& status, const Failure& expected) {
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.step(), expected.step);
  EXPECT_EQ(status.reason(), expected.reason);
}

TEST_F(AtomicFileTest, ReadingSaysWhichStepFailedAndWhy) {
  fs::create_directory(dir / "dir.txt");
  ASSERT_EQ(::mkfifo(at("pipe.txt").c_str(), 0600), 0);
  const struct {
    std::string path;
    Failure expected;
  } cases[] = {
      {at("missing.txt"), {Step::kOpen, "No such file or directory"}},
      {at("dir.txt"), {Step::kOpen, "Is a directory"}},
      // Refused at once: opening it for reading must not wait for a writer.
      {at("pipe.txt"), {Step::kOpen, "not a regular file"}},
      {at("a") + std::string(1, '\0') + "b.txt",
       {Step::kOpen, "a file name cannot hold a NUL byte"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text;
    FileIdentity identity;
    expectFailure(readWholeFile(c.path, text, identity), c.expected);
  }
}

TEST_F(AtomicFileTest, ReplacingSaysWhichStepFailedAndWhy) {
  ASSERT_EQ(::symlink("loop.txt", at("loop.txt").c_str()), 0);
  const struct {
    std::string name;
    Failure expected;
  } cases[] = {
      {"loop.txt", {Step::kOpen, "Too many levels of symbolic links"}},
      {"nodir/db.txt", {Step::kOpen, "No such file or directory"}},
      {std::string(300, 'n') + ".txt", {Step::kOpen, "File name too long"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectFailure(replace(c.name, "new\n"), c.expected);
  }
  EXPECT_EQ(fs::read_symlink(dir / "loop.txt"), "loop.txt");
}

// Each link's text is read from the directory the link is in, as the
// kernel reads it; the file at the end is replaced there, and every link
// stays.
TEST_F(AtomicFileTest, AChainOfRelativeLinksLeadsToTheFileReplaced) {
  fs::create_directories(dir / "d" / "e");
  put("d/e/real.txt", "old\n");
  ASSERT_EQ(::symlink("d/hop.txt", at("db.txt").c_str()), 0);
  ASSERT_EQ(::symlink("e/real.txt", at("d/hop.txt").c_str()), 0);
  ASSERT_TRUE(replace("db.txt", "new\n").ok());
  EXPECT_EQ(read("d/e/real.txt"), "new\n");
  EXPECT_TRUE(fs::is_symlink(dir / "db.txt"));
  EXPECT_TRUE(fs::is_symlink(dir / "d" / "hop.txt"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "d" / "e"), fs::directory_iterator()), 1);
}

}  // namespace
