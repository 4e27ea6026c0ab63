#include "storage/MappedFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Signals.h"
#include "storage/LineReader.h"

namespace {

// A file that holds text, open for reading alone; removed at the end.
class InputFile {
 public:
  explicit InputFile(const std::string& text) {
    std::string pattern = ::testing::TempDir() + "dbms-mapped-XXXXXX";
    const int made = ::mkstemp(pattern.data());
    path = pattern;
    EXPECT_EQ(::write(made, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(made);
    fd = ::open(path.c_str(), O_RDONLY);
  }
  ~InputFile() {
    ::close(fd);
    ::unlink(path.c_str());
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::string path;
  int fd = -1;
};

// The lease signal's handler is the program's: installed as the shell
// installs it.
class MappedFile : public ::testing::Test {
 protected:
  void SetUp() override { installSignalHandlers(false); }
};

TEST_F(MappedFile, MapsWhatIsLeftToReadAndMovesTheOffsetPastIt) {
  InputFile file("skipped\nfirst\nlast");
  ASSERT_EQ(::lseek(file.fd, 8, SEEK_SET), 8);
  const std::string_view mapped = mapFile(file.fd);
  EXPECT_EQ(mapped, "first\nlast");
  EXPECT_EQ(::lseek(file.fd, 0, SEEK_CUR), 18);
  // A line followed by its end of line lies in the mapping; the last one,
  // which nothing follows, does not count, nor does text elsewhere.
  EXPECT_TRUE(liesInMappedFile(mapped.substr(0, 5)));
  EXPECT_FALSE(liesInMappedFile(mapped.substr(6)));
  EXPECT_FALSE(liesInMappedFile(std::string_view(file.path)));
  // Mapped again while its lease holds: the same bytes.
  ASSERT_EQ(::lseek(file.fd, 8, SEEK_SET), 8);
  EXPECT_EQ(mapFile(file.fd).data(), mapped.data());
}

TEST_F(MappedFile, WhatCannotBeLeasedIsNotMapped) {
  InputFile empty("");
  EXPECT_TRUE(mapFile(empty.fd).empty());
  InputFile written("x <- Food * Food ;\n");
  const int writer = ::open(written.path.c_str(), O_WRONLY);
  EXPECT_TRUE(mapFile(written.fd).empty());
  EXPECT_EQ(::lseek(written.fd, 0, SEEK_CUR), 0) << "read as it comes, from where it was";
  ::close(writer);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  EXPECT_TRUE(mapFile(pipeFds[0]).empty());
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

// A lease that nobody would answer is not taken: the writer would wait the
// whole break time, and the signal would end the process.
TEST_F(MappedFile, NothingIsMappedWhileTheLeaseSignalHasNoHandler) {
  InputFile file("x <- Food * Food ;\n");
  for (auto unanswered : {SIG_DFL, SIG_IGN}) {
    struct sigaction installed {};
    struct sigaction without {};
    without.sa_handler = unanswered;
    ASSERT_EQ(::sigaction(leaseSignal(), &without, &installed), 0);
    EXPECT_TRUE(mapFile(file.fd).empty());
    EXPECT_EQ(::lseek(file.fd, 0, SEEK_CUR), 0) << "read as it comes, from where it was";
    ASSERT_EQ(::sigaction(leaseSignal(), &installed, nullptr), 0);
  }
  EXPECT_EQ(mapFile(file.fd), "x <- Food * Food ;\n");
}

// A file larger than a copy can be made of in good time is read as it
// comes: past 4 GiB, or less where the lease break time is short. Sparse,
// so that it costs no disk.
TEST_F(MappedFile, AFileTooLargeToCopyInTimeIsNotMapped) {
  InputFile file("");
  ASSERT_EQ(::truncate(file.path.c_str(), (off_t{4} << 30) + 4096), 0);
  EXPECT_TRUE(mapFile(file.fd).empty());
}

// A break of one file's lease takes that file over, and leaves the lease on
// the other: an opener that does not wait is still refused there.
TEST_F(MappedFile, ABreakTakesOverTheFileItNamesAlone) {
  InputFile first(std::string(5000, 'a') + "\n");
  InputFile second(std::string(5000, 'b') + "\n");
  const std::string_view one = mapFile(first.fd);
  const std::string_view other = mapFile(second.fd);
  ASSERT_EQ(one.size(), 5001U);
  ASSERT_EQ(other.size(), 5001U);
  const int truncated = ::open(first.path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(truncated, 0);
  ::close(truncated);
  EXPECT_EQ(one, std::string(5000, 'a') + "\n");
  errno = 0;
  EXPECT_LT(::open(second.path.c_str(), O_WRONLY | O_NONBLOCK), 0);
  EXPECT_EQ(errno, EWOULDBLOCK) << "the second file's lease still held";
  // That refused open broke the lease in turn: the file is taken over, and
  // the next open goes through.
  const int opened = ::open(second.path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(opened, 0);
  ::close(opened);
  EXPECT_EQ(other, std::string(5000, 'b') + "\n");
}

// Where the kernel cannot queue the lease signal it sends SIGIO, which names
// no file: every file is taken over, and its lease given up.
TEST_F(MappedFile, SigioTakesEveryFileOver) {
  InputFile file(std::string(5000, 'c') + "\n");
  const std::string_view mapped = mapFile(file.fd);
  ASSERT_EQ(mapped.size(), 5001U);
  ASSERT_EQ(::raise(SIGIO), 0);
  const int opened = ::open(file.path.c_str(), O_WRONLY | O_NONBLOCK | O_TRUNC);
  EXPECT_GE(opened, 0) << "the lease was given up";
  ::close(opened);
  EXPECT_EQ(mapped, std::string(5000, 'c') + "\n");
}

// The shell itself truncating and rewriting its own input breaks its own
// lease: the handler runs while the open waits, and the open then goes on.
TEST_F(MappedFile, MappedBytesOutliveTheFilesTruncationAndRewriting) {
  InputFile file(std::string(10000, 'a') + "\nlast\n");
  const std::string_view mapped = mapFile(file.fd);
  ASSERT_EQ(mapped.size(), 10006U);
  const int writer = ::open(file.path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(writer, 0);
  EXPECT_EQ(::write(writer, "b\n", 2), 2);
  ::close(writer);
  EXPECT_EQ(mapped, std::string(10000, 'a') + "\nlast\n");
  EXPECT_TRUE(liesInMappedFile(mapped.substr(0, 10000)));
}

TEST_F(MappedFile, ReadingGoesOnWhereTheMappingEnds) {
  InputFile file("one\ntw");
  const std::string_view mapped = mapFile(file.fd);
  ASSERT_EQ(mapped, "one\ntw");
  const int appender = ::open(file.path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(appender, 0);
  EXPECT_EQ(::write(appender, "o\nthree", 7), 7);
  ::close(appender);
  std::ostringstream output;
  LineReader reader(file.fd, output, mapped);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.readLine(line) == LineReader::Result::kLine) {
    lines.emplace_back(line);
    EXPECT_EQ(liesInMappedFile(line), lines.size() == 1) << line;
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
}

}  // namespace
