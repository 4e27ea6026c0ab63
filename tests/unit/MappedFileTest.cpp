#include "storage/MappedFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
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

// The budget of the copies as the shell works it out from the system's
// numbers: from the break time alone, and from both.
off_t timeBudget() {
  std::ifstream file("/proc/sys/fs/lease-break-time");
  off_t seconds = 0;
  file >> seconds;
  return mappingBudget(seconds, std::numeric_limits<off_t>::max());
}

off_t availableMemory() {
  std::ifstream file("/proc/meminfo");
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream words(line);
    std::string label;
    off_t kibibytes = 0;
    if (words >> label >> kibibytes && label == "MemAvailable:") {
      return kibibytes * 1024;
    }
  }
  return 0;
}

off_t budgetNow() {
  return std::min(timeBudget(), availableMemory());
}

// A file with text at its end after `before` bytes of nothing: sparse, so
// that it costs no disk, however large.
class SparseFile : public InputFile {
 public:
  SparseFile(off_t before, std::string_view text) : InputFile("") {
    const int writer = ::open(path.c_str(), O_WRONLY);
    EXPECT_EQ(::pwrite(writer, text.data(), text.size(), before),
              static_cast<ssize_t>(text.size()));
    ::close(writer);
  }
};

TEST(MappingBudget, TheCopyFitsTheBreakTimeAndTheMemoryAtHand) {
  constexpr off_t kMiB = off_t{1} << 20;
  constexpr off_t kGiB = off_t{1} << 30;
  constexpr off_t kMost = std::numeric_limits<off_t>::max();
  struct Case {
    off_t breakSeconds;
    off_t availableBytes;
    off_t budget;
  };
  const Case cases[] = {
      {45, 24 * kGiB, 45 * 256 * kMiB},  // the default break time: 11.25 GiB
      {45, 6 * kGiB, 6 * kGiB},          // memory is short
      {16, kMost, 4 * kGiB},
      {2, 5 * 128 * kMiB, 2 * 256 * kMiB},  // just under the memory
      {3, 5 * 128 * kMiB, 5 * 128 * kMiB},  // just over it
      {kMost / 2, kGiB, kGiB},              // seconds times the rate would overflow
      {0, 24 * kGiB, 0},                    // no time to copy anything
      {-1, 24 * kGiB, 0},
      {45, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mappingBudget(c.breakSeconds, c.availableBytes), c.budget)
        << c.breakSeconds << " s, " << c.availableBytes << " bytes";
  }
}

// A file larger than a copy can be made of in good time is read as it
// comes, whatever the memory.
TEST_F(MappedFile, AFileTooLargeToCopyInTimeIsNotMapped) {
  SparseFile file(timeBudget(), "x <- Food * Food ;\n");
  EXPECT_TRUE(mapFile(file.fd).empty());
  EXPECT_EQ(::lseek(file.fd, 0, SEEK_CUR), 0) << "read as it comes, from where it was";
}

// Past 4 GiB a mapping holds the file's lines where they lie, as below it;
// and the files mapped share one budget, since a stop copies them all. In a
// child process of its own: a later test's stop or SIGIO would copy the
// gigabytes.
TEST_F(MappedFile, FilesPastFourGibibytesShareOneBudget) {
  constexpr off_t kPast = (off_t{4} << 30) + 4096;
  struct rlimit space {};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &space), 0);
  if (budgetNow() < 2 * kPast || space.rlim_cur != RLIM_INFINITY) {
    GTEST_SKIP() << "the budget of this machine holds no copy of 4 GiB and more";
  }
  const auto mapInTurn = [kPast] {
    const std::string line = "x <- Food * Food ;\n";
    std::string failed;
    const auto check = [&failed](bool holds, const char* what) {
      failed += holds ? "" : std::string(what) + "\n";
    };
    SparseFile large(kPast, line);
    const std::string_view mapped = mapFile(large.fd);
    check(mapped.size() == static_cast<size_t>(kPast) + line.size(), "mapped whole");
    check(::lseek(large.fd, 0, SEEK_CUR) == kPast + static_cast<off_t>(line.size()),
          "offset past the mapping");
    // Only the last page is read: the rest would be gigabytes of zeros.
    const std::string_view last =
        mapped.substr(std::min(mapped.size(), static_cast<size_t>(kPast)));
    check(last == line, "the line past 4 GiB");
    check(liesInMappedFile(last.substr(0, line.size() - 1)), "the line lies in the mapping");
    // What would fit the budget alone does not beside the first file.
    SparseFile beside(budgetNow() - kPast + (off_t{1} << 30), line);
    check(mapFile(beside.fd).empty(), "the second large file read as it comes");
    InputFile small(line);
    check(mapFile(small.fd) == line, "a small file mapped in what is left");
    std::fputs(failed.c_str(), stderr);
    std::_Exit(failed.empty() ? 0 : 1);
  };
  EXPECT_EXIT(mapInTurn(), ::testing::ExitedWithCode(0), "^$");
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
