#include "storage/TextArena.h"

#include <cstring>
#include <memory>
#include <vector>

#include "storage/LargeBlocks.h"

namespace {

constexpr size_t kChunkBytes = size_t{8} << 20;

class TextArena {
 public:
  char* allocate(size_t bytes) {
    if (bytes > chunkFree) {
      // A text longer than a quarter chunk gets a chunk of its own, so the
      // current chunk's free room is not thrown away for it.
      if (bytes > kChunkBytes / 4) {
        return newChunk(bytes);
      }
      chunkNext = newChunk(kChunkBytes);
      chunkFree = kChunkBytes;
    }
    char* at = chunkNext;
    chunkNext += bytes;
    chunkFree -= bytes;
    return at;
  }

 private:
  char* newChunk(size_t bytes) {
    char* chunk = chunks.emplace_back(std::make_unique_for_overwrite<char[]>(bytes)).get();
    adviseHugePages(chunk, bytes);
    return chunk;
  }

  std::vector<std::unique_ptr<char[]>> chunks;
  size_t chunkFree = 0;
  char* chunkNext = nullptr;
};

// Never destroyed, so no view can outlive it, not even during exit.
TextArena& arena() {
  static TextArena* const instance = new TextArena;
  return *instance;
}

}  // namespace

std::string_view keepText(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  char* at = arena().allocate(text.size());
  std::memcpy(at, text.data(), text.size());
  return {at, text.size()};
}

std::vector<std::string_view> keepTexts(const std::vector<std::string>& texts) {
  std::vector<std::string_view> kept;
  kept.reserve(texts.size());
  for (const std::string& text : texts) {
    kept.push_back(keepText(text));
  }
  return kept;
}
