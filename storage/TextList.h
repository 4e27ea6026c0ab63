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
// The handles grow by realloc, which moves the pages of a large block
// instead of copying its bytes: a list of millions neither copies itself nor
// touches fresh memory twice on its way up. Every change that runs out of
// memory throws std::bad_alloc and leaves the list as it was.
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
    const uint64_t handle = handles[i];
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
    const uint64_t handle = from.handles[i];
    if ((handle >> kAddressBits) == kOutsize || count == capacity) [[unlikely]] {
      push(from[i]);
      return;
    }
    handles[count++] = handle;
  }
  // Appends every view of from, in order.
  void appendAll(const TextList& from);
  // Room for total views in all, so that appending up to that many moves
  // nothing.
  void reserve(size_t total);
  // Room for one more, growing geometrically.
  void reserveForOneMore() {
    if (count == capacity) {
      reserve(capacity < 8 ? 16 : 2 * capacity);
    }
  }
  // Removes the view at position i, which must exist; later ones move up.
  void erase(size_t i);
  void clear();

 private:
  static constexpr uint64_t kAddressBits = 48;
  static constexpr uint64_t kAddressMask = (uint64_t{1} << kAddressBits) - 1;
  static constexpr uint64_t kOutsize = 0xffff;

  uint64_t* handles = nullptr;
  size_t count = 0;
  size_t capacity = 0;
  std::vector<std::string_view> outsized;
};
