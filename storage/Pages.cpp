#include "storage/Pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

// Below this a fault a page costs about what the call would.
constexpr size_t kLeastPopulatedBytes = size_t{64} << 10;
constexpr uintptr_t kPageBytes = 4096;

}  // namespace

void populateForWriting(void* begin, size_t bytes) {
  if (bytes < kLeastPopulatedBytes) {
    return;
  }
  const auto at = reinterpret_cast<uintptr_t>(begin);
  const uintptr_t first = (at + kPageBytes - 1) & ~(kPageBytes - 1);
  const uintptr_t end = (at + bytes) & ~(kPageBytes - 1);
  if (end > first) {
    (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
  }
}
