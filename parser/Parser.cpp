#include "parser/Parser.h"

#include <array>
#include <iostream>
#include <string_view>

#include "parser/Exit.h"
#include "parser/ParserMessages.h"

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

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
  TokenList tokens;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    while (i < n && isBlank(line[i])) {
      ++i;
    }
    size_t start = i;
    while (i < n && !isBlank(line[i])) {
      ++i;
    }
    if (i > start) {
      tokens.emplace_back(line, start, i - start);
    }
  }
  return tokens;
}

void parse(std::string line, DBEngine& engine) {
  engine.storeCommands(line);
  par_line(tokenize(line), engine);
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
