#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

#include "storage/RunState.h"

namespace {

using Views = std::vector<std::string_view>;

// A nested user (a replayed line) must never be lent the list its caller
// still holds, and the storage must come back for the next line.
TEST(ScratchListTest, LendsEachListToOneUserAtATime) {
  ScratchList<std::string_view> scratch;
  Views outer = scratch.take();
  outer.assign(100, "x");
  scratch.giveBack(std::move(outer));

  Views line = scratch.take();
  EXPECT_TRUE(line.empty());
  EXPECT_GE(line.capacity(), 100u);
  const std::string_view* storage = line.data();

  Views nested = scratch.take();
  EXPECT_EQ(nested.capacity(), 0u);
  nested.assign(3, "y");
  scratch.giveBack(std::move(nested));

  scratch.giveBack(std::move(line));
  Views next = scratch.take();
  EXPECT_TRUE(next.empty());
  EXPECT_EQ(next.data(), storage);  // the larger list is the one kept
}

TEST(ScratchListTest, ALentListIsTheKeptOneEmptied) {
  ScratchList<std::string_view> scratch;
  Views filled = scratch.take();
  filled.assign(50, "x");
  const std::string_view* storage = filled.data();
  scratch.giveBack(std::move(filled));

  Views& lent = scratch.lend();
  EXPECT_TRUE(lent.empty());
  EXPECT_EQ(lent.data(), storage);
  lent.assign(200, "y");  // grows in place, still the kept list
  Views next = scratch.take();
  EXPECT_TRUE(next.empty());
  EXPECT_GE(next.capacity(), 200u);
}

TEST(ReplayStackTest, ScopesNestAndUnwind) {
  FileIdentity first{1, 10, "/a.txt"};
  FileIdentity second{1, 20, "/b.txt"};
  FileIdentity relinked{2, 30, "/a.txt"};  // a new version of first
  ReplayStack replays;
  {
    const ReplayStack::Scope outer = replays.enter(ReplayedFile{first, "a.txt"});
    {
      const ReplayStack::Scope inner = replays.enter(ReplayedFile{second, "b.txt"});
      EXPECT_EQ(replays.depth(), 2u);
      EXPECT_TRUE(replays.contains(second));
      EXPECT_TRUE(replays.contains(relinked));
    }
    EXPECT_EQ(replays.depth(), 1u);
    EXPECT_FALSE(replays.contains(second));
    EXPECT_TRUE(replays.contains(first));
  }
  EXPECT_TRUE(replays.empty());
  EXPECT_FALSE(replays.contains(first));
}

}  // namespace
