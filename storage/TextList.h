#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// A list of views of kept text (storage/TextArena.h) in 8 bytes each, half a
// view: the address in the low 48 bits and the length in the high 16. A view
// that does not fit (65,535 bytes or more, or an address past 48 bits) goes
// into a side list, its position there standing in for the address.
//
// A copy shares the handles of the original until one of them changes what
// the other sees: appending goes on in place for the one list that ends
// where the shared block's filled part ends, so a union's result appends to
// the rows of its first operand without copying them. The handles grow by
// realloc, which moves the pages of a large block instead of copying its
// bytes. Every change that runs out of memory throws std::bad_alloc and
// leaves the list as it was. One thread only: the sharing is not atomic.
class TextList {
 public:
  TextList() = default;
  TextList(const TextList& other);
  TextList& operator=(const TextList& other);
  TextList(TextList&& other) noexcept;
  TextList& operator=(TextList&& other) noexcept;
  ~TextList();

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  // The view at position i, which must exist.
  std::string_view operator[](size_t i) const {
    const uint64_t handle = handles()[i];
    const uint64_t length = handle >> kAddressBits;
    if (length == kOutsize) [[unlikely]] {
      return outsized[handle & kAddressMask];
    }
    return {reinterpret_cast<const char*>(handle & kAddressMask), length};
  }

  // Appends a view of kept text.
  void push(std::string_view kept);
  // Appends the view at position i of from, which must exist.
  void pushFrom(const TextList& from, size_t i) {
    const uint64_t handle = from.handles()[i];
    if ((handle >> kAddressBits) == kOutsize || !canAppendInPlace()) [[unlikely]] {
      push(from[i]);
      return;
    }
    appendInPlace(handle);
  }
  // Appends the view at position i of from, which must exist, times times.
  void pushRepeated(const TextList& from, size_t i, size_t times);
  // Appends every view of from, in order.
  void appendAll(const TextList& from);
  // Room for total views in all, so that appending up to that many moves
  // nothing.
  void reserve(size_t total);
  // Room for one more, growing geometrically.
  void reserveForOneMore() {
    if (!canAppendInPlace()) {
      grow(count + 1);
    }
  }
  // Room for one more and for kept in the side list if it goes there, so
  // that push(kept) cannot fail.
  void reserveFor(std::string_view kept) {
    reserveForOneMore();
    if ((handleOf(kept, 0) >> kAddressBits) == kOutsize && outsized.size() == outsized.capacity()) {
      outsized.reserve(2 * outsized.size() + 1);
    }
  }
  // Removes the view at position i, which must exist; later ones move up.
  void erase(size_t i);
  void clear();

 private:
  static constexpr uint64_t kAddressBits = 48;
  static constexpr uint64_t kAddressMask = (uint64_t{1} << kAddressBits) - 1;
  static constexpr uint64_t kOutsize = 0xffff;

  // The handles, shared by the lists that copy one another. `used` is how
  // far any of them has filled it; each list sees its first `count`.
  struct Block {
    size_t lists;
    size_t used;
    size_t capacity;
  };

  const uint64_t* handles() const { return reinterpret_cast<const uint64_t*>(block + 1); }
  uint64_t* handles() { return reinterpret_cast<uint64_t*>(block + 1); }
  // Whether the next handle can be written where it goes without changing
  // what another list sees.
  bool canAppendInPlace() const {
    return block != nullptr && count < block->capacity &&
           (count == block->used || block->lists == 1);
  }
  void appendInPlace(uint64_t handle) {
    handles()[count++] = handle;
    block->used = count;
  }
  static uint64_t handleOf(std::string_view kept, size_t outsizedPosition);
  // Makes the block this list's own, with room for at least total handles,
  // growing geometrically.
  void grow(size_t total);
  // Makes the block this list's own without changing its room.
  void own();
  void release();

  Block* block = nullptr;
  size_t count = 0;
  std::vector<std::string_view> outsized;
};
