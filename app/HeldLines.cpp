#include "app/HeldLines.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <iostream>
#include <string_view>

#include "app/TerminalOutput.h"
#include "storage/OutputBuffer.h"
#include "storage/TerminalSide.h"

namespace {

// Hints are dimmed with plain SGR sequences.
constexpr std::string_view kDim = "\x1b[2m";
constexpr std::string_view kPlain = "\x1b[0m";
constexpr std::string_view kBlanks =
    "                                                                ";

// The terminal and the engine the questions and hints are for.
struct Asking {
  TerminalLines* terminal = nullptr;
  const DBEngine* engine = nullptr;
};
Asking asking;

// What startFreshRow writes, in the statement's output, so that it acts
// where the output is (held output is shown later).
void writeFreshRow() {
  for (size_t left = terminalColumns(STDOUT_FILENO); left > 0;) {
    const size_t part = std::min(left, kBlanks.size());
    writeText(std::cout, kBlanks.substr(0, part));
    left -= part;
  }
  writeText(std::cout, "\r");
}

// A hint on a row of its own, below a message that may not have ended its
// line. Inside a replay it names the line it came from. Written in pieces,
// with no memory asked for: a run that ends for want of it still has its
// hints.
void writeHint(std::string_view hint) {
  const ReplayStack& replays = asking.engine->runState().replays;
  if (hint.empty() && replays.empty()) {
    return;  // nothing to say
  }
  writeFreshRow();
  writeText(std::cout, kDim);
  writeText(std::cout, hint);
  if (!replays.empty()) {
    const ReplayedFile& place = replays.entries().back();
    char number[24];
    const char* end = std::to_chars(number, number + sizeof number, place.line).ptr;
    writeText(std::cout, hint.empty() ? "from line " : " (from line ");
    writeText(std::cout, std::string_view(number, static_cast<size_t>(end - number)));
    writeText(std::cout, " of ");
    writeText(std::cout, place.name);
    writeText(std::cout, hint.empty() ? "" : ")");
  }
  writeText(std::cout, kPlain);
  writeText(std::cout, "\n");
}

Answer askAtTerminal(std::string_view notice) {
  return asking.terminal->ask(notice);
}

constexpr TerminalSide kSide{writeHint, askAtTerminal};

}  // namespace

void installTerminalSideAt(TerminalLines& terminal, const DBEngine& engine) {
  asking = {&terminal, &engine};
  installTerminalSide(&kSide);
}
