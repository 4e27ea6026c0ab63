#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Short texts read, compared and copied in a few fixed-size loads in place of
// calls to memcpy or memcmp, which cost more than the work for the values and
// names that are hashed, compared or copied once a row or once a line. Every
// equality helper of the hot paths is here, each with the reason it is not
// the plain compare.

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

// The count bytes at text as one word, read in fixed-size loads that may
// overlap: a memcpy of a variable count would be a call.
// REQUIRES 1 <= count <= 7.
inline uint64_t tailAt(const char* text, size_t count) {
  assert(count >= 1 && count <= 7);
  if (count >= 4) {
    return (load32(text) << 32) | load32(text + count - 4);
  }
  const auto byte = [&](size_t at) {
    return static_cast<uint64_t>(static_cast<uint8_t>(text[at]));
  };
  return (byte(0) << 16) | (byte(count / 2) << 8) | byte(count - 1);
}

// Whether two texts are equal; a long one is left to memcmp (bench/micro.cpp,
// BM_equal: 1.6 to 2.3 ns a pair of up to 12 bytes, against 3.9 ns for the
// plain compare's call).
inline bool sameText(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) {
    return false;
  }
  if (n == 0 || a.data() == b.data()) {
    return true;
  }
  if (n == 1) {
    return a[0] == b[0];  // a one-letter table name: one compare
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

// Whether token is word, with word known when this is compiled: a compare of
// a few bytes in place of a call.
[[gnu::always_inline]] inline bool isWord(std::string_view token, std::string_view word) {
  return token.size() == word.size() && std::memcmp(token.data(), word.data(), word.size()) == 0;
}

// Whether line begins with opening, which is at least 8 bytes long (shorter
// never matches): compared 8 bytes at a time in place of a call (a row
// line's 28-byte opening: 2.5 ns against 3.7 ns, bench/micro.cpp).
inline bool beginsWithText(std::string_view line, std::string_view opening) {
  const size_t size = opening.size();
  if (size < 8 || line.size() < size) {
    return false;
  }
#ifdef __SSE2__
  // The usual opening, 16 to 32 bytes, in two compares of 16 that may
  // overlap (piped load at 1M: 11 instructions a line fewer).
  if (size >= 16 && size <= 32) {
    const auto same16 = [](const char* a, const char* b) {
      return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
    };
    const __m128i both = _mm_and_si128(same16(line.data(), opening.data()),
                                       same16(line.data() + size - 16, opening.data() + size - 16));
    return _mm_movemask_epi8(both) == 0xFFFF;
  }
#endif
  for (size_t at = 0; at + 8 < size; at += 8) {
    if (load64(line.data() + at) != load64(opening.data() + at)) {
      return false;
    }
  }
  return load64(line.data() + size - 8) == load64(opening.data() + size - 8);
}

// Copies the size bytes at from to to in fixed-size moves that may overlap,
// for the short values of a row: a memcpy of a variable count is a call.
inline void copyShort(char* to, const char* from, size_t size) {
  if (size >= 8 && size <= 16) {
    const uint64_t head = load64(from);
    const uint64_t tail = load64(from + size - 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + size - 8, &tail, 8);
  } else if (size >= 4 && size < 8) {
    const uint32_t head = static_cast<uint32_t>(load32(from));
    const uint32_t tail = static_cast<uint32_t>(load32(from + size - 4));
    std::memcpy(to, &head, 4);
    std::memcpy(to + size - 4, &tail, 4);
  } else if (size < 4) {
    for (size_t i = 0; i < size; ++i) {
      to[i] = from[i];
    }
  } else {
    std::memcpy(to, from, size);
  }
}
