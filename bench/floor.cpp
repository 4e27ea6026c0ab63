// The floor: the least work any implementation of the shell does per input
// line. It reads standard input line by line, keeps every raw line (the shell
// must keep its whole command log), splits the line on whitespace, writes a
// 60-byte echo through buffered output, and keeps the values of each
// "INSERT ... ( v1 , v2 ... )" line in one vector of strings per column.
// "OPEN name ;" replays name.txt through the same path and "SAVE name ;"
// writes the kept lines to name.txt, so the file workloads have a floor too.
// The last line of output counts what was kept, for the runner's check.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Exactly 60 bytes including the end of line.
constexpr char kEcho[] = "Enter DBMS Commands: \nPassing the following arguments: okay\n";
static_assert(sizeof(kEcho) - 1 == 60);

struct Floor {
  std::vector<std::string> log;
  std::vector<std::vector<std::string>> columns;
  std::vector<std::string> tokens;
  size_t rows = 0;

  void split(const std::string& line) {
    tokens.clear();
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
      while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
        ++i;
      }
      size_t start = i;
      while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
        ++i;
      }
      if (i > start) {
        tokens.emplace_back(line, start, i - start);
      }
    }
  }

  void keepValues() {
    size_t column = 0;
    bool inside = false;
    for (std::string& token : tokens) {
      if (!inside) {
        inside = token == "(";
        continue;
      }
      if (token == ")") {
        break;
      }
      if (token == ",") {
        continue;
      }
      if (columns.size() <= column) {
        columns.emplace_back();
      }
      columns[column++].push_back(std::move(token));
    }
    ++rows;
  }

  void save(const std::string& name) const {
    std::ofstream out(name + ".txt", std::ios::binary | std::ios::trunc);
    for (size_t i = 0; i + 1 < log.size(); ++i) {
      const std::string& line = log[i];
      if (line.rfind("SAVE", 0) == 0 || line.rfind("SHOW", 0) == 0 || line.rfind("OPEN", 0) == 0 ||
          line.rfind("CLOSE", 0) == 0) {
        continue;
      }
      out << line << '\n';
    }
  }

  void replay(const std::string& name) {
    std::ifstream in(name + ".txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      handle(line);
    }
  }

  void handle(const std::string& line) {
    log.push_back(line);
    split(line);
    std::cout.write(kEcho, sizeof(kEcho) - 1);
    if (tokens.empty()) {
      return;
    }
    if (tokens[0] == "INSERT") {
      keepValues();
    } else if (tokens[0] == "OPEN" && tokens.size() > 1) {
      replay(tokens[1]);
    } else if (tokens[0] == "SAVE" && tokens.size() > 1) {
      save(tokens[1]);
    }
  }
};

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  static char outBuffer[1 << 16];
  std::cout.rdbuf()->pubsetbuf(outBuffer, sizeof(outBuffer));
  Floor floor;
  std::string line;
  while (std::getline(std::cin, line)) {
    floor.handle(line);
  }
  std::cout << "floor: " << floor.log.size() << " lines " << floor.rows << " rows\n";
  return 0;
}
