/*
 * Checks reading and replacing whole files, and writing to pipes, against the real file system and
 * kernel. Each file test works in a fresh temporary directory that its fixture makes and removes,
 * so no test sees what another left. Failures are compared by step and by the system's own
 * wording, which ties the expected texts to the platform's error messages. The pipe tests need no
 * directory and call writeAll directly.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "storage/AtomicFile.h"
#include "storage/WriteAll.h"

namespace {

namespace fs = std::filesystem;
using Step = IoStatus::Step;

class AtomicFileTest : public ::testing::Test {
 protected:
  AtomicFileTest() {
    // mkdtemp writes the finished name over the six X characters, so it needs a buffer it can
    // change.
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
    // Only the status of commit is looked at, so a failure to open the target, as in the cases
    // below, has to come out there.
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
  // The link names itself, so following it never reaches a file.
  ASSERT_EQ(::symlink("loop.txt", at("loop.txt").c_str()), 0);
  // The last name is 304 bytes long, past the 255 that Linux file systems commonly allow for one
  // name.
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
  // The failed replacement must not have put a plain file where the link was.
  EXPECT_EQ(fs::read_symlink(dir / "loop.txt"), "loop.txt");
}

// Each link's text is read from the directory the link is in, as the
// kernel reads it; the file at the end is replaced there, and every link
// stays.
TEST_F(AtomicFileTest, AChainOfRelativeLinksLeadsToTheFileReplaced) {
  fs::create_directories(dir / "d" / "e");
  put("d/e/real.txt", "old\n");
  ASSERT_EQ(::symlink("d/hop.txt", at("db.txt").c_str()), 0);
  // Read from d, where this link lies, the text leads to d/e/real.txt; read from the top directory
  // it would lead to e/real.txt, which does not exist.
  ASSERT_EQ(::symlink("e/real.txt", at("d/hop.txt").c_str()), 0);
  ASSERT_TRUE(replace("db.txt", "new\n").ok());
  EXPECT_EQ(read("d/e/real.txt"), "new\n");
  EXPECT_TRUE(fs::is_symlink(dir / "db.txt"));
  EXPECT_TRUE(fs::is_symlink(dir / "d" / "hop.txt"));
  // One entry means that no temporary file stays beside the replaced one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "d" / "e"), fs::directory_iterator()), 1);
}

// A pipe its reader made non-blocking: a write that finds it full waits
// for room instead of failing, and every byte arrives.
TEST(WriteAllTest, WaitsForAFullNonBlockingPipe) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // Only the write end is non-blocking; the reader's own calls still wait for bytes.
  ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  // 1 MiB is far more than a pipe holds by default (64 KiB on Linux), so the writer can run into a
  // full pipe.
  const std::string text(1 << 20, 'p');
  std::string received;
  std::thread reader([&] {
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(ends[0], chunk, sizeof chunk)) > 0) {
      received.append(chunk, static_cast<size_t>(got));
    }
  });
  const IoStatus written = writeAll(ends[1], text);
  ::close(ends[1]);
  // The reader ends when read returns 0, which takes a closed write end; joining before the close
  // above would wait forever. After the join, received can be read without a race.
  reader.join();
  ::close(ends[0]);
  EXPECT_TRUE(written.ok()) << written.reason();
  EXPECT_EQ(received.size(), text.size());
}

TEST(WriteAllTest, AReaderThatHasGoneFailsTheWrite) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  // By default SIGPIPE would kill the test process before write could return EPIPE. The earlier
  // handling is put back for the tests that follow.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  const IoStatus written = writeAll(ends[1], "text");
  std::signal(SIGPIPE, previous);
  ::close(ends[1]);
  EXPECT_EQ(written.step(), Step::kWrite);
  EXPECT_EQ(written.systemError(), EPIPE);
}

}  // namespace
