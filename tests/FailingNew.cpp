/*
 * Asks allocationFails before each allocation and takes memory from malloc, so a refused request
 * and a real shortage both end in std::bad_alloc.
 */
#include "tests/FailingNew.h"

#include <cstdlib>
#include <new>

void* operator new(std::size_t size) {
  // malloc(0) may return null, which would pass for a failure here, so an empty request takes one
  // byte.
  void* block = allocationFails(size) ? nullptr : std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}

// The array forms too: under AddressSanitizer they do not call the others.
void* operator new[](std::size_t size) {
  return operator new(size);
}

void operator delete(void* block) noexcept {
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

void operator delete[](void* block) noexcept {
  std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
