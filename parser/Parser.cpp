#include "parser/Parser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <new>
#include <string_view>

#include "parser/Exit.h"
#include "parser/ParserMessages.h"
#include "storage/Blanks.h"
#include "storage/OutputBuffer.h"
#include "storage/RunState.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

using Handler = TokenList (*)(TokenList, DBEngine&);

struct Command {
  std::string_view keyword;
  Handler handler;
};

// Tried in this order; the first keyword equal to the first token wins.
constexpr std::array<Command, 9> kCommands{{
    {"INSERT", insertCMD},
    {"CREATE", createCMD},
    {"DELETE", deleteCMD},
    {"UPDATE", updateCMD},
    {"SHOW", showCMD},
    {"EXIT", exitCMD},
    {"OPEN", openCMD},
    {"SAVE", saveCMD},
    {"CLOSE", closeCMD},
}};

constexpr size_t kLongestKeyword = 6;
static_assert(std::all_of(kCommands.begin(), kCommands.end(),
                          [](const Command& c) { return c.keyword.size() <= kLongestKeyword; }));

// Writes kEchoLine, the keyword of a command of kCommands and an end of line
// in one piece: this line comes with every statement of a script.
void echoCommand(std::string_view keyword) {
  constexpr std::string_view kEcho = kEchoLine;
  char line[kEcho.size() + kLongestKeyword + 1];
  std::memcpy(line, kEcho.data(), kEcho.size());
  std::memcpy(line + kEcho.size(), keyword.data(), keyword.size());
  line[kEcho.size() + keyword.size()] = '\n';
  writeText(std::cout, std::string_view(line, kEcho.size() + keyword.size() + 1));
}

constexpr size_t kBlockBytes = 64;
constexpr size_t kPartBytes = 16;

// Bit i set when part[i] separates tokens, for the kPartBytes bytes of part.
uint32_t partMask(const char* part) {
#ifdef __SSE2__
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(part));
  const __m128i blank = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
  // Tab, newline, vertical tab, form feed and carriage return are 9 to 13.
  const __m128i fromTab = _mm_sub_epi8(bytes, _mm_set1_epi8('\t'));
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(fromTab, _mm_set1_epi8(4)), fromTab);
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(blank, control)));
#else
  uint32_t mask = 0;
  for (size_t i = 0; i < kPartBytes; ++i) {
    mask |= uint32_t{isTokenSeparator(part[i])} << i;
  }
  return mask;
#endif
}

// Bit i set when byte base + i of the line separates tokens or lies past its
// end, for the kBlockBytes bytes from base. Reads no byte outside the line: a
// short last part is read as the kPartBytes bytes that end the line, when the
// line has that many.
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

}  // namespace

TokenList tokenize(std::string_view line, TokenList spare) {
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
    const uint64_t separators = blockMask(begin, size, base);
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

bool parse(std::string_view line, DBEngine& engine) {
  std::string_view logged;
  try {
    logged = engine.storeCommands(line);
  } catch (const std::bad_alloc&) {
    return false;  // the log must hold every line that ran
  }
  // The list of the line before serves this one; a line that OPEN replays
  // while this one runs finds it lent out and makes its own.
  ScratchList<std::string_view>& scratch = engine.runState().tokens;
  try {
    scratch.giveBack(par_line(tokenize(logged, scratch.take()), engine));
  } catch (const std::bad_alloc&) {
    // A statement that asks for more memory than there is (a huge cross
    // product, say) fails alone; tables it was building are dropped.
    std::cout << kOutOfMemory;
  }
  return true;
}

TokenList par_line(TokenList tokens, DBEngine& engine) {
  if (tokens.empty()) {
    return tokens;  // a blank line: logged, otherwise passed over
  }
  if (tokens.back() != ";") {
    std::cout << kMissingSemicolon;
    return tokens;
  }
  for (const Command& command : kCommands) {
    if (tokens.front() == command.keyword) {
      echoCommand(command.keyword);
      tokens.erase(tokens.begin());
      return command.handler(std::move(tokens), engine);
    }
  }
  if (tokens.size() >= 2 && tokens[1] == "<-") {
    std::cout << kPassingQuery;
    return query(std::move(tokens), engine);
  }
  std::cout << kNotACommand;
  exitProcess(1);
}

TokenList stopWith(const char* message, TokenCursor& cursor) {
  std::cout << message;
  return cursor.rest();
}

std::optional<PRelation> readTableName(TokenCursor& cursor) {
  if (cursor.atStatementEnd()) {
    std::cout << kNoTableName;
    return std::nullopt;
  }
  return PRelation(std::string(cursor.next()));
}

void displayTokenList(const TokenList& tokens) {
  std::cout << "TokenList: \n";
  for (std::string_view token : tokens) {
    std::cout << token << '\n';
  }
}

TokenList exitCMD(TokenList, DBEngine&) {
  exitProcess(0);
}
