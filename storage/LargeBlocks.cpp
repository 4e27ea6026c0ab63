/*
 * Advises the kernel to use huge pages for the whole ones inside a block; a failed madvise is
 * ignored.
 */
#include "storage/LargeBlocks.h"

#include <sys/mman.h>

#include <cstdint>

void adviseHugePages(void* block, size_t bytes) {
#if defined(MADV_HUGEPAGE)
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  if (bytes < 2 * kHugePage) {
    return;  // too small to hold a whole huge page for sure
  }
  const uintptr_t begin = reinterpret_cast<uintptr_t>(block);
  // Rounds inward: 5 MiB starting at 1 MiB gives 2 to 6 MiB.
  const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
  ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}
