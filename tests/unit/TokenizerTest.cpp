#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "parser/Tokenizer.h"
#include "tests/unit/TestSupport.h"

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// Both readings of a line: the one the shell uses (with SIMD instructions
// where the machine has them) and the byte-by-byte one, which is the whole
// tokenizer elsewhere and is built and tested on every machine.
struct Tokenizer {
  const char* name;
  TokenList (*split)(std::string_view line, TokenList spare);
};
const Tokenizer kTokenizers[] = {{"tokenize", tokenize}, {"tokenizeByBytes", tokenizeByBytes}};

TEST(TokenizerTest, SplitsAtWhitespaceOnly) {
  struct Case {
    const char* label;
    std::string line;
    TokenList tokens;
  };
  const std::vector<Case> cases = {
      {"empty line", "", {}},
      {"only whitespace", " \t\n\v\f\r  ", {}},
      {"one token", "EXIT", {"EXIT"}},
      {"a statement", "SHOW Food ;", {"SHOW", "Food", ";"}},
      {"punctuation is not split off", "SHOW Food;", {"SHOW", "Food;"}},
      {"no split at parentheses or arrows",
       "x<-project (a,b) Food",
       {"x<-project", "(a,b)", "Food"}},
      {"leading and trailing whitespace", "  \tSHOW Food ; \t ", {"SHOW", "Food", ";"}},
      {"every kind of whitespace separates",
       "a b\tc\nd\ve\ff\rg",
       {"a", "b", "c", "d", "e", "f", "g"}},
      {"runs of mixed whitespace", "a \t\r\n\v\f b", {"a", "b"}},
      {"keywords keep their case", "show Food ;", {"show", "Food", ";"}},
      {"quotes do not group", "INSERT \"two words\" ;", {"INSERT", "\"two", "words\"", ";"}},
      {"NUL bytes stay inside tokens", "a\0b c\0"s, {"a\0b"sv, "c\0"sv}},
      {"a lone NUL byte is a token", "\0"s, {"\0"sv}},
      {"NUL between blanks", " \0 "s, {"\0"sv}},
      {"bytes above 127 are not whitespace",
       "a\xa0"
       "b \x85 \xc2\xa0",
       {"a\xa0"
        "b",
        "\x85", "\xc2\xa0"}},
      {"other control bytes are not whitespace",
       "a\x1b"
       "b \x1c",
       {"a\x1b"
        "b",
        "\x1c"}},
  };
  for (const Tokenizer& tokenizer : kTokenizers) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(tokenizer.name) + ": " + c.label);
      EXPECT_EQ(tokenizer.split(c.line, {}), c.tokens);
    }
  }
}

TEST(TokenizerTest, LongLines) {
  std::string line;
  std::vector<std::string> expected;
  for (int i = 0; i < 100000; ++i) {
    expected.push_back(numbered("t", i));
    line += (i % 3 ? " " : "\t \t") + expected.back();
  }
  line += "   ";
  const std::string oneToken(2 * 1024 * 1024, 'z');
  const std::string oneTokenLine = "  " + oneToken + "\n";
  for (const Tokenizer& tokenizer : kTokenizers) {
    SCOPED_TRACE(tokenizer.name);
    const TokenList tokens = tokenizer.split(line, {});
    EXPECT_EQ(std::vector<std::string>(tokens.begin(), tokens.end()), expected);
    EXPECT_EQ(tokenizer.split(oneTokenLine, {}), TokenList{oneToken});
  }
}

// Tokens that start, end or pass over the edges of the 64-byte blocks the
// line is read in, checked against a plain split.
TEST(TokenizerTest, TokensAroundBlockEdges) {
  const auto plainSplit = [](const std::string& line) {
    TokenList tokens;
    size_t at = 0;
    while (at < line.size()) {
      const size_t start = line.find_first_not_of(" \t\n\v\f\r", at);
      if (start == std::string::npos) {
        break;
      }
      const size_t end = std::min(line.find_first_of(" \t\n\v\f\r", start), line.size());
      tokens.push_back(std::string_view(line).substr(start, end - start));
      at = end;
    }
    return tokens;
  };
  for (size_t lead = 0; lead <= 66; ++lead) {
    for (size_t length : {1, 2, 62, 63, 64, 65, 127, 128, 129, 200}) {
      const std::string lines[] = {
          std::string(lead, ' ') + std::string(length, 'a'),
          std::string(lead, ' ') + std::string(length, 'a') + " b " + std::string(length, 'c'),
          std::string(lead, 'd') + std::string(length, ' ') + "e",
      };
      for (const std::string& line : lines) {
        for (const Tokenizer& tokenizer : kTokenizers) {
          ASSERT_EQ(tokenizer.split(line, {}), plainSplit(line))
              << tokenizer.name << ": " << lead << " then " << length;
        }
      }
    }
  }
}

TEST(TokenizerTest, TokensAreViewsOfTheLine) {
  const std::string line = " SHOW  Food ;";
  for (const Tokenizer& tokenizer : kTokenizers) {
    SCOPED_TRACE(tokenizer.name);
    const TokenList tokens = tokenizer.split(line, {});
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].data(), line.data() + 1);
    EXPECT_EQ(tokens[1].data(), line.data() + 7);
    EXPECT_EQ(tokens[2].data(), line.data() + 12);
  }
}

// The SIMD reading classifies 16 bytes at once with unsigned arithmetic; each
// byte value, at each place of a part and of a block, and in runs that fill
// whole parts, must split as the byte-by-byte reading does.
TEST(TokenizerTest, BothReadingsAgreeOnEveryByteEverywhere) {
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    for (size_t length = 1; length <= 80; ++length) {
      const std::string run(length, byte);
      ASSERT_EQ(tokenize(run), tokenizeByBytes(run)) << "byte " << value << " x " << length;
      std::string placed(80, 'x');
      placed[length - 1] = byte;
      ASSERT_EQ(tokenize(placed), tokenizeByBytes(placed))
          << "byte " << value << " at " << length - 1;
    }
  }
}

// The densest lines, one-byte tokens between single blanks, give each block
// the most tokens it can hold; the list is written in the room made for them,
// and a list that served another line, its front dropped, serves the next.
TEST(TokenizerTest, DensestLinesInAListThatServedBefore) {
  for (const Tokenizer& tokenizer : kTokenizers) {
    TokenList spare = tokenizer.split("x y z", {});
    spare.dropFront(1);
    std::string line;
    std::vector<std::string> expected;
    for (size_t length = 1; length <= 200; ++length) {
      if (length % 2 == 1) {
        expected.push_back(std::string(1, static_cast<char>('a' + length % 26)));
      }
      line += length % 2 == 1 ? expected.back() : " ";
      TokenList tokens = tokenizer.split(line, std::move(spare));
      ASSERT_EQ(std::vector<std::string>(tokens.begin(), tokens.end()), expected)
          << tokenizer.name << ", line of " << length << " bytes";
      spare = std::move(tokens);
    }
  }
}

}  // namespace

// The tokenizer reads blocks of bytes at a time; tokens that cross a block's
// edge, and lines of every length around it, split as a byte-by-byte reading
// would.
TEST(TokenizerTest, AgreesWithAByteByByteReading) {
  const std::string alphabet = std::string(" \t\n\v\f\rab;\0\x80\xff\x08\x0e\x1f", 15);
  std::mt19937 random(20261222);
  for (size_t length = 0; length < 300; ++length) {
    for (int round = 0; round < 20; ++round) {
      std::string line;
      for (size_t i = 0; i < length; ++i) {
        line += alphabet[random() % alphabet.size()];
      }
      std::vector<std::string> expected;
      std::string token;
      for (char c : line) {
        bool separates = c == ' ' || (c >= '\t' && c <= '\r');
        if (!separates) {
          token += c;
        } else if (!token.empty()) {
          expected.push_back(token);
          token.clear();
        }
      }
      if (!token.empty()) {
        expected.push_back(token);
      }
      for (const Tokenizer& tokenizer : kTokenizers) {
        const TokenList tokens = tokenizer.split(line, {});
        ASSERT_EQ(std::vector<std::string>(tokens.begin(), tokens.end()), expected)
            << tokenizer.name << ", line of " << length << " bytes";
      }
    }
  }
}

namespace {

// What SpacedTokenScanner gives for bytes: the tokens until it stops, and
// the offset of the end of line it found, or npos.
struct Spaced {
  std::vector<std::string> tokens;
  size_t lineEnd = std::string::npos;
};

Spaced scanSpaced(std::string_view bytes) {
  SpacedTokenScanner scanner(bytes.data(), bytes.data() + bytes.size());
  Spaced got;
  for (std::string_view token = scanner.next(); !token.empty(); token = scanner.next()) {
    got.tokens.emplace_back(token);
  }
  if (const char* end = scanner.lineEnd()) {
    got.lineEnd = static_cast<size_t>(end - bytes.data());
  }
  return got;
}

// Whether line is in the spacing of a load: its tokens, each shorter than
// the scanner's window, with one blank between two, and nothing else.
bool isSpaced(std::string_view line) {
  const TokenList tokens = tokenizeByBytes(line);
  std::string joined;
  for (std::string_view token : tokens) {
    if (token.size() >= SpacedTokenScanner::kWindowBytes) {
      return false;
    }
    if (!joined.empty()) {
      joined += ' ';
    }
    joined += token;
  }
  return !line.empty() && joined == line;
}

}  // namespace

// A line in the spacing of a load is cut as tokenize cuts it, and its end is
// found on the way; a line that leaves that spacing at any byte, by a
// separator put in or in place of a byte, or by a byte taken out, is found
// out. Tokens of every length cross the 16-byte parts and the 64-byte
// windows the scanner reads; one of 64 bytes stops it.
TEST(TokenizerTest, SpacedScannerCutsAsTokenizeOrFindsTheLineOutOfSpacing) {
  const std::string padding(SpacedTokenScanner::kWindowBytes, 'x');  // bytes past the line
  const std::vector<std::string> lines = {
      "INSERT INTO t VALUES FROM ( 12345 , \"" + std::string(40, 'n') + "\" ) ;",
      "a bb ccc dddd " + std::string(15, 'e') + " " + std::string(16, 'f') + " " +
          std::string(17, 'g') + " " + std::string(33, 'h') + " " + std::string(63, 'i') + " ;",
      "j " + std::string(62, 'k') + " " + std::string(64, 'l') + " ;",
      "\x80\xff \x01\x1f\x7f \0;"s,
  };
  size_t checked = 0;
  for (const std::string& line : lines) {
    std::vector<std::string> variants = {line};
    for (size_t at = 0; at <= line.size(); ++at) {
      for (char separator : {' ', '\t', '\n', '\v', '\f', '\r'}) {
        variants.push_back(line.substr(0, at) + separator + line.substr(at));
        if (at < line.size()) {
          variants.push_back(line.substr(0, at) + separator + line.substr(at + 1));
        }
      }
      if (at < line.size()) {
        variants.push_back(line.substr(0, at) + line.substr(at + 1));
      }
    }
    for (const std::string& variant : variants) {
      const std::string bytes = variant + "\n" + padding;
      const std::string first = bytes.substr(0, bytes.find('\n'));
      const Spaced got = scanSpaced(bytes);
      if (isSpaced(first)) {
        const TokenList expected = tokenizeByBytes(first);
        EXPECT_EQ(got.tokens, std::vector<std::string>(expected.begin(), expected.end()))
            << variant;
        EXPECT_EQ(got.lineEnd, first.size()) << variant;
        ++checked;
      } else {
        EXPECT_EQ(got.lineEnd, std::string::npos) << variant;
      }
    }
  }
  EXPECT_GT(checked, 3u) << "lines in the spacing were read";
}

// The scanner reads 64 bytes at a time and none past the end of its bytes:
// a window that would go past that end stops it.
TEST(TokenizerTest, SpacedScannerStopsNearTheEndOfItsBytes) {
  const std::string line = "1 , \"x\" ) ;";
  for (size_t after = 0; after <= 70; ++after) {
    const std::string bytes = line + "\n" + std::string(after, 'x');
    const Spaced got = scanSpaced(bytes);
    // The one window begins at the first token.
    EXPECT_EQ(got.lineEnd != std::string::npos, bytes.size() >= SpacedTokenScanner::kWindowBytes)
        << after;
  }
}
