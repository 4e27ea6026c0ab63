#include "parser/Tokenizer.h"

#include <cstdint>
#include <utility>

#include "storage/Blanks.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr size_t kBlockBytes = 64;
constexpr size_t kPartBytes = 16;
// Each token a block ends, and one it leaves open, has a byte in the block and
// a separator after it but the last: a block holds at most one for every two
// of its bytes.
constexpr size_t kMostTokensPerBlock = kBlockBytes / 2;

// The place of the lowest set bit of bits, which must not be 0.
size_t lowestBit(uint64_t bits) {
  return static_cast<unsigned>(__builtin_ctzll(bits));
}

// Bit i set when part[i] separates tokens, for the kPartBytes bytes of part.
using PartMask = uint32_t (*)(const char* part);

uint32_t partMaskByBytes(const char* part) {
  uint32_t mask = 0;
  for (size_t i = 0; i < kPartBytes; ++i) {
    mask |= uint32_t{isTokenSeparator(part[i])} << i;
  }
  return mask;
}

#ifdef __SSE2__
uint32_t partMaskSse2(const char* part) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(part));
  const __m128i blank = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
  // Tab, newline, vertical tab, form feed and carriage return are 9 to 13.
  const __m128i fromTab = _mm_sub_epi8(bytes, _mm_set1_epi8('\t'));
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(fromTab, _mm_set1_epi8(4)), fromTab);
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(blank, control)));
}
constexpr PartMask kFastestPartMask = partMaskSse2;
#else
constexpr PartMask kFastestPartMask = partMaskByBytes;
#endif

// Bit i set when byte base + i of the line separates tokens or lies past its
// end, for the kBlockBytes bytes from base. Reads no byte outside the line: a
// short last part is read as the kPartBytes bytes that end the line, when the
// line has that many.
static_assert(kBlockBytes == 4 * kPartBytes);
template <PartMask partMask>
uint64_t blockMask(const char* line, size_t size, size_t base) {
  const char* const block = line + base;
  if (base + kBlockBytes <= size) {
    return uint64_t{partMask(block)} | uint64_t{partMask(block + kPartBytes)} << kPartBytes |
           uint64_t{partMask(block + 2 * kPartBytes)} << 2 * kPartBytes |
           uint64_t{partMask(block + 3 * kPartBytes)} << 3 * kPartBytes;
  }
  const size_t have = size - base;
  uint64_t mask = 0;
  if (size < kPartBytes) {  // a line too short to read as a part
    for (size_t i = 0; i < have; ++i) {
      mask |= uint64_t{isTokenSeparator(block[i])} << i;
    }
    return mask | ~uint64_t{0} << have;
  }
  size_t part = 0;
  for (; part + kPartBytes <= have; part += kPartBytes) {
    mask |= uint64_t{partMask(block + part)} << part;
  }
  if (part < have) {
    mask |= uint64_t{partMask(line + size - kPartBytes) >> (kPartBytes - (have - part))} << part;
  }
  return mask | ~uint64_t{0} << have;
}

template <PartMask partMask>
TokenList tokenizeWith(std::string_view line, TokenList spare) {
  TokenList tokens = std::move(spare);
  tokens.clear();
  // The line is read a block at a time: a mask of its separators marks where
  // tokens start (a non-separator after a separator) and end (the reverse),
  // and the tokens are cut at those bits. Starts and ends alternate, so once
  // a token still open from the block before is closed, each end of a block
  // closes the first start not yet paired.
  const char* const begin = line.data();
  const size_t size = line.size();
  uint64_t previousIsSeparator = 1;
  const char* openStart = begin;
  bool open = false;  // a token started in an earlier block is still open
  // Where the next token goes, in room made for the tokens of the block read
  // last, the one it leaves open included.
  std::string_view* out = nullptr;
  for (size_t base = 0; base < size; base += kBlockBytes) {
    const char* const block = begin + base;
    const uint64_t separators = blockMask<partMask>(begin, size, base);
    const uint64_t afterSeparator = separators << 1 | previousIsSeparator;
    uint64_t starts = ~separators & afterSeparator;
    uint64_t ends = separators & ~afterSeparator;
    previousIsSeparator = separators >> (kBlockBytes - 1);
    out = tokens.makeRoom(kMostTokensPerBlock);
    if (open && ends != 0) {
      *out++ = std::string_view(openStart, block + lowestBit(ends) - openStart);
      ends &= ends - 1;
      open = false;
    }
    for (; ends != 0; ends &= ends - 1) {
      const size_t start = lowestBit(starts);
      *out++ = std::string_view(block + start, lowestBit(ends) - start);
      starts &= starts - 1;
    }
    if (starts != 0) {
      openStart = block + lowestBit(starts);
      open = true;
    }
    tokens.extendTo(out);
  }
  if (open) {
    *out++ = std::string_view(openStart, begin + size - openStart);
    tokens.extendTo(out);
  }
  return tokens;
}

}  // namespace

TokenList tokenize(std::string_view line, TokenList spare) {
  return tokenizeWith<kFastestPartMask>(line, std::move(spare));
}

TokenList tokenizeByBytes(std::string_view line, TokenList spare) {
  return tokenizeWith<partMaskByBytes>(line, std::move(spare));
}
