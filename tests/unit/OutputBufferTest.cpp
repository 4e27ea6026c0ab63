#include "storage/OutputBuffer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A file the test writes through an OutputBuffer and reads back; removed at
// the end.
class OutputFile {
 public:
  OutputFile() {
    std::string pattern = ::testing::TempDir() + "dbms-output-XXXXXX";
    fd = ::mkstemp(pattern.data());
    path = pattern;
  }
  ~OutputFile() {
    ::close(fd);
    ::unlink(path.c_str());
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  int descriptor() const { return fd; }
  std::string written() const {
    std::string text;
    char block[4096];
    for (off_t at = 0;;) {
      const ssize_t got = ::pread(fd, block, sizeof block, at);
      if (got <= 0) {
        return text;
      }
      text.append(block, static_cast<size_t>(got));
      at += got;
    }
  }

 private:
  int fd = -1;
  std::string path;
};

constexpr size_t kBufferBytes = 64 * 1024;

// Texts that fill the buffer to its last byte, run one byte past it, and
// outgrow it whole: each goes in by the path its size takes, in order.
std::vector<std::string> textsAroundTheEdge() {
  return {std::string(kBufferBytes - 10, 'a'),
          std::string(10, 'b'),
          "c",
          std::string(kBufferBytes - 1, 'd'),
          std::string(2, 'e'),
          "",
          std::string(kBufferBytes + 5, 'f'),
          "g\n"};
}

TEST(OutputBufferTest, TextsComeOutWholeAndInOrderAcrossTheBuffersEdge) {
  OutputFile file;
  OutputBuffer buffer(file.descriptor());
  std::ostream out(&buffer);
  std::string expected;
  for (const std::string& text : textsAroundTheEdge()) {
    writeText(out, text);
    expected += text;
  }
  out.flush();
  EXPECT_TRUE(out.good());
  EXPECT_EQ(file.written(), expected);
}

// writeFront writes the front of its block alone, and what comes next
// follows it, however much room the buffer has left: room for the whole
// block or more, for the front alone, for less; to a stream of another kind
// too.
TEST(OutputBufferTest, TheFrontOfABlockComesOutAloneWhateverTheRoomLeft) {
  constexpr std::array<char, 16> kBlock = {'0', '1', '2', '3', '4', '5', '6', '7',
                                           '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  for (const size_t room :
       {size_t{100}, size_t{17}, size_t{16}, size_t{15}, size_t{5}, size_t{4}}) {
    SCOPED_TRACE(room);
    OutputFile file;
    OutputBuffer buffer(file.descriptor());
    std::ostream out(&buffer);
    const std::string filler(kBufferBytes - room, 'a');
    writeText(out, filler);
    writeFront(out, kBlock, 5);
    writeText(out, "x");
    writeFront(out, kBlock, 0);
    writeFront(out, kBlock, 16);
    out.flush();
    EXPECT_TRUE(out.good());
    EXPECT_EQ(file.written(), filler + "01234x0123456789abcdef");
  }
  std::ostringstream plain;
  writeFront(plain, kBlock, 3);
  EXPECT_EQ(plain.str(), "012");
}

// writeText puts text straight into the buffer made last; a stream over
// another buffer, older or of another kind, must still get its own text.
TEST(OutputBufferTest, EachStreamGetsItsOwnTextWhicheverBufferWasMadeLast) {
  OutputFile older;
  OutputFile newer;
  auto olderBuffer = std::make_unique<OutputBuffer>(older.descriptor());
  auto newerBuffer = std::make_unique<OutputBuffer>(newer.descriptor());
  std::ostream toOlder(olderBuffer.get());
  std::ostream toNewer(newerBuffer.get());
  writeText(toOlder, "old 1\n");
  writeText(toNewer, "new\n");
  newerBuffer.reset();
  writeText(toOlder, "old 2\n");
  toOlder.flush();
  EXPECT_EQ(older.written(), "old 1\nold 2\n");

  std::ostringstream plain;
  writeText(plain, "plain");
  EXPECT_EQ(plain.str(), "plain");
}

// Held output is written by no flush, whatever its size, and comes in its
// place on release; dropped, it never comes; a new hold releases the last.
TEST(OutputBufferTest, HeldOutputWaitsForReleaseOrGoes) {
  for (const bool released : {true, false}) {
    SCOPED_TRACE(released);
    OutputFile file;
    OutputBuffer buffer(file.descriptor());
    std::ostream out(&buffer);
    writeText(out, "before\n");
    buffer.hold();
    std::string held;
    for (const std::string& text : textsAroundTheEdge()) {
      writeText(out, text);
      held += text;
      out.flush();
    }
    EXPECT_EQ(file.written(), "before\n");
    if (released) {
      buffer.release();
    } else {
      buffer.drop();
    }
    writeText(out, "after\n");
    out.flush();
    EXPECT_TRUE(out.good());
    EXPECT_EQ(file.written(), "before\n" + (released ? held : "") + "after\n");
  }
}

TEST(OutputBufferTest, ANewHoldReleasesTheOneBefore) {
  OutputFile file;
  OutputBuffer buffer(file.descriptor());
  std::ostream out(&buffer);
  buffer.hold();
  writeText(out, "outer\n");
  buffer.hold();
  writeText(out, "inner\n");
  buffer.drop();
  out.flush();
  EXPECT_EQ(file.written(), "outer\n");
}

}  // namespace
