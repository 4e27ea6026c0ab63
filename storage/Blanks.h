#pragma once

#include <array>

// The characters that separate tokens: blank, tab, newline, vertical tab,
// form feed and carriage return. The tokenizer splits at them, and a saved
// file tells a statement's keyword from a longer word by them.
inline bool isTokenSeparator(char c) {
  static constexpr std::array<bool, 256> kBlanks = [] {
    std::array<bool, 256> blanks{};
    for (unsigned char b : {' ', '\t', '\n', '\v', '\f', '\r'}) {
      blanks[b] = true;
    }
    return blanks;
  }();
  return kBlanks[static_cast<unsigned char>(c)];
}
