// The shell's hold decisions, for the property test: reads lines as the
// shell does off a terminal, but with a terminal side whose questions this
// probe answers. Before each line it writes "line N" to standard error. At
// the question a mistake asks it writes "ends" and goes back; once the line
// is over (withdrawn, or its replays stopped) it writes "same" when the
// tables, the command log and the files are as they were before the typed
// line (for a line of a replay: when the question came, the log less the
// line that asked), or "changed: " and what changed, and ends with status 1,
// as the line would have ended the run. SAVE's
// question is answered "y", as a piped SAVE replaces the file.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

#include "app/PlainLines.h"
#include "app/Shell.h"
#include "parser/Exit.h"
#include "parser/Parser.h"
#include "parser/ParserMessages.h"
#include "storage/OutputBuffer.h"
#include "storage/TerminalSide.h"
#include "storage/WriteAll.h"

namespace {

void say(const std::string& text) {
  (void)writeAll(STDERR_FILENO, text + "\n");
}

// What a withdrawn line must leave as it was.
struct Snapshot {
  std::string tables;
  std::string log;
  std::map<std::string, std::string> files;
};

DBEngine* engine = nullptr;
bool asked = false;
Snapshot beforeLine;
Snapshot expected;

std::string tablesText(const DBEngine& db) {
  std::string text;
  for (const Relation& table : db.getRelations()) {
    text += "table ";
    text += table.getTableName();
    text += '\n';
    for (const Attribute& column : table.columns()) {
      text += ' ';
      text += column.nameText();
      text += ' ';
      text += column.displayType();
      text += column.isKey() ? " key" : "";
      for (int32_t row = 0; row < column.getSize(); ++row) {
        text += '|';
        text += column.cell(row);
      }
      text += "\n";
    }
  }
  return text;
}

// The log's entries, less the newest `leftOut`.
std::string logText(const DBEngine& db, size_t leftOut) {
  std::string text;
  for (const CommandLog::Run& run : db.commandLog().runs()) {
    text += run.text();
  }
  for (size_t i = 0; i < leftOut && !text.empty(); ++i) {
    const size_t end = text.rfind('\n', text.size() - 2);
    text.resize(end == std::string::npos ? 0 : end + 1);
  }
  return text;
}

std::map<std::string, std::string> filesHere() {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return files;
}

void noHint(std::string_view) {}

Answer answer(std::string_view notice) {
  if (notice.ends_with(kReplaceQuestion)) {
    return Answer::kYes;
  }
  say("ends");
  asked = true;
  expected = engine->runState().replays.empty()
                 ? beforeLine
                 : Snapshot{tablesText(*engine), logText(*engine, 1), filesHere()};
  return Answer::kNo;
}

constexpr TerminalSide kProbeSide{noHint, answer};

// What differs from what a withdrawn line must leave.
std::string changes() {
  std::string what;
  if (tablesText(*engine) != expected.tables) {
    what += " tables";
  }
  if (logText(*engine, 0) != expected.log) {
    what += " log";
  }
  if (filesHere() != expected.files) {
    what += " files";
  }
  return what;
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  std::cout.rdbuf(new OutputBuffer(STDOUT_FILENO));
  DBEngine db;
  engine = &db;
  buildSampleDatabase(db);
  installTerminalSide(&kProbeSide);
  PlainLines input(STDIN_FILENO, "");
  std::string_view line;
  for (size_t number = 1; input.nextLine(line); ++number) {
    say("line " + std::to_string(number));
    beforeLine = {tablesText(db), logText(db, 0), filesHere()};
    parse(line, db);
    if (asked) {
      const std::string changed = changes();
      say(changed.empty() ? "same" : "changed:" + changed);
      exitProcess(1);
    }
  }
  exitProcess(0);
}
