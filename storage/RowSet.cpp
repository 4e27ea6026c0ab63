#include "storage/RowSet.h"

#include <bit>
#include <cassert>
#include <cstring>
#include <new>
#include <string_view>

#include <sys/mman.h>

#include "storage/SameText.h"

namespace {

// Values are mostly short, so the hash reads them 8 bytes at a time and mixes
// with one multiply a step: far cheaper than a general byte hash per value.
constexpr uint64_t kMultiplier = 0x9e3779b97f4a7c15ULL;

uint64_t mixIn(uint64_t hash, uint64_t word) {
  return std::rotl((hash ^ word) * kMultiplier, 29);
}

uint64_t mixInValue(uint64_t hash, std::string_view value) {
  // The length first, so that values split at other places hash apart.
  hash = mixIn(hash, value.size());
  const char* text = value.data();
  size_t left = value.size();
  for (; left >= 8; text += 8, left -= 8) {
    hash = mixIn(hash, load64(text));
  }
  return left == 0 ? hash : mixIn(hash, tailAt(text, left));
}

// Spreads every bit of hash over the low bits, which pick the slot, and the
// high ones, which make the tag.
uint64_t finish(uint64_t hash) {
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdULL;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53ULL;
  return hash ^ (hash >> 33);
}

}  // namespace

size_t rowHash(const Relation& table, int32_t row) {
  uint64_t hash = 0;
  for (const Attribute& column : table.columns()) {
    hash = mixInValue(hash, column.cell(row));
  }
  return finish(hash);
}

bool rowsEqual(const Relation& a, int32_t i, const Relation& b, int32_t j) {
  const std::vector<Attribute>& left = a.columns();
  const std::vector<Attribute>& right = b.columns();
  for (size_t c = 0; c < left.size(); ++c) {
    if (!sameText(left[c].cell(i), right[c].cell(j))) {
      return false;
    }
  }
  return true;
}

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

size_t RowSet::findSlot(const Relation& other, int32_t row, size_t hash) const {
  const uint16_t tag = tagOf(hash);
  size_t i = home(hash);
  // Bounded by the table's size, so that even a full table, which the
  // capacity rule rules out, ends the probe instead of spinning for good.
  for (size_t probes = 0; probes < slotCount; ++probes) {
    if (slots[i].empty() || (slots[i].tag == tag && rowsEqual(table, slots[i].row(), other, row))) {
      return i;
    }
    i = i + 1 == slotCount ? 0 : i + 1;
  }
  return kNoSlot;
}

int32_t RowSet::find(const Relation& other, int32_t row, size_t hash) const {
  const size_t i = findSlot(other, row, hash);
  return i == kNoSlot || slots[i].empty() ? -1 : slots[i].row();
}

void RowSet::fill(size_t slot, int32_t row, size_t hash) {
  assert(count < capacityRows && "a RowSet never grows: size it for every row it gets");
  assert(5 * (count + 1) <= 4 * slotCount && "never more than four fifths of the slots in use");
  slots[slot] = Slot{tagOf(hash), row + 1};
  ++count;
}

bool RowSet::addIfAbsent(int32_t row, size_t hash) {
  const size_t i = findSlot(table, row, hash);
  if (i == kNoSlot) {
    assert(false && "a RowSet never grows: size it for every row it gets");
    return true;  // absent all the same: the row is not lost, only not indexed
  }
  if (!slots[i].empty()) {
    return false;
  }
  fill(i, row, hash);
  return true;
}

void RowSet::addEveryRow() {
  forEachRowHash(table, [&](int32_t row, size_t hash) { addIfAbsent(row, hash); });
}
