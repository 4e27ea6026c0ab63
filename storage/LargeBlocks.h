#pragma once

#include <cstddef>
#include <memory>

// Asks the kernel to back the whole 2 MiB pages inside block with huge
// pages. A large load or set operation otherwise spends a tenth of its time
// taking 4 KiB page faults on the columns, the text and the log it fills.
// Advice only: where it is refused or not built in, nothing changes.
void adviseHugePages(void* block, size_t bytes);

// std::allocator, with the advice for every block it hands out: for the
// containers that grow to millions of elements. Failures throw
// std::bad_alloc as std::allocator does.
template <typename T>
struct LargeBlockAllocator {
  using value_type = T;

  LargeBlockAllocator() = default;
  template <typename U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) {}

  T* allocate(size_t count) {
    T* block = std::allocator<T>().allocate(count);
    adviseHugePages(block, count * sizeof(T));
    return block;
  }
  void deallocate(T* block, size_t count) { std::allocator<T>().deallocate(block, count); }

  template <typename U>
  bool operator==(const LargeBlockAllocator<U>&) const {
    return true;
  }
};
