/*
 * Checks that text handed to an arena keeps its address and bytes while more arrives, and that
 * reserved memory grows by the expected chunk sizes. Arena tests mostly use an arena of their own
 * and read its used and reserved byte counts between allocations. The kept-text tests compare data
 * pointers as well as contents, since equal bytes alone would not tell a view in place from a
 * copy.
 */
#include "storage/TextArena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "storage/CommandLog.h"
#include "tests/unit/TestSupport.h"

// Only the arena and the command log make kept text: a plain view handed
// where kept text is asked for does not compile.
static_assert(!std::is_constructible_v<KeptText, std::string_view>);
static_assert(!std::is_convertible_v<std::string_view, KeptText>);
static_assert(!std::is_constructible_v<KeptText, const char*>);

namespace {

// Copies the bytes without a terminator, so the caller must remember the length to read the text
// back.
char* keep(TextArena& arena, const std::string& text) {
  char* at = arena.allocate(text.size());
  std::memcpy(at, text.data(), text.size());
  return at;
}

TEST(TextArenaTest, TextStaysWhereItWasPutWhileTheArenaGrows) {
  TextArena arena;
  std::vector<std::pair<const char*, std::string>> kept;
  for (int i = 0; i < 200'000; ++i) {
    std::string text = "text " + std::to_string(i);
    kept.emplace_back(keep(arena, text), text);
  }
  // Read back only after the last allocation, so a text moved or overwritten by any later one
  // shows up here.
  for (const auto& [at, text] : kept) {
    ASSERT_EQ(std::string(at, text.size()), text);
  }
}

TEST(TextArenaTest, StartsSmallAndDoublesItsChunksUpToTheLargest) {
  TextArena arena;
  EXPECT_EQ(arena.bytesReserved(), 0u) << "nothing taken before the first text";
  arena.allocate(10);
  EXPECT_EQ(arena.bytesReserved(), TextArena::kFirstChunkBytes);
  EXPECT_EQ(arena.bytesUsed(), 10u);
  size_t chunk = TextArena::kFirstChunkBytes;
  size_t reserved = chunk;
  // chunk follows the size of the newest chunk and reserved the sum of them all: after one
  // doubling the sum is 3 times the first chunk, after two it is 7 times.
  while (chunk < TextArena::kMaxChunkBytes) {
    arena.allocate(TextArena::kFirstChunkBytes / 8);  // small enough to share a chunk
    if (arena.bytesReserved() != reserved) {
      chunk *= 2;
      reserved += chunk;
      ASSERT_EQ(arena.bytesReserved(), reserved) << "the next chunk is twice the last";
    }
  }
  // 24 eighths make three of the largest chunks' worth of text; room left in the current chunk may
  // lower the need, hence an upper bound.
  for (int i = 0; i < 24; ++i) {
    arena.allocate(TextArena::kMaxChunkBytes / 8);
  }
  EXPECT_LE(arena.bytesReserved(), reserved + 3 * TextArena::kMaxChunkBytes)
      << "no chunk beyond the largest size";
}

TEST(TextArenaTest, ALongTextGetsAChunkOfItsOwnAndTheCurrentOneGoesOn) {
  TextArena arena;
  const char* first = arena.allocate(100);
  const size_t longText = TextArena::kFirstChunkBytes;  // over a quarter chunk
  arena.allocate(longText);
  EXPECT_EQ(arena.bytesReserved(), TextArena::kFirstChunkBytes + longText);
  const char* next = arena.allocate(100);
  EXPECT_EQ(next, first + 100) << "the current chunk's room is still used";
  EXPECT_EQ(arena.bytesUsed(), 200 + longText);
}

TEST(TextArenaTest, KeepTextCopiesAndAnEmptyTextNeedsNoRoom) {
  std::string text = "changed later";
  std::string_view kept = keepText(text).view();
  text[0] = 'X';
  EXPECT_EQ(kept, "changed later");
  EXPECT_NE(kept.data(), text.data());
  // Read after the first keepText, because this arena is shared and already holds text.
  const size_t used = textArena().bytesUsed();
  EXPECT_TRUE(keepText("").empty());
  EXPECT_EQ(textArena().bytesUsed(), used);
}

TEST(KeptTextTest, APartOfTheNewestLogEntryIsKeptWhereItLies) {
  CommandLog log;
  log.append("INSERT INTO t VALUES FROM ( 1 ) ;");
  const std::string_view line = log.append("INSERT INTO t VALUES FROM ( \"x\" ) ;").view();
  const std::string_view value = line.substr(line.find('x'), 1);
  EXPECT_EQ(log.keptPart(value).view().data(), value.data()) << "no copy";
  EXPECT_EQ(log.keptPart(line).view().data(), line.data());
  EXPECT_EQ(log.keptPart(line.substr(line.size())).view(), "");

  const std::string_view older = logEntries(log)[0];
  KeptText copied;
  // With assertions on, the statement runs in a child process that dies, so copied stays empty
  // here; with NDEBUG it runs in this process and fills copied.
  EXPECT_DEBUG_DEATH(copied = log.keptPart(older.substr(0, 6)), "newest log entry");
  if (!copied.empty()) {  // a build without assertions keeps a copy instead
    EXPECT_EQ(copied.view(), "INSERT");
    EXPECT_NE(copied.view().data(), older.data());
  }
}

TEST(KeptTextTest, APartIsKeptOnlyWhereItLiesInside) {
  // The line lies inside a longer kept text, so that views just past its
  // ends are views of real text.
  const KeptText around = keepText("[( 1 , \"x\" )]");
  const KeptText line = *around.part(around.view().substr(1, around.view().size() - 2));
  const std::string_view text = line.view();
  for (const std::string_view inside : {text, text.substr(2, 1), text.substr(0, 0),
                                        text.substr(text.size()), text.substr(text.size() - 1)}) {
    const std::optional<KeptText> part = line.part(inside);
    ASSERT_TRUE(part.has_value()) << inside;
    EXPECT_EQ(part->view().data(), inside.data()) << "no copy";
    EXPECT_EQ(part->view().size(), inside.size());
  }
  // The same bytes at another address are refused: place decides, not content.
  const std::string elsewhere(text);
  EXPECT_FALSE(line.part(elsewhere).has_value());
  // One byte on at full length, the view ends on the closing bracket of the longer text; the next
  // one starts on its opening bracket.
  EXPECT_FALSE(line.part(std::string_view(text.data() + 1, text.size()))) << "runs past the end";
  EXPECT_FALSE(line.part(std::string_view(text.data() - 1, 2))) << "starts before it";
}

}  // namespace
