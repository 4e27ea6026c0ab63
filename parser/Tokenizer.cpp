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
template <PartMask partMask>
uint64_t blockMask(const char* line, size_t size, size_t base) {
  uint64_t mask = 0;
  for (size_t part = 0; part < kBlockBytes; part += kPartBytes) {
    const size_t at = base + part;
    uint32_t bits = 0xffff;
    if (at + kPartBytes <= size) {
      bits = partMask(line + at);
    } else if (at < size) {
      const size_t have = size - at;
      if (size >= kPartBytes) {
        bits = partMask(line + size - kPartBytes) >> (kPartBytes - have);
      } else {
        bits = 0;
        for (size_t i = 0; i < have; ++i) {
          bits |= uint32_t{isTokenSeparator(line[at + i])} << i;
        }
      }
      bits |= (0xffffu << have) & 0xffffu;
    }
    mask |= uint64_t{bits} << part;
  }
  return mask;
}

template <PartMask partMask>
TokenList tokenizeWith(std::string_view line, TokenList spare) {
  TokenList tokens = std::move(spare);
  tokens.clear();
  // The line is read a block at a time: a mask of its separators marks where
  // tokens start (a non-separator after a separator) and end (the reverse),
  // and the tokens are cut at those bits.
  const char* const begin = line.data();
  const size_t size = line.size();
  uint64_t previousIsSeparator = 1;
  size_t tokenStart = 0;
  bool inToken = false;  // a token started in an earlier block is still open
  for (size_t base = 0; base < size; base += kBlockBytes) {
    const uint64_t separators = blockMask<partMask>(begin, size, base);
    const uint64_t afterSeparator = separators << 1 | previousIsSeparator;
    uint64_t starts = ~separators & afterSeparator;
    uint64_t ends = separators & ~afterSeparator;
    previousIsSeparator = separators >> (kBlockBytes - 1);
    if (inToken && ends != 0) {
      tokens.emplace_back(begin + tokenStart, base + __builtin_ctzll(ends) - tokenStart);
      ends &= ends - 1;
      inToken = false;
    }
    // Starts and ends alternate: the k-th start here pairs with the k-th end.
    for (; starts != 0; starts &= starts - 1) {
      const size_t start = base + static_cast<size_t>(__builtin_ctzll(starts));
      if (ends == 0) {
        tokenStart = start;
        inToken = true;
        break;
      }
      tokens.emplace_back(begin + start, base + __builtin_ctzll(ends) - start);
      ends &= ends - 1;
    }
  }
  if (inToken) {
    tokens.emplace_back(begin + tokenStart, size - tokenStart);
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
