#include "storage/TextList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

TextList::TextList(const TextList& other)
    : block(other.block), count(other.count), outsized(other.outsized) {
  if (block != nullptr) {
    ++block->lists;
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
    : block(std::exchange(other.block, nullptr)),
      count(std::exchange(other.count, 0)),
      outsized(std::move(other.outsized)) {}

TextList& TextList::operator=(TextList&& other) noexcept {
  if (this != &other) {
    release();
    block = std::exchange(other.block, nullptr);
    count = std::exchange(other.count, 0);
    outsized = std::move(other.outsized);
  }
  return *this;
}

TextList::~TextList() {
  release();
}

void TextList::release() {
  if (block != nullptr && --block->lists == 0) {
    std::free(block);
  }
  block = nullptr;
}

uint64_t TextList::handleOf(std::string_view kept, size_t outsizedPosition) {
  static_assert(sizeof(uintptr_t) <= sizeof(uint64_t));
  const uint64_t address = reinterpret_cast<uintptr_t>(kept.data());
  if (kept.size() < kOutsize && address <= kAddressMask) {
    return uint64_t{kept.size()} << kAddressBits | address;
  }
  return kOutsize << kAddressBits | outsizedPosition;
}

void TextList::push(std::string_view kept) {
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
  const uint64_t handle = from.handles()[i];
  if ((handle >> kAddressBits) == kOutsize) {
    const std::string_view view = from[i];  // once in the side list for all
    reserve(count + times);
    outsized.push_back(view);
    std::fill_n(handles() + count, times, handleOf(view, outsized.size() - 1));
  } else {
    reserve(count + times);
    std::fill_n(handles() + count, times, handle);
  }
  count += times;
  block->used = count;
}

void TextList::appendAll(const TextList& from) {
  const size_t added = from.count;  // from may be this list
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
  std::memcpy(handles() + count, from.handles(), added * sizeof(uint64_t));
  count += added;
  block->used = count;
}

void TextList::reserve(size_t total) {
  if (total > count && !(canAppendInPlace() && block->capacity >= total)) {
    grow(total);
  }
}

void TextList::grow(size_t total) {
  const size_t current = block == nullptr ? 0 : block->capacity;
  size_t capacity = std::max<size_t>({total, 16, current < total ? 2 * current : current});
  if (capacity > (SIZE_MAX - sizeof(Block)) / sizeof(uint64_t)) {
    throw std::bad_alloc();
  }
  const size_t bytes = sizeof(Block) + capacity * sizeof(uint64_t);
  if (block != nullptr && block->lists == 1) {
    // Alone on the block: realloc moves its pages, it copies no handle.
    void* grown = std::realloc(block, bytes);
    if (grown == nullptr) {
      throw std::bad_alloc();
    }
    block = static_cast<Block*>(grown);
  } else {
    auto* fresh = static_cast<Block*>(std::malloc(bytes));
    if (fresh == nullptr) {
      throw std::bad_alloc();
    }
    fresh->lists = 1;
    if (count != 0) {
      std::memcpy(reinterpret_cast<uint64_t*>(fresh + 1), handles(), count * sizeof(uint64_t));
    }
    release();
    block = fresh;
  }
  block->capacity = capacity;
  block->used = count;
}

void TextList::own() {
  if (block != nullptr && block->lists > 1) {
    grow(block->capacity);
  }
}

void TextList::erase(size_t i) {
  own();
  std::memmove(handles() + i, handles() + i + 1, (count - i - 1) * sizeof(uint64_t));
  --count;
  block->used = count;
}

void TextList::clear() {
  release();
  count = 0;
  outsized.clear();
}
