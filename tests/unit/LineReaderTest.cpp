#include "storage/LineReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Lines read through a pipe, as a piped script is: short ones over many
// reads (so that a read's end cuts lines), one longer than the reading
// buffer, and a last line without "\n".
std::vector<std::string> pipedScript() {
  std::vector<std::string> lines;
  for (size_t i = 0; i < 60000; ++i) {
    lines.push_back("INSERT INTO t VALUES FROM ( " + std::to_string(i) + std::string(i % 97, 'x') +
                    " ) ;");
  }
  lines.insert(lines.begin() + 30000, std::string(size_t{2} << 20, 'y'));
  lines.insert(lines.begin() + 30001, "");
  lines.emplace_back("last");
  return lines;
}

TEST(LineReader, PipedLinesKeepTheirBytesAcrossReads) {
  const std::vector<std::string> script = pipedScript();
  std::string text;
  for (const std::string& line : script) {
    text += line + "\n";
  }
  text.pop_back();
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    ::close(ends[0]);
    for (size_t at = 0; at < text.size();) {
      const ssize_t put = ::write(ends[1], text.data() + at, text.size() - at);
      if (put <= 0) {
        ::_exit(1);
      }
      at += static_cast<size_t>(put);
    }
    ::_exit(0);
  }
  ::close(ends[1]);
  std::ostringstream output;
  LineReader reader(ends[0], output);
  std::vector<std::string> read;
  std::string_view line;
  while (reader.readLine(line) == LineReader::Result::kLine) {
    read.emplace_back(line);
  }
  ::close(ends[0]);
  ::waitpid(writer, nullptr, 0);
  ASSERT_EQ(read.size(), script.size());
  for (size_t i = 0; i < script.size(); ++i) {
    EXPECT_TRUE(read[i] == script[i]) << i;
  }
}

// A read that fails ends reading with the failure, not as the end of input
// would: the lines before it are handed out, the line it cut short is not.
TEST(LineReader, AReadErrorIsReportedAndDropsTheLineItCutShort) {
  // Reading a directory fails with EISDIR once the bytes ahead are taken.
  const int directory = ::open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  std::ostringstream output;
  LineReader reader(directory, output, "one\ntwo\ncut sh");
  std::vector<std::pair<LineReader::Result, std::string>> got;
  std::string_view line;
  for (int i = 0; i < 4; ++i) {
    const LineReader::Result result = reader.readLine(line);
    got.emplace_back(result, result == LineReader::Result::kLine ? std::string(line) : "");
  }
  ::close(directory);
  using R = LineReader::Result;
  EXPECT_EQ(got, (std::vector<std::pair<R, std::string>>{
                     {R::kLine, "one"}, {R::kLine, "two"}, {R::kFailed, ""}, {R::kFailed, ""}}));
  EXPECT_EQ(reader.readError(), EISDIR);
}

}  // namespace
