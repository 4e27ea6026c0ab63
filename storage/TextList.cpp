#include "storage/TextList.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

TextList::TextList(const TextList& other) : outsized(other.outsized) {
  reserve(other.count);
  if (other.count != 0) {
    std::memcpy(handles, other.handles, other.count * sizeof *handles);
  }
  count = other.count;
}

TextList& TextList::operator=(const TextList& other) {
  if (this != &other) {
    TextList copy(other);
    *this = std::move(copy);
  }
  return *this;
}

TextList::TextList(TextList&& other) noexcept
    : handles(std::exchange(other.handles, nullptr)),
      count(std::exchange(other.count, 0)),
      capacity(std::exchange(other.capacity, 0)),
      outsized(std::move(other.outsized)) {}

TextList& TextList::operator=(TextList&& other) noexcept {
  if (this != &other) {
    std::free(handles);
    handles = std::exchange(other.handles, nullptr);
    count = std::exchange(other.count, 0);
    capacity = std::exchange(other.capacity, 0);
    outsized = std::move(other.outsized);
  }
  return *this;
}

TextList::~TextList() {
  std::free(handles);
}

void TextList::push(std::string_view kept) {
  static_assert(sizeof(uintptr_t) <= sizeof(uint64_t));
  reserveForOneMore();
  const uint64_t address = reinterpret_cast<uintptr_t>(kept.data());
  if (kept.size() < kOutsize && address <= kAddressMask) {
    handles[count++] = uint64_t{kept.size()} << kAddressBits | address;
    return;
  }
  outsized.push_back(kept);
  handles[count++] = kOutsize << kAddressBits | (outsized.size() - 1);
}

void TextList::appendAll(const TextList& from) {
  reserve(count + from.count);
  if (!from.outsized.empty()) {
    outsized.reserve(outsized.size() + from.outsized.size());  // so no push below fails
    for (size_t i = 0; i < from.count; ++i) {
      push(from[i]);
    }
    return;
  }
  if (from.count != 0) {
    std::memcpy(handles + count, from.handles, from.count * sizeof *handles);
  }
  count += from.count;
}

void TextList::reserve(size_t total) {
  if (total <= capacity) {
    return;
  }
  if (total > SIZE_MAX / sizeof *handles) {
    throw std::bad_alloc();
  }
  void* grown = std::realloc(handles, total * sizeof *handles);
  if (grown == nullptr) {
    throw std::bad_alloc();
  }
  handles = static_cast<uint64_t*>(grown);
  capacity = total;
}

void TextList::erase(size_t i) {
  std::memmove(handles + i, handles + i + 1, (count - i - 1) * sizeof *handles);
  --count;
}

void TextList::clear() {
  count = 0;
  outsized.clear();
}
