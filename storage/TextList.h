#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

// A list of views of kept text (storage/KeptText.h), 8 bytes each: handles
// in chunks of 2^ChunkBits, shared between copies until one changes what
// another sees (docs/design.md, "Kept text and handles"). The shell's lists
// are TextList (below); the tests also run lists of small chunks.
// - Every change that runs out of memory throws std::bad_alloc and leaves
//   the list as it was.
// - One thread only: the sharing is not atomic.
template <size_t ChunkBits>
class BasicTextList {
 public:
  static constexpr size_t kChunkSize = size_t{1} << ChunkBits;

  BasicTextList() = default;
  BasicTextList(const BasicTextList& other);
  BasicTextList& operator=(const BasicTextList& other);
  BasicTextList(BasicTextList&& other) noexcept;
  BasicTextList& operator=(BasicTextList&& other) noexcept;
  ~BasicTextList();

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  // The view at position i. REQUIRES i < size().
  std::string_view operator[](size_t i) const {
    assert(i < count);
    const uint64_t handle = handleAt(i);
    const uint64_t length = handle >> kAddressBits;
    if (length == kOutsize) [[unlikely]] {
      return outsized[handle & kAddressMask];
    }
    return {reinterpret_cast<const char*>(handle & kAddressMask), length};
  }

  // Appends a view of kept text.
  void push(std::string_view kept) {
    if (fitsHandle(kept) && room.next != room.end) [[likely]] {
      appendInRoom(handleOf(kept, 0));
      return;
    }
    pushMakingRoom(kept);
  }
  // Whether push(kept) would be a compare and a store: kept fits a handle
  // and the list holds room.
  bool hasRoomInPlaceFor(std::string_view kept) const {
    return fitsHandle(kept) && room.next != room.end;
  }
  // push for a view that hasRoomInPlaceFor says has room.
  void pushInRoom(std::string_view kept) {
    assert(hasRoomInPlaceFor(kept));
    appendInRoom(uint64_t{kept.size()} << kAddressBits | reinterpret_cast<uintptr_t>(kept.data()));
  }
  // Appends the view at position i of from. REQUIRES i < from.size().
  void pushFrom(const BasicTextList& from, size_t i) {
    assert(i < from.count);
    const uint64_t handle = from.handleAt(i);
    if ((handle >> kAddressBits) == kOutsize || room.next == room.end) [[unlikely]] {
      push(from[i]);
      return;
    }
    appendInRoom(handle);
  }
  // Appends the view at position i of from, times times.
  // REQUIRES i < from.size().
  void pushRepeated(const BasicTextList& from, size_t i, size_t times);
  // Appends every view of from, in order.
  void appendAll(const BasicTextList& from) { appendRange(from, 0, from.size()); }
  // Appends the views at positions begin to end - 1 of from, in order,
  // sharing the whole chunks of from that fall on whole chunks of this list.
  // REQUIRES begin <= end <= from.size(); from may be this list.
  void appendRange(const BasicTextList& from, size_t begin, size_t end);
  // Room for total views in all, so that appending up to that many moves
  // nothing.
  void reserve(size_t total);
  // Room for one more, growing geometrically.
  void reserveForOneMore() {
    if (room.next == room.end) {
      claimRoomForNext();
    }
  }
  // Room for one more and for kept in the side list if it goes there, so
  // that push(kept) cannot fail.
  void reserveFor(std::string_view kept) {
    reserveForOneMore();
    if (!fitsHandle(kept) && outsized.size() == outsized.capacity()) {
      outsized.reserve(2 * outsized.size() + 1);
    }
  }
  // Removes the view at position i; later ones move up. REQUIRES i < size().
  void erase(size_t i);
  void clear();

 private:
  static constexpr uint64_t kAddressBits = 48;
  static constexpr uint64_t kAddressMask = (uint64_t{1} << kAddressBits) - 1;
  static constexpr uint64_t kOutsize = 0xffff;
  static constexpr size_t kChunkBits = ChunkBits;
  static_assert(kChunkBits >= 1 && kChunkBits < 32);
  // A short list's one chunk starts at this size and doubles.
  static constexpr size_t kFirstChunkSize = std::min(size_t{16}, kChunkSize / 2);

  // Handles shared by the lists that copy one another. `used` is how far any
  // of them has filled it; each list sees the part its `count` covers.
  struct Chunk {
    size_t lists;
    size_t used;
    size_t capacity;

    uint64_t* handles() { return reinterpret_cast<uint64_t*>(this + 1); }
  };
  struct Free {
    void operator()(Chunk* chunk) const { std::free(chunk); }
  };

  // The part of a chunk this list alone may fill in place, so that an append
  // there is a compare and a store. While a list holds it, its chunk's `used`
  // is the whole capacity: no other list sharing the chunk appends in place
  // there, and no list sees the handles written in it, as each sees only what
  // its count covers. Every change other than an append there first settles
  // it (`used` back to where this list ends, no room held), so that code sees
  // `used` as if each append had set it.
  struct Room {
    Chunk* chunk = nullptr;
    uint64_t* next = nullptr;
    uint64_t* end = nullptr;
  };

  uint64_t handleAt(size_t i) const {
    return chunks[i >> kChunkBits]->handles()[i & (kChunkSize - 1)];
  }
  // Whether the next handle can be written where it goes without changing
  // what another list sees.
  bool canAppendInPlace() const {
    const size_t index = count >> kChunkBits;
    if (index >= chunks.size()) {
      return false;
    }
    const Chunk* chunk = chunks[index];
    const size_t offset = count & (kChunkSize - 1);
    return offset < chunk->capacity && (offset == chunk->used || chunk->lists == 1);
  }
  void appendInRoom(uint64_t handle) {
    *room.next++ = handle;
    ++count;
  }
  // Room for the next handle, held in `room`.
  void claimRoomForNext();
  // Gives up the room held, if any. Const because a copy settles the list it
  // copies: the room is this list's note of its own chunk, not its content.
  void settleRoom() const;
  // Whether kept goes in a handle of its own, not in the side list.
  static bool fitsHandle(std::string_view kept) {
    static_assert(sizeof(uintptr_t) <= sizeof(uint64_t));
    return kept.size() < kOutsize && reinterpret_cast<uintptr_t>(kept.data()) <= kAddressMask;
  }
  static uint64_t handleOf(std::string_view kept, size_t outsizedPosition) {
    if (fitsHandle(kept)) {
      return uint64_t{kept.size()} << kAddressBits | reinterpret_cast<uintptr_t>(kept.data());
    }
    return kOutsize << kAddressBits | outsizedPosition;
  }
  // push where the handle goes to the side list or needs room first.
  void pushMakingRoom(std::string_view kept);
  // Room for the next handle where it goes, in a chunk of this list's own.
  void makeRoomForNext();
  // Replaces chunk index by one of this list's own with room for capacity
  // handles, its first filled of them those of the old one.
  void replaceChunk(size_t index, size_t capacity, size_t filled);
  // Appends a chunk of this list's own with room for capacity handles.
  void addChunk(size_t capacity);
  // A chunk with room for capacity handles that no list holds yet.
  static Chunk* newChunk(size_t capacity);
  // appendRange where the range starts a whole number of chunks from where
  // this list ends and spans at least one whole chunk of from.
  void appendSharingChunks(const BasicTextList& from, size_t begin, size_t end);
  // Copies the handles at begin to end - 1 of from after this list's, which
  // has room for them.
  void copyHandles(const BasicTextList& from, size_t begin, size_t end);
  // Makes every chunk that holds a handle of this list its own.
  void own();
  void release();
  // The chunks that hold the first total handles.
  static size_t chunksFor(size_t total) { return total == 0 ? 0 : ((total - 1) >> kChunkBits) + 1; }

  std::vector<Chunk*> chunks;
  size_t count = 0;
  std::vector<std::string_view> outsized;
  mutable Room room;
};

// 512 KiB of handles a chunk: few chunks for a large table, and a shared
// partial last chunk copied when two lists append to it costs little.
using TextList = BasicTextList<16>;
// Built once, in TextList.cpp (its members are in storage/TextListImpl.h).
extern template class BasicTextList<16>;
