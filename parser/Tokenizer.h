#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "parser/TokenCursor.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The whitespace-separated tokens of line, in order, as views of line. No
// token is empty. The list is built in the storage of spare, whose tokens are
// dropped, so a caller can spare the allocation of a new list per line. The
// line is read with SIMD instructions where the machine has them.
TokenList tokenize(std::string_view line, TokenList spare = {});

// tokenize, the line read without SIMD instructions: what tokenize does on a
// machine without them, and the reference it is tested against on one with.
TokenList tokenizeByBytes(std::string_view line, TokenList spare = {});

// Bit i set when byte base + i of line separates tokens or lies past its
// end, for the 64 bytes from base; reads no byte outside the line. With SIMD
// instructions where the machine has them, and byte by byte.
uint64_t separatorMask(const char* line, size_t size, size_t base);
uint64_t separatorMaskByBytes(const char* line, size_t size, size_t base);

// Bit i set when part[i] separates tokens, for the 16 bytes at part: with
// SIMD instructions where the machine has them (inline, for the scanner
// below), byte by byte in partSeparatorsByBytes.
uint32_t partSeparatorsByBytes(const char* part);
[[gnu::always_inline]] inline uint32_t partSeparators(const char* part) {
#ifdef __SSE2__
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(part));
  const __m128i blank = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
  // Tab, newline, vertical tab, form feed and carriage return are 9 to 13.
  const __m128i fromTab = _mm_sub_epi8(bytes, _mm_set1_epi8('\t'));
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(fromTab, _mm_set1_epi8(4)), fromTab);
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(blank, control)));
#else
  return partSeparatorsByBytes(part);
#endif
}

// The tokens of a line one at a time, cut where tokenize cuts them (tokenize
// is built on it), for a reader that needs them in order and no list. The
// line is read 64 bytes at a time: a mask of its separators marks where
// tokens start (a non-separator after a separator) and end (the reverse).
template <uint64_t (*blockMask)(const char*, size_t, size_t)>
class BasicTokenScanner {
 public:
  static constexpr size_t kBlockBytes = 64;  // the bytes one mask is of

  explicit BasicTokenScanner(std::string_view line) : begin(line.data()), size(line.size()) {}

  // The next token, or "" after the last. Inline, as is all the scanner
  // does but the mask: a row's few tokens are read in a loop of their
  // reader's, and a call would take the scanner's address and keep its state
  // out of registers.
  [[gnu::always_inline]] std::string_view next() {
    if (ends == 0) [[unlikely]] {
      return nextFromLaterBlocks();
    }
    return pairFirst();
  }

 private:
  static size_t lowestBit(uint64_t bits) { return static_cast<unsigned>(__builtin_ctzll(bits)); }

  // The token of the first start and the first end not yet read, which pair
  // up: starts and ends alternate, and a token open at a block's end is read
  // whole by nextFromLaterBlocks.
  [[gnu::always_inline]] std::string_view pairFirst() {
    const char* const start = block + lowestBit(starts);
    const char* const end = block + lowestBit(ends);
    starts &= starts - 1;
    ends &= ends - 1;
    return std::string_view(start, static_cast<size_t>(end - start));
  }

  // next when no token ends in what is left of the block: at most one starts
  // there, and it ends in a later block or with the line.
  [[gnu::always_inline]] std::string_view nextFromLaterBlocks() {
    const char* open = starts == 0 ? nullptr : block + lowestBit(starts);
    starts = 0;
    while (nextBase < size) {
      readBlock();
      if (ends == 0) {
        if (open == nullptr && starts != 0) {
          open = block + lowestBit(starts);
          starts = 0;
        }
        continue;
      }
      if (open == nullptr) {
        return pairFirst();
      }
      const char* const end = block + lowestBit(ends);
      ends &= ends - 1;
      return std::string_view(open, static_cast<size_t>(end - open));
    }
    return open == nullptr ? std::string_view()
                           : std::string_view(open, static_cast<size_t>(begin + size - open));
  }

  // Reads the masks of the block after the one read last.
  [[gnu::always_inline]] void readBlock() {
    block = begin + nextBase;
    const uint64_t separators = blockMask(begin, size, nextBase);
    const uint64_t afterSeparator = separators << 1 | previousIsSeparator;
    starts = ~separators & afterSeparator;
    ends = separators & ~afterSeparator;
    previousIsSeparator = separators >> (kBlockBytes - 1);
    nextBase += kBlockBytes;
  }

  const char* begin;
  size_t size;
  const char* block = nullptr;  // the block the masks are of
  size_t nextBase = 0;          // where the block after it starts
  uint64_t starts = 0;          // of the tokens not yet read
  uint64_t ends = 0;
  uint64_t previousIsSeparator = 1;  // of the byte before the block
};
using TokenScanner = BasicTokenScanner<separatorMask>;

// The tokens of a line in the spacing a load writes, one blank between two
// tokens and "\n" right after the last, read from bytes that go on past the
// line, so that the line's end is found on the way rather than searched for
// first. Until the bytes leave that spacing (a separator other than one
// blank between tokens) its tokens are the ones tokenize gives the line;
// there, at a token of 64 bytes or more, and within 64 bytes of the end of
// the bytes, it stops: next() gives "" from then on and lineEnd() nothing,
// and the line is left to be read the other way.
class SpacedTokenScanner {
 public:
  static constexpr size_t kWindowBytes = 64;  // the bytes one mask is of

  // REQUIRES from <= end.
  SpacedTokenScanner(const char* from, const char* end) : at(from), window(from), limit(end) {}

  // The next token; "" after the last and once stopped.
  [[gnu::always_inline]] std::string_view next() {
    const char* const start = at;
    at = nullptr;
    if (start == nullptr) {
      return {};
    }
    // The separators from start on, as far as the window goes.
    const auto offset = static_cast<size_t>(start - window);
    uint64_t following = offset < kWindowBytes ? separators >> offset : 0;
    if (following == 0) {
      // The window ends before the token does: the next begins at it.
      if (limit - start < static_cast<std::ptrdiff_t>(kWindowBytes)) {
        return {};
      }
      window = start;
      separators = uint64_t{partSeparators(start)} | uint64_t{partSeparators(start + 16)} << 16 |
                   uint64_t{partSeparators(start + 32)} << 32 |
                   uint64_t{partSeparators(start + 48)} << 48;
      following = separators;
      if (following == 0) {
        return {};  // a token of 64 bytes or more
      }
    }
    if ((following & 1) != 0) {
      return {};  // a separator where a token should begin
    }
    const char* const stop = start + __builtin_ctzll(following);
    if (*stop == ' ') {
      at = stop + 1;
    } else if (*stop == '\n') {
      ending = stop;
    } else {
      return {};
    }
    return std::string_view(start, static_cast<size_t>(stop - start));
  }

  // The "\n" that ends the line, once next() has given its last token;
  // nullptr before and where the scanner stopped.
  const char* lineEnd() const { return at == nullptr ? ending : nullptr; }

 private:
  const char* at;      // where the next token begins; nullptr after the last
  const char* window;  // the first of the bytes separators is of
  uint64_t separators = 0;
  const char* limit;
  const char* ending = nullptr;
};
