#include "storage/WholeFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/unit/ScratchDirectory.h"
#include "tests/unit/TestSupport.h"

namespace {

using Step = IoStatus::Step;

TEST(WholeFileTest, ReadingSaysWhichStepFailedAndWhy) {
  const ScratchDirectory scratch;
  std::filesystem::create_directory(scratch.path / "dir.txt");
  ASSERT_EQ(::mkfifo(scratch.at("pipe.txt").c_str(), 0600), 0);
  const struct {
    std::string path;
    IoFailure expected;
  } cases[] = {
      {scratch.at("missing.txt"), {Step::kOpen, "No such file or directory"}},
      {scratch.at("dir.txt"), {Step::kOpen, "Is a directory"}},
      // Refused at once: opening it for reading must not wait for a writer.
      {scratch.at("pipe.txt"), {Step::kOpen, "not a regular file"}},
      {scratch.at("a") + std::string(1, '\0') + "b.txt",
       {Step::kOpen, "a file name cannot hold a NUL byte"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    expectFailure(readWholeFile(c.path).status, c.expected);
    expectFailure(openToRead(c.path).status, c.expected);
  }
}

// Read or mapped, the text is the file's, and the file is the one every
// spelling of its path leads to.
TEST(WholeFileTest, TextAndIdentityWhetherReadOrMapped) {
  const ScratchDirectory scratch;
  scratch.put("db.txt", "CREATE TABLE t ( a INTEGER ) ;\n");
  ASSERT_EQ(::symlink("db.txt", scratch.at("link.txt").c_str()), 0);
  const std::optional<FileIdentity> identity = identifyFile(scratch.at("db.txt"));
  ASSERT_TRUE(identity.has_value());

  const WholeFile read = readWholeFile(scratch.at("link.txt"));
  ASSERT_TRUE(read.status.ok()) << read.status.reason();
  EXPECT_EQ(read.text(), "CREATE TABLE t ( a INTEGER ) ;\n");
  EXPECT_EQ(read.identity, *identity);

  // Opened to be read: the mapping where there is one, the rest through the
  // descriptor.
  const OpenFile opened = openToRead(scratch.at("db.txt"));
  ASSERT_TRUE(opened.status.ok()) << opened.status.reason();
  EXPECT_EQ(opened.identity, *identity);
  std::string rest(64, '\0');
  const ssize_t got = ::read(opened.fd, rest.data(), rest.size());
  ASSERT_GE(got, 0);
  rest.resize(static_cast<size_t>(got));
  EXPECT_EQ(std::string(opened.mapping) + rest, read.text());

  scratch.put("empty.txt", "");
  EXPECT_EQ(readWholeFile(scratch.at("empty.txt")).text(), "");
  const OpenFile empty = openToRead(scratch.at("empty.txt"));
  EXPECT_TRUE(empty.status.ok());
  EXPECT_TRUE(empty.mapping.empty());
  EXPECT_FALSE(identifyFile(scratch.at("missing.txt")).has_value());
}

}  // namespace
