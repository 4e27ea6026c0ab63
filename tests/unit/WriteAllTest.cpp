#include "storage/WriteAll.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

namespace {

// A pipe its reader made non-blocking: a write that finds it full waits
// for room instead of failing, and every byte arrives.
TEST(WriteAllTest, WaitsForAFullNonBlockingPipe) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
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
  reader.join();
  ::close(ends[0]);
  EXPECT_TRUE(written.ok()) << written.reason();
  EXPECT_EQ(received.size(), text.size());
}

TEST(WriteAllTest, AReaderThatHasGoneFailsTheWrite) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  const IoStatus written = writeAll(ends[1], "text");
  std::signal(SIGPIPE, previous);
  ::close(ends[1]);
  EXPECT_EQ(written.step(), IoStatus::Step::kWrite);
  EXPECT_EQ(written.systemError(), EPIPE);
}

}  // namespace
