#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "parser/TokenCursor.h"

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
