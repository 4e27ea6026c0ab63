/*
 * Stores a list of texts as 64-bit handles in reference-counted chunks, so that copying a list
 * shares its chunks. Appends go through room, the claimed free end of one chunk; while it is
 * claimed, the chunk's used reads as full, and settleRoom writes the true figure back before a
 * list is copied or its chunks are replaced or released. A handle marked kOutsize stands for an
 * entry in its own list's outsized and means nothing in another list. Bulk appends call reserve
 * first, then write into chunks known to exist.
 */
#pragma once

// The members of BasicTextList (storage/TextList.h) that are not inline, for
// the files that build one: TextList.cpp builds the shell's TextList, and the
// tests build lists of small chunks.

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "storage/Pages.h"
#include "storage/TextList.h"

template <size_t ChunkBits>
BasicTextList<ChunkBits>::BasicTextList(const BasicTextList& other)
    // Settled first, so that the chunks shared read as far as each list fills them.
    : chunks((other.settleRoom(), other.chunks.begin()),
             other.chunks.begin() + chunksFor(other.count)),
      count(other.count),
      outsized(other.outsized) {
  // Counted only after every member is built, so that a copy of outsized that throws leaves the
  // chunks' counts as they were.
  for (Chunk* chunk : chunks) {
    ++chunk->lists;
  }
}

template <size_t ChunkBits>
BasicTextList<ChunkBits>& BasicTextList<ChunkBits>::operator=(const BasicTextList& other) {
  if (this != &other) {
    BasicTextList copy(other);
    *this = std::move(copy);
  }
  return *this;
}

template <size_t ChunkBits>
BasicTextList<ChunkBits>::BasicTextList(BasicTextList&& other) noexcept
    : chunks(std::move(other.chunks)),
      count(std::exchange(other.count, 0)),
      outsized(std::move(other.outsized)),
      room(std::exchange(other.room, {})) {
  other.chunks.clear();
}

template <size_t ChunkBits>
BasicTextList<ChunkBits>& BasicTextList<ChunkBits>::operator=(BasicTextList&& other) noexcept {
  if (this != &other) {
    release();
    chunks = std::move(other.chunks);
    other.chunks.clear();
    count = std::exchange(other.count, 0);
    outsized = std::move(other.outsized);
    room = std::exchange(other.room, {});
  }
  return *this;
}

template <size_t ChunkBits>
BasicTextList<ChunkBits>::~BasicTextList() {
  release();
}

// Drops this list's reference to each chunk and frees those no other list holds. count keeps its
// old value, so a caller that goes on using the list must set it.
template <size_t ChunkBits>
void BasicTextList<ChunkBits>::release() {
  settleRoom();
  for (Chunk* chunk : chunks) {
    if (--chunk->lists == 0) {
      std::free(chunk);
    }
  }
  chunks.clear();
}

template <size_t ChunkBits>
void BasicTextList<ChunkBits>::pushMakingRoom(std::string_view kept) {
  claimRoomForNext();
  const uint64_t handle = handleOf(kept, outsized.size());
  if ((handle >> kAddressBits) == kOutsize) {
    outsized.push_back(kept);
  }
  appendInRoom(handle);
}

template <size_t ChunkBits>
void BasicTextList<ChunkBits>::claimRoomForNext() {
  settleRoom();
  if (!canAppendInPlace()) {
    makeRoomForNext();
  }
  Chunk* chunk = chunks[count >> kChunkBits];
  room = {chunk, chunk->handles() + (count & (kChunkSize - 1)), chunk->handles() + chunk->capacity};
  chunk->used = chunk->capacity;
}

// Works out used from how far next has come: 5 handles past the start make it 5. With no room
// claimed it changes nothing.
template <size_t ChunkBits>
void BasicTextList<ChunkBits>::settleRoom() const {
  if (room.chunk != nullptr) {
    room.chunk->used = static_cast<size_t>(room.next - room.chunk->handles());
    room = {};
  }
}

template <size_t ChunkBits>
void BasicTextList<ChunkBits>::pushRepeated(const BasicTextList& from, size_t i, size_t times) {
  assert(i < from.count);
  if (times == 0) {
    return;
  }
  settleRoom();
  uint64_t handle = from.handleAt(i);
  reserve(count + times);
  // An outsized handle carries an index into from's side list, so the view needs an entry in this
  // one. The view is copied out first, since from may be this very list and the push may
  // reallocate outsized.
  if ((handle >> kAddressBits) == kOutsize) {
    const std::string_view view = from[i];  // once in the side list for all
    outsized.push_back(view);
    handle = handleOf(view, outsized.size() - 1);
  }
  // With chunks of 16, count 14 and times 20, the rounds fill 2, 16 and 2 handles.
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

template <size_t ChunkBits>
void BasicTextList<ChunkBits>::appendRange(const BasicTextList& from, size_t begin, size_t end) {
  assert(begin <= end && end <= from.count);
  if (&from == this) {
    const BasicTextList shared(from);  // reads stay put while this list grows
    appendRange(shared, begin, end);
    return;
  }
  const size_t added = end - begin;
  if (added == 0) {
    return;
  }
  settleRoom();
  // Side-list indexes differ between lists, so each text is pushed anew instead of having its
  // handle copied.
  if (!from.outsized.empty()) {
    reserve(count + added);
    outsized.reserve(outsized.size() + from.outsized.size());  // so no push below fails
    for (size_t i = begin; i < end; ++i) {
      push(from[i]);
    }
    return;
  }
  // Elements before from's next chunk boundary: with chunks of 16, begin 5 gives 11, and begin 16
  // gives 0 because the outer mask turns 16 into 0.
  const size_t head = (kChunkSize - (begin & (kChunkSize - 1))) & (kChunkSize - 1);
  // Both lists must stand at the same offset within a chunk, as count 21 and begin 5 do with
  // chunks of 16. Where count is below begin, the difference wraps but its low bits stay right.
  const bool alignsWithThis = ((count - begin) & (kChunkSize - 1)) == 0;
  // A chunk this list reserved past its end would stand where a shared one goes.
  const bool nothingReservedPast = chunks.size() <= chunksFor(count + head);
  if (alignsWithThis && nothingReservedPast && added >= head + kChunkSize) {
    appendSharingChunks(from, begin, end);
    return;
  }
  reserve(count + added);
  copyHandles(from, begin, end);
}

// Copies a head up to the chunk boundary, shares whole chunks and copies the tail into a new
// chunk. With chunks of 16, begin 5 and end 60 give head 11, 2 shared chunks and tail 12. Relies
// on the alignment appendRange checked.
template <size_t ChunkBits>
void BasicTextList<ChunkBits>::appendSharingChunks(const BasicTextList& from, size_t begin,
                                                   size_t end) {
  const size_t head = (kChunkSize - (begin & (kChunkSize - 1))) & (kChunkSize - 1);
  const size_t shared = (end - begin - head) >> kChunkBits;
  const size_t tail = end - begin - head - (shared << kChunkBits);
  // Every allocation comes first, so that running out of memory leaves the
  // list as it was.
  chunks.reserve(chunksFor(count + (end - begin)));
  // Held by the unique_ptr until the list takes it, so that a reserve that throws does not leak
  // it.
  std::unique_ptr<Chunk, Free> tailChunk(tail == 0 ? nullptr : newChunk(kChunkSize));
  reserve(count + head);
  copyHandles(from, begin, begin + head);
  for (size_t k = 0; k < shared; ++k) {
    Chunk* chunk = from.chunks[((begin + head) >> kChunkBits) + k];
    ++chunk->lists;
    chunks.push_back(chunk);
    count += kChunkSize;
  }
  if (tailChunk != nullptr) {
    chunks.push_back(tailChunk.release());
    copyHandles(from, end - tail, end);
  }
}

// Copies bare handles, so from must have no outsized texts and the chunks must be reserved
// already. Each round stops at the end of the range, of the chunk written or of the chunk read.
// With chunks of 16, copying 5 to 20 into an empty list takes 11 handles, then 4.
template <size_t ChunkBits>
void BasicTextList<ChunkBits>::copyHandles(const BasicTextList& from, size_t begin, size_t end) {
  for (size_t read = begin; read != end;) {
    Chunk* chunk = chunks[count >> kChunkBits];
    const size_t offset = count & (kChunkSize - 1);
    const size_t readOffset = read & (kChunkSize - 1);
    const size_t copied = std::min({end - read, chunk->capacity - offset, kChunkSize - readOffset});
    std::memcpy(chunk->handles() + offset, from.chunks[read >> kChunkBits]->handles() + readOffset,
                copied * sizeof(uint64_t));
    chunk->used = offset + copied;
    count += copied;
    read += copied;
  }
}

template <size_t ChunkBits>
void BasicTextList<ChunkBits>::reserve(size_t total) {
  if (total <= count) {
    return;
  }
  settleRoom();
  if (!canAppendInPlace()) {
    makeRoomForNext();
  }
  // Only a lone chunk can be smaller than kChunkSize. It at least doubles: with chunks of 16,
  // capacity 4 becomes 8 for total 5, and 16 for total 40.
  if (chunks.size() == 1 && chunks[0]->capacity < std::min(total, kChunkSize)) {
    replaceChunk(0, std::min(std::max(total, 2 * chunks[0]->capacity), kChunkSize), count);
  }
  while (chunks.size() * kChunkSize < total) {
    addChunk(kChunkSize);
  }
}

template <size_t ChunkBits>
void BasicTextList<ChunkBits>::makeRoomForNext() {
  const size_t index = count >> kChunkBits;
  const size_t offset = count & (kChunkSize - 1);
  if (index == chunks.size()) {
    addChunk(index == 0 ? kFirstChunkSize : kChunkSize);
    return;
  }
  const size_t capacity = chunks[index]->capacity;
  // A free slot that cannot be appended in place needs a chunk of the same size with used set back
  // to offset; a chunk full to its capacity doubles, up to kChunkSize.
  replaceChunk(index, offset < capacity ? capacity : std::min(2 * capacity, kChunkSize), offset);
}

// Puts in place a chunk held by this list alone, with the first filled handles kept. Room must be
// settled before, as its pointers would lead into the old chunk. If allocation fails, the old
// chunk and its count are untouched.
template <size_t ChunkBits>
void BasicTextList<ChunkBits>::replaceChunk(size_t index, size_t capacity, size_t filled) {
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

template <size_t ChunkBits>
typename BasicTextList<ChunkBits>::Chunk* BasicTextList<ChunkBits>::newChunk(size_t capacity) {
  auto* chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk) + capacity * sizeof(uint64_t)));
  if (chunk == nullptr) {
    throw std::bad_alloc();
  }
  *chunk = {1, 0, capacity};
  if (capacity == kChunkSize) {
    // A whole chunk is filled from start to end as the list grows.
    populateForWriting(chunk->handles(), capacity * sizeof(uint64_t));
  }
  return chunk;
}

template <size_t ChunkBits>
void BasicTextList<ChunkBits>::addChunk(size_t capacity) {
  chunks.reserve(chunks.size() + 1);  // so the push below cannot fail
  chunks.push_back(newChunk(capacity));
}

// If memory runs out midway, the chunks already replaced hold the same handles, so the list still
// reads the same.
template <size_t ChunkBits>
void BasicTextList<ChunkBits>::own() {
  for (size_t index = 0; index < chunksFor(count); ++index) {
    if (chunks[index]->lists > 1) {
      replaceChunk(index, chunks[index]->capacity,
                   std::min(count - (index << kChunkBits), chunks[index]->capacity));
    }
  }
}

// Shifts every later handle down by one, after own has made the chunks private so that lists
// sharing them keep the element. Its entry in outsized stays, so the indexes in other handles
// still hold.
template <size_t ChunkBits>
void BasicTextList<ChunkBits>::erase(size_t i) {
  assert(i < count);
  settleRoom();
  own();
  for (size_t index = i >> kChunkBits; index < chunksFor(count); ++index) {
    uint64_t* handles = chunks[index]->handles();
    const size_t first = index == (i >> kChunkBits) ? (i & (kChunkSize - 1)) : 0;
    const size_t end = std::min(count - (index << kChunkBits), chunks[index]->capacity);
    std::memmove(handles + first, handles + first + 1, (end - first - 1) * sizeof(uint64_t));
    // Taken before the next round shifts that chunk. With chunks of 16, count 20 and i 3, 12
    // handles move, slot 15 receives element 16, then 3 handles move in the next chunk.
    if (end == kChunkSize && count > (index + 1) << kChunkBits) {
      handles[kChunkSize - 1] = chunks[index + 1]->handles()[0];
    }
  }
  --count;
  if (count != 0) {
    chunks[(count - 1) >> kChunkBits]->used = ((count - 1) & (kChunkSize - 1)) + 1;
  }
}

template <size_t ChunkBits>
void BasicTextList<ChunkBits>::clear() {
  release();
  count = 0;
  outsized.clear();
}
