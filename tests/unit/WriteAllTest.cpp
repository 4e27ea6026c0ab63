#include "storage/WriteAll.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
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

void noteAlarm(int) {}

// A signal whose handler lets the interrupted call fail (EINTR) comes while
// the write waits on a pipe already full: the write goes on, and every byte
// arrives once the reader reads.
TEST(WriteAllTest, AWriteCutByASignalGoesOn) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  const std::string filler(4096, 'f');
  size_t filled = 0;
  for (ssize_t put; (put = ::write(ends[1], filler.data(), filler.size())) > 0;) {
    filled += static_cast<size_t>(put);
  }
  ASSERT_EQ(::fcntl(ends[1], F_SETFL, 0), 0);
  struct sigaction alarm {};
  struct sigaction previous {};
  alarm.sa_handler = noteAlarm;
  ASSERT_EQ(::sigaction(SIGALRM, &alarm, &previous), 0);
  const std::string text(1 << 16, 'p');
  size_t received = 0;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(ends[0], chunk, sizeof chunk)) > 0) {
      received += static_cast<size_t>(got);
    }
  });
  ::ualarm(100000, 0);
  const IoStatus written = writeAll(ends[1], text);
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);
  ::sigaction(SIGALRM, &previous, nullptr);
  EXPECT_TRUE(written.ok()) << written.reason();
  EXPECT_EQ(received, filled + text.size());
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
