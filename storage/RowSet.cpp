#include "storage/RowSet.h"

#include <new>

#include <sys/mman.h>

RowSet::RowSet(const Relation& indexed, size_t rows, Fill fill)
    : table(indexed), capacityRows(rows) {
  // At most four fifths of the slots in use keeps the probe runs short
  // (slots of a run share cache lines); half keeps a probe that finds
  // nothing within two lines far more often. Any count serves, not only a
  // power of two (see home), so the table is sized to the rows, not rounded
  // up to twice as much.
  // home scales a 32-bit hash by the slot count, which must fit 32 bits too.
  const size_t capacity =
      std::min<size_t>(UINT32_MAX, 16 + rows + (fill == Fill::kFourFifths ? rows / 4 : rows));
  allocateSlots(capacity);
  slotCount = capacity;
  prefault(capacity * sizeof(Slot));
}

void RowSet::allocateSlots(size_t slotsWanted) {
  // Every probe of a large table lands on a page of its own: on 4 KiB pages
  // nearly each one misses the TLB as well as the cache, and huge pages take
  // a third off a union of 10M rows. The kernel gives them to an aligned
  // mapping that asks; it gives small pages where it has none to give. Its
  // pages come zeroed: no pass writes every slot.
  constexpr size_t kHugePage = size_t{2} << 20;
  constexpr size_t kHugePagesFrom = 2 * kHugePage;
  const size_t bytes = slotsWanted * sizeof(Slot);
  if (bytes < kHugePagesFrom) {
    slots.reset(static_cast<Slot*>(std::calloc(slotsWanted, sizeof(Slot))));
    if (slots == nullptr) {
      throw std::bad_alloc();
    }
    return;
  }
  const size_t spanned = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  const size_t mapped = spanned + kHugePage;  // room to align the start
  void* mapping =
      ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) {
    throw std::bad_alloc();
  }
  const uintptr_t start = (reinterpret_cast<uintptr_t>(mapping) + kHugePage - 1) & ~(kHugePage - 1);
  (void)::madvise(reinterpret_cast<void*>(start), spanned, MADV_HUGEPAGE);
  slots = std::unique_ptr<Slot[], Free>(reinterpret_cast<Slot*>(start), Free(mapping, mapped));
}

void RowSet::Free::operator()(Slot* block) const {
  if (mapping != nullptr) {
    ::munmap(mapping, mappedBytes);
  } else {
    std::free(block);
  }
}

void RowSet::prefault(size_t bytes) {
  // A large table is touched all over, at random: one call that maps its
  // pages costs far less than a read fault and then a write fault on each.
  // Where the call is refused the pages fault in one by one, as before.
  constexpr size_t kPrefaultFrom = size_t{1} << 20;
  constexpr uintptr_t kPage = 4096;
  if (bytes < kPrefaultFrom) {
    return;
  }
  const auto start = reinterpret_cast<uintptr_t>(slots.get());
  const uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
  const uintptr_t end = (start + bytes) & ~(kPage - 1);
  ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

void RowSet::addEveryRow() {
  forEachRowHash(table, [&](int32_t row, size_t hash) { addIfAbsent(row, hash); });
}
