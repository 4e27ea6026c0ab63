#include "storage/CommandLog.h"

#include <cstring>

namespace {
constexpr size_t kChunkBytes = size_t{1} << 20;
}

char* CommandLog::allocate(size_t bytes) {
  if (bytes > chunkFree) {
    // A line longer than a chunk gets a chunk of its own, so the current
    // chunk's free room is not thrown away for it.
    if (bytes > kChunkBytes / 4) {
      chunks.push_back(std::unique_ptr<char[]>(new char[bytes]));
      return chunks.back().get();
    }
    chunks.push_back(std::unique_ptr<char[]>(new char[kChunkBytes]));
    chunkNext = chunks.back().get();
    chunkFree = kChunkBytes;
  }
  char* at = chunkNext;
  chunkNext += bytes;
  chunkFree -= bytes;
  return at;
}

void CommandLog::append(std::string_view line) {
  // Room for the entry first, so that a line for which memory runs out
  // leaves no entry behind.
  if (entries.size() == entries.capacity()) {
    entries.reserve(entries.empty() ? 16 : 2 * entries.capacity());
  }
  if (line.empty()) {
    entries.emplace_back();
    return;
  }
  char* at = allocate(line.size());
  std::memcpy(at, line.data(), line.size());
  entries.emplace_back(at, line.size());
}
