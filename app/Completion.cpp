/*
 * Works out what Tab can offer after the part of a line already typed, and lays candidates out in
 * columns. The text is split into tokens; the last token is checked first for a place inside an
 * expression, then the statement's keyword and the number of tokens decide, and what neither
 * settles gets the general statement words and the table names. completionWords turns the chosen
 * sources into strings of its own, while candidateRows arranges whatever list of words it is
 * given.
 */
#include "app/Completion.h"

#include <algorithm>
#include <array>
#include <optional>

#include "app/TextWidth.h"
#include "storage/Blanks.h"
#include "storage/DatabaseFile.h"
#include "storage/Keywords.h"

namespace {

constexpr size_t kColumnGap = 2;

// The tokens are views into text, so they must not outlive it.
std::vector<std::string_view> tokensOf(std::string_view text) {
  std::vector<std::string_view> tokens;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && isTokenSeparator(text[at])) {
      ++at;
    }
    const size_t start = at;
    while (at < text.size() && !isTokenSeparator(text[at])) {
      ++at;
    }
    // After trailing separators start is already the end of the text, and no empty token may be
    // added.
    if (at > start) {
      tokens.push_back(text.substr(start, at - start));
    }
  }
  return tokens;
}

template <size_t N>
std::vector<std::string_view> listOf(const std::array<std::string_view, N>& words) {
  return {words.begin(), words.end()};
}

CompletionSources tables() {
  return {.keywords = {}, .tables = true};
}

CompletionSources expressionStart() {
  return {.keywords = listOf(kExpressionKeywords), .tables = true};
}

// The places right after a statement's keyword, and after its second word.
std::optional<CompletionSources> afterKeyword(const std::vector<std::string_view>& tokens) {
  const std::string_view keyword = tokens.front();
  if (tokens.size() == 1) {
    if (keyword == kShowKeyword) {
      return expressionStart();
    }
    if (keyword == kCloseKeyword || keyword == kUpdateKeyword) {
      return tables();
    }
    if (keyword == kSaveKeyword || keyword == kOpenKeyword) {
      return CompletionSources{.keywords = {}, .files = true};
    }
    if (keyword == kCreateKeyword) {
      return CompletionSources{.keywords = {kTableWord}};
    }
    if (keyword == kInsertKeyword) {
      return CompletionSources{.keywords = {kIntoWord}};
    }
    if (keyword == kDeleteKeyword) {
      return CompletionSources{.keywords = {kFromWord}};
    }
  }
  if (tokens.size() == 2 && ((keyword == kInsertKeyword && tokens[1] == kIntoWord) ||
                             (keyword == kDeleteKeyword && tokens[1] == kFromWord))) {
    return tables();
  }
  return std::nullopt;
}

// Inside an expression: after "<-", "(" and an operator. CREATE, UPDATE
// and DELETE hold no expression, and "project (" is followed by column
// names, which are not offered.
std::optional<CompletionSources> inExpression(const std::vector<std::string_view>& tokens) {
  const std::string_view keyword = tokens.front();
  // No answer here still lets afterKeyword have its turn, so DELETE alone goes on to offer FROM.
  if (keyword == kCreateKeyword || keyword == kUpdateKeyword || keyword == kDeleteKeyword) {
    return std::nullopt;
  }
  const std::string_view last = tokens.back();
  if (last == "<-" || (last == kRelationWord && keyword == kInsertKeyword)) {
    return expressionStart();
  }
  if (last == "(") {
    const bool columns = tokens.size() >= 2 && tokens[tokens.size() - 2] == kProjectKeyword;
    // Empty sources are an answer, unlike nullopt: they keep completionSources from falling back
    // to the general words.
    return columns ? CompletionSources{} : tables();
  }
  if (last == "+" || last == "-" || last == "*") {
    return tables();
  }
  return std::nullopt;
}

}  // namespace

CompletionSources completionSources(std::string_view before) {
  const std::vector<std::string_view> tokens = tokensOf(before);
  if (tokens.empty()) {
    return {.keywords = listOf(kStatementKeywords)};
  }
  if (std::optional<CompletionSources> sources = inExpression(tokens)) {
    return *sources;
  }
  if (std::optional<CompletionSources> sources = afterKeyword(tokens)) {
    return *sources;
  }
  return {.keywords = listOf(kStatementWords), .tables = true};
}

std::vector<std::string> completionWords(std::string_view before, const DBEngine& engine) {
  const CompletionSources sources = completionSources(before);
  std::vector<std::string> words(sources.keywords.begin(), sources.keywords.end());
  if (sources.tables) {
    for (std::string& name : engine.tableNames()) {
      if (isTokenSpellable(name)) {
        words.push_back(std::move(name));
      }
    }
  }
  if (sources.files) {
    for (std::string& name : databaseFileNames(".")) {
      words.push_back(std::move(name));
    }
  }
  return words;
}

std::vector<std::string> candidateRows(const std::vector<std::string>& words, size_t width) {
  if (words.empty()) {
    return {};
  }
  size_t widest = 0;
  for (const std::string& word : words) {
    widest = std::max(widest, displayWidth(word, 0, word.size()));
  }
  // The gap keeps a cell from being zero wide, even if every word is empty. With a widest word of
  // 8 a cell is 10, and a width of 78 holds (78 + 2) / 10 = 8 columns.
  const size_t cell = widest + kColumnGap;
  // The last column needs no gap after it.
  const size_t columns = std::max<size_t>(1, (width + kColumnGap) / cell);
  // Rounded up: 10 words in 4 columns need (10 + 3) / 4 = 3 rows, and the last word, i = 9, lands
  // in row 0 of column 3.
  const size_t rows = (words.size() + columns - 1) / columns;
  std::vector<std::string> shown(rows);
  // Screen columns filled in each row, which can differ from the bytes in its string.
  std::vector<size_t> used(rows, 0);
  for (size_t i = 0; i < words.size(); ++i) {
    const size_t row = i % rows;
    const size_t column = i / rows;
    if (column > 0) {
      // Cannot go below zero: the cell before ends at least kColumnGap short of this column's
      // start.
      shown[row].append(column * cell - used[row], ' ');
      used[row] = column * cell;
    }
    shown[row] += words[i];
    used[row] += displayWidth(words[i], 0, words[i].size());
  }
  return shown;
}
