#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Short texts read and compared in a few fixed-size loads in place of calls
// to memcpy or memcmp, which cost more than the work for the values and names
// that are hashed or compared once a row or once a line.

// The 8 bytes at text.
inline uint64_t load64(const char* text) {
  uint64_t word;
  std::memcpy(&word, text, sizeof word);
  return word;
}

// The 4 bytes at text.
inline uint64_t load32(const char* text) {
  uint32_t word;
  std::memcpy(&word, text, sizeof word);
  return word;
}

// The 1 to 7 bytes at text as one word, read in fixed-size loads that may
// overlap: a memcpy of a variable count would be a call.
inline uint64_t tailAt(const char* text, size_t count) {
  if (count >= 4) {
    return (load32(text) << 32) | load32(text + count - 4);
  }
  const auto byte = [&](size_t at) {
    return static_cast<uint64_t>(static_cast<uint8_t>(text[at]));
  };
  return (byte(0) << 16) | (byte(count / 2) << 8) | byte(count - 1);
}

// Whether two texts are equal; a long one is left to memcmp.
inline bool sameText(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) {
    return false;
  }
  if (n == 0 || a.data() == b.data()) {
    return true;
  }
  if (n < 8) {
    return tailAt(a.data(), n) == tailAt(b.data(), n);
  }
  if (n <= 16) {
    return load64(a.data()) == load64(b.data()) &&
           load64(a.data() + n - 8) == load64(b.data() + n - 8);
  }
  return std::memcmp(a.data(), b.data(), n) == 0;
}
