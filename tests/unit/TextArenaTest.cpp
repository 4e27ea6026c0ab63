/*
 * Checks how TextArena hands out room: that texts stay at their address as it grows, how its
 * chunks grow, and what a long text costs. The first three tests each use an arena of their own.
 * The last goes through keepText and textArena(), so it compares counts before and after instead
 * of expecting fixed ones.
 */
#include "storage/TextArena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The copy gets no terminating NUL, so a reader must bring the length along.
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
  // Read back only once all texts are in, so that a chunk moved or reused by later growth would
  // show.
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
  while (chunk < TextArena::kMaxChunkBytes) {
    arena.allocate(TextArena::kFirstChunkBytes / 8);  // small enough to share a chunk
    if (arena.bytesReserved() != reserved) {
      chunk *= 2;
      reserved += chunk;
      ASSERT_EQ(arena.bytesReserved(), reserved) << "the next chunk is twice the last";
    }
  }
  // 24 texts of an eighth of the largest chunk come to three such chunks, which bounds what may be
  // added.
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
  // Exactly 100 bytes on: the long text left this chunk alone, and no padding goes between the
  // two.
  EXPECT_EQ(next, first + 100) << "the current chunk's room is still used";
  EXPECT_EQ(arena.bytesUsed(), 200 + longText);
}

TEST(TextArenaTest, KeepTextCopiesAndAnEmptyTextNeedsNoRoom) {
  std::string text = "changed later";
  std::string_view kept = keepText(text).view();
  text[0] = 'X';
  EXPECT_EQ(kept, "changed later");
  EXPECT_NE(kept.data(), text.data());
  const size_t used = textArena().bytesUsed();
  EXPECT_TRUE(keepText("").empty());
  EXPECT_EQ(textArena().bytesUsed(), used);
}

}  // namespace
