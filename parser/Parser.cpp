#include "parser/Parser.h"

#include <array>
#include <iostream>
#include <new>
#include <string_view>

#include "parser/Exit.h"
#include "parser/ParserMessages.h"
#include "storage/Blanks.h"
#include "storage/OutputBuffer.h"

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

}  // namespace

TokenList tokenize(std::string_view line, TokenList spare) {
  TokenList tokens = std::move(spare);
  tokens.clear();
  const char* c = line.data();
  const char* const end = c + line.size();
  for (;;) {
    while (c != end && isTokenSeparator(*c)) {
      ++c;
    }
    if (c == end) {
      return tokens;
    }
    const char* start = c;
    while (c != end && !isTokenSeparator(*c)) {
      ++c;
    }
    tokens.emplace_back(start, static_cast<size_t>(c - start));
  }
}

void parse(std::string_view line, DBEngine& engine) {
  // The list of the line before, whose storage serves this one. A line that
  // OPEN replays finds it taken and makes its own.
  static TokenList spare;
  std::string_view logged = engine.storeCommands(line);
  try {
    spare = par_line(tokenize(logged, std::move(spare)), engine);
  } catch (const std::bad_alloc&) {
    // A statement that asks for more memory than there is (a huge cross
    // product, say) fails alone; tables it was building are dropped.
    std::cout << kOutOfMemory;
  }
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
      writeText(std::cout, kEchoLine);
      writeText(std::cout, command.keyword);
      writeText(std::cout, "\n");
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
