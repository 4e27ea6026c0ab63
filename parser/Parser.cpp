#include "parser/Parser.h"

#include <array>
#include <iostream>
#include <new>
#include <string_view>

#include "parser/Exit.h"
#include "parser/ParserMessages.h"
#include "storage/Blanks.h"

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

TokenList tokenize(const std::string& line) {
  const char* const end = line.data() + line.size();
  size_t count = 0;
  for (const char* c = line.data(); c != end;) {
    while (c != end && isBlank(*c)) {
      ++c;
    }
    count += c != end;
    while (c != end && !isBlank(*c)) {
      ++c;
    }
  }
  TokenList tokens;
  tokens.reserve(count);
  for (const char* c = line.data(); c != end;) {
    while (c != end && isBlank(*c)) {
      ++c;
    }
    const char* start = c;
    while (c != end && !isBlank(*c)) {
      ++c;
    }
    if (c != start) {
      tokens.emplace_back(start, c);
    }
  }
  return tokens;
}

bool parse(std::string line, DBEngine& engine) {
  try {
    engine.storeCommands(line);
  } catch (const std::bad_alloc&) {
    return false;  // the log must hold every line that ran
  }
  try {
    par_line(tokenize(line), engine);
  } catch (const std::bad_alloc&) {
    // A statement that asks for more memory than there is (a huge cross
    // product, say) fails alone; tables it was building are dropped.
    std::cout << kOutOfMemory;
  }
  return true;
}

void par_line(TokenList tokens, DBEngine& engine) {
  if (tokens.empty()) {
    return;  // a blank line: logged, otherwise passed over
  }
  if (tokens.back() != ";") {
    std::cout << kMissingSemicolon;
    return;
  }
  for (const Command& command : kCommands) {
    if (tokens.front() == command.keyword) {
      std::cout << kEchoLine << command.keyword << '\n';
      tokens.erase(tokens.begin());
      command.handler(std::move(tokens), engine);
      return;
    }
  }
  if (tokens.size() >= 2 && tokens[1] == "<-") {
    std::cout << kPassingQuery;
    query(std::move(tokens), engine);
    return;
  }
  std::cout << kNotACommand;
  exitProcess(1);
}

void displayTokenList(const TokenList& tokens) {
  std::cout << "TokenList: \n";
  for (const std::string& token : tokens) {
    std::cout << token << '\n';
  }
}

TokenList exitCMD(TokenList, DBEngine&) {
  exitProcess(0);
}
