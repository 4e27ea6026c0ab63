#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/KeptText.h"

// A store of text in chunks that never move: the first small, each new one
// twice the last up to kMaxChunkBytes, a text of more than a quarter chunk in
// a chunk of its own (docs/design.md, "Kept text and handles").
class TextArena {
 public:
  static constexpr size_t kFirstChunkBytes = size_t{64} << 10;
  static constexpr size_t kMaxChunkBytes = size_t{8} << 20;

  // Room for bytes of text, valid as long as the arena.
  // REQUIRES bytes > 0.
  // FAILS with std::bad_alloc when memory runs out; what was handed out
  // before is not affected.
  char* allocate(size_t bytes) {
    assert(bytes > 0);
    if (bytes > chunkFree) [[unlikely]] {
      return allocateElsewhere(bytes);
    }
    char* at = chunkNext;
    chunkNext += bytes;
    chunkFree -= bytes;
    used += bytes;
    return at;
  }
  // A copy of text in the arena.
  KeptText keep(std::string_view text);
  // Room for up to bytes of text whose size is known only once it is
  // written: valid until the next call, handed out by take.
  // REQUIRES bytes > 0.
  // FAILS with std::bad_alloc when memory runs out; what was handed out
  // before is not affected.
  char* room(size_t bytes) {
    assert(bytes > 0);
    if (bytes > chunkFree) [[unlikely]] {
      return roomElsewhere(bytes);
    }
    return chunkNext;
  }
  // Hands out the first bytes of the room at `at`, the one room returned
  // last.
  void take([[maybe_unused]] const char* at, size_t bytes) {
    assert(at == chunkNext && bytes <= chunkFree);
    chunkNext += bytes;
    chunkFree -= bytes;
    used += bytes;
  }

  // The bytes handed out so far.
  size_t bytesUsed() const { return used; }
  // The bytes of every chunk taken from the heap, used or not.
  size_t bytesReserved() const { return reserved; }

 private:
  // allocate where the current chunk has no room: a new chunk.
  char* allocateElsewhere(size_t bytes);
  // room where the current chunk has too little: a new chunk, the rest of
  // the current one given up.
  char* roomElsewhere(size_t bytes);
  char* newChunk(size_t bytes);

  std::vector<std::unique_ptr<char[]>> chunks;
  size_t nextChunkBytes = kFirstChunkBytes;
  size_t chunkFree = 0;
  char* chunkNext = nullptr;
  size_t used = 0;
  size_t reserved = 0;
};

// The store of every text a column refers to that is not a logged line (the
// command log keeps its lines itself, storage/CommandLog.h). Never destroyed:
// text kept here is never moved or freed while the process runs.
TextArena& textArena();

// RETURNS a copy of text in the store, as kept text; an empty text needs no
// room.
// FAILS with std::bad_alloc when memory runs out; nothing kept before is
// affected.
KeptText keepText(std::string_view text);

// keepText of each text, in order.
std::vector<KeptText> keepTexts(const std::vector<std::string>& texts);
