#include "storage/TextArena.h"

#include <algorithm>
#include <cstring>

#include "storage/Pages.h"

char* TextArena::allocateElsewhere(size_t bytes) {
  // A text longer than a quarter chunk gets a chunk of its own, so the
  // current chunk's free room is not thrown away for it.
  if (bytes > nextChunkBytes / 4) {
    char* own = newChunk(bytes);
    used += bytes;
    return own;
  }
  chunkNext = newChunk(nextChunkBytes);
  chunkFree = nextChunkBytes;
  nextChunkBytes = std::min(2 * nextChunkBytes, kMaxChunkBytes);
  return allocate(bytes);
}

char* TextArena::roomElsewhere(size_t bytes) {
  const size_t chunkBytes = std::max(bytes, nextChunkBytes);
  chunkNext = newChunk(chunkBytes);
  chunkFree = chunkBytes;
  nextChunkBytes = std::min(2 * nextChunkBytes, kMaxChunkBytes);
  return chunkNext;
}

char* TextArena::newChunk(size_t bytes) {
  char* chunk = chunks.emplace_back(std::make_unique_for_overwrite<char[]>(bytes)).get();
  reserved += bytes;
  // Filled from start to end as texts are kept.
  populateForWriting(chunk, bytes);
  return chunk;
}

TextArena& textArena() {
  // Never destroyed, so no view can outlive it, not even during exit.
  static TextArena* const instance = new TextArena;
  return *instance;
}

KeptText TextArena::keep(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  char* at = allocate(text.size());
  std::memcpy(at, text.data(), text.size());
  return KeptText({at, text.size()});
}

KeptText keepText(std::string_view text) {
  return textArena().keep(text);
}

std::vector<KeptText> keepTexts(const std::vector<std::string>& texts) {
  std::vector<KeptText> kept;
  kept.reserve(texts.size());
  for (const std::string& text : texts) {
    kept.push_back(keepText(text));
  }
  return kept;
}
