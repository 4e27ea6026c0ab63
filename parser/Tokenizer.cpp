#include "parser/Tokenizer.h"

#include <cstdint>
#include <utility>

#include "storage/Blanks.h"

namespace {

constexpr size_t kBlockBytes = TokenScanner::kBlockBytes;
constexpr size_t kPartBytes = 16;

// Bit i set when part[i] separates tokens, for the kPartBytes bytes of part.
using PartMask = uint32_t (*)(const char* part);

constexpr PartMask kFastestPartMask = partSeparators;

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
  // The whole parts, then the rest as the end of the part that ends the line.
  const size_t part = have / kPartBytes * kPartBytes;
  switch (part) {
    case 3 * kPartBytes:
      mask |= uint64_t{partMask(block + 2 * kPartBytes)} << 2 * kPartBytes;
      [[fallthrough]];
    case 2 * kPartBytes:
      mask |= uint64_t{partMask(block + kPartBytes)} << kPartBytes;
      [[fallthrough]];
    case kPartBytes:
      mask |= uint64_t{partMask(block)};
      break;
    default:
      break;
  }
  if (part < have) {
    mask |= uint64_t{partMask(line + size - kPartBytes) >> (kPartBytes - (have - part))} << part;
  }
  return mask | ~uint64_t{0} << have;
}

template <typename Scanner>
TokenList tokenizeWith(std::string_view line, TokenList spare) {
  TokenList tokens = std::move(spare);
  tokens.clear();
  Scanner scanner(line);
  // Room is made for several tokens at a time, so that a token costs one
  // compare and a store.
  constexpr size_t kRoom = 32;
  std::string_view* out = tokens.makeRoom(kRoom);
  std::string_view* roomEnd = out + kRoom;
  for (std::string_view token = scanner.next(); !token.empty(); token = scanner.next()) {
    if (out == roomEnd) {
      tokens.extendTo(out);
      out = tokens.makeRoom(kRoom);
      roomEnd = out + kRoom;
    }
    *out++ = token;
  }
  tokens.extendTo(out);
  return tokens;
}

}  // namespace

uint32_t partSeparatorsByBytes(const char* part) {
  uint32_t mask = 0;
  for (size_t i = 0; i < kPartBytes; ++i) {
    mask |= uint32_t{isTokenSeparator(part[i])} << i;
  }
  return mask;
}

uint64_t separatorMask(const char* line, size_t size, size_t base) {
  return blockMask<kFastestPartMask>(line, size, base);
}

uint64_t separatorMaskByBytes(const char* line, size_t size, size_t base) {
  return blockMask<partSeparatorsByBytes>(line, size, base);
}

TokenList tokenize(std::string_view line, TokenList spare) {
  return tokenizeWith<TokenScanner>(line, std::move(spare));
}

TokenList tokenizeByBytes(std::string_view line, TokenList spare) {
  return tokenizeWith<BasicTokenScanner<separatorMaskByBytes>>(line, std::move(spare));
}
