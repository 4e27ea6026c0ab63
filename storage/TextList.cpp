#include "storage/TextList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

TextList::TextList(const TextList& other)
    : chunks(other.chunks.begin(), other.chunks.begin() + chunksFor(other.count)),
      count(other.count),
      outsized(other.outsized) {
  for (Chunk* chunk : chunks) {
    ++chunk->lists;
  }
}

TextList& TextList::operator=(const TextList& other) {
  if (this != &other) {
    TextList copy(other);
    *this = std::move(copy);
  }
  return *this;
}

TextList::TextList(TextList&& other) noexcept
    : chunks(std::move(other.chunks)),
      count(std::exchange(other.count, 0)),
      outsized(std::move(other.outsized)) {
  other.chunks.clear();
}

TextList& TextList::operator=(TextList&& other) noexcept {
  if (this != &other) {
    release();
    chunks = std::move(other.chunks);
    other.chunks.clear();
    count = std::exchange(other.count, 0);
    outsized = std::move(other.outsized);
  }
  return *this;
}

TextList::~TextList() {
  release();
}

void TextList::release() {
  for (Chunk* chunk : chunks) {
    if (--chunk->lists == 0) {
      std::free(chunk);
    }
  }
  chunks.clear();
}

void TextList::pushMakingRoom(std::string_view kept) {
  reserveForOneMore();
  const uint64_t handle = handleOf(kept, outsized.size());
  if ((handle >> kAddressBits) == kOutsize) {
    outsized.push_back(kept);
  }
  appendInPlace(handle);
}

void TextList::pushRepeated(const TextList& from, size_t i, size_t times) {
  if (times == 0) {
    return;
  }
  uint64_t handle = from.handleAt(i);
  reserve(count + times);
  if ((handle >> kAddressBits) == kOutsize) {
    const std::string_view view = from[i];  // once in the side list for all
    outsized.push_back(view);
    handle = handleOf(view, outsized.size() - 1);
  }
  for (size_t left = times; left != 0;) {
    Chunk* chunk = chunks[count >> kChunkBits];
    const size_t offset = count & (kChunkSize - 1);
    const size_t filled = std::min(left, chunk->capacity - offset);
    std::fill_n(chunk->handles() + offset, filled, handle);
    chunk->used = offset + filled;
    count += filled;
    left -= filled;
  }
}

void TextList::appendAll(const TextList& from) {
  if (&from == this) {
    const TextList shared(from);  // reads stay put while this list grows
    appendAll(shared);
    return;
  }
  const size_t added = from.count;
  if (added == 0) {
    return;
  }
  reserve(count + added);
  if (!from.outsized.empty()) {
    outsized.reserve(outsized.size() + from.outsized.size());  // so no push below fails
    for (size_t i = 0; i < added; ++i) {
      push(from[i]);
    }
    return;
  }
  for (size_t read = 0; read != added;) {
    Chunk* chunk = chunks[count >> kChunkBits];
    const size_t offset = count & (kChunkSize - 1);
    const size_t readOffset = read & (kChunkSize - 1);
    const size_t copied =
        std::min({added - read, chunk->capacity - offset, kChunkSize - readOffset});
    std::memcpy(chunk->handles() + offset, from.chunks[read >> kChunkBits]->handles() + readOffset,
                copied * sizeof(uint64_t));
    chunk->used = offset + copied;
    count += copied;
    read += copied;
  }
}

void TextList::reserve(size_t total) {
  if (total <= count) {
    return;
  }
  if (!canAppendInPlace()) {
    makeRoomForNext();
  }
  if (chunks.size() == 1 && chunks[0]->capacity < std::min(total, kChunkSize)) {
    replaceChunk(0, std::min(std::max(total, 2 * chunks[0]->capacity), kChunkSize), count);
  }
  while (chunks.size() * kChunkSize < total) {
    addChunk(kChunkSize);
  }
}

void TextList::makeRoomForNext() {
  const size_t index = count >> kChunkBits;
  const size_t offset = count & (kChunkSize - 1);
  if (index == chunks.size()) {
    addChunk(index == 0 ? kFirstChunkSize : kChunkSize);
    return;
  }
  const size_t capacity = chunks[index]->capacity;
  replaceChunk(index, offset < capacity ? capacity : std::min(2 * capacity, kChunkSize), offset);
}

void TextList::replaceChunk(size_t index, size_t capacity, size_t filled) {
  Chunk* old = chunks[index];
  const size_t bytes = sizeof(Chunk) + capacity * sizeof(uint64_t);
  Chunk* fresh = nullptr;
  if (old->lists == 1) {
    // Alone on the chunk: realloc may move its pages instead of copying.
    fresh = static_cast<Chunk*>(std::realloc(old, bytes));
    if (fresh == nullptr) {
      throw std::bad_alloc();
    }
  } else {
    fresh = static_cast<Chunk*>(std::malloc(bytes));
    if (fresh == nullptr) {
      throw std::bad_alloc();
    }
    std::memcpy(fresh->handles(), old->handles(), filled * sizeof(uint64_t));
    fresh->lists = 1;
    --old->lists;
  }
  fresh->capacity = capacity;
  fresh->used = filled;
  chunks[index] = fresh;
}

void TextList::addChunk(size_t capacity) {
  chunks.reserve(chunks.size() + 1);  // so the push below cannot fail
  auto* chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk) + capacity * sizeof(uint64_t)));
  if (chunk == nullptr) {
    throw std::bad_alloc();
  }
  *chunk = {1, 0, capacity};
  chunks.push_back(chunk);
}

void TextList::own() {
  for (size_t index = 0; index < chunksFor(count); ++index) {
    if (chunks[index]->lists > 1) {
      replaceChunk(index, chunks[index]->capacity,
                   std::min(count - (index << kChunkBits), chunks[index]->capacity));
    }
  }
}

void TextList::erase(size_t i) {
  own();
  for (size_t index = i >> kChunkBits; index < chunksFor(count); ++index) {
    uint64_t* handles = chunks[index]->handles();
    const size_t first = index == (i >> kChunkBits) ? (i & (kChunkSize - 1)) : 0;
    const size_t end = std::min(count - (index << kChunkBits), chunks[index]->capacity);
    std::memmove(handles + first, handles + first + 1, (end - first - 1) * sizeof(uint64_t));
    if (end == kChunkSize && count > (index + 1) << kChunkBits) {
      handles[kChunkSize - 1] = chunks[index + 1]->handles()[0];
    }
  }
  --count;
  if (count != 0) {
    chunks[(count - 1) >> kChunkBits]->used = ((count - 1) & (kChunkSize - 1)) + 1;
  }
}

void TextList::clear() {
  release();
  count = 0;
  outsized.clear();
}
