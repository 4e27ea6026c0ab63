#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/KeptText.h"

// A store of text in chunks that never move. The first chunk is small and
// each new one is twice the last, up to kMaxChunkBytes: a run that keeps
// little text takes little memory, and a large load few chunks.
class TextArena {
 public:
  static constexpr size_t kFirstChunkBytes = size_t{64} << 10;
  static constexpr size_t kMaxChunkBytes = size_t{8} << 20;

  // Room for bytes of text (bytes > 0), valid as long as the arena. Throws
  // std::bad_alloc when the memory runs out; what was handed out before is
  // not affected.
  char* allocate(size_t bytes) {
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

  // The bytes handed out so far.
  size_t bytesUsed() const { return used; }
  // The bytes of every chunk taken from the heap, used or not.
  size_t bytesReserved() const { return reserved; }

 private:
  // allocate where the current chunk has no room: a new chunk.
  char* allocateElsewhere(size_t bytes);
  char* newChunk(size_t bytes);

  std::vector<std::unique_ptr<char[]>> chunks;
  size_t nextChunkBytes = kFirstChunkBytes;
  size_t chunkFree = 0;
  char* chunkNext = nullptr;
  size_t used = 0;
  size_t reserved = 0;
};

// The store of every text that a column refers to and that is not a logged
// line (the command log keeps its lines itself, storage/CommandLog.h).
//
// Lifetime rule: text kept here is never moved and never freed while the
// process runs. A column therefore holds its values as views, and a view may
// outlive the column, the table, the engine and any copy of them: it cannot
// dangle. A column is given only KeptText (a part of a logged line, or a
// copy made here) or another column's values.
TextArena& textArena();

// Copies text into the store and returns the kept view of it. An empty text
// needs no room. Throws std::bad_alloc when the memory runs out; nothing
// kept before is affected.
KeptText keepText(std::string_view text);

// keepText of each text, in order.
std::vector<KeptText> keepTexts(const std::vector<std::string>& texts);
