/*
 * Checks what is offered to complete a half-typed statement. The text before the cursor decides
 * the sources, the sources and the engine's tables give the words, and the words are laid out in
 * rows that fit a window. Names of database files come from reading a directory, which the test
 * fills with good and bad candidates.
 */
#include "app/Completion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "storage/Keywords.h"
#include "tests/unit/ScratchDirectory.h"

namespace {

using Words = std::vector<std::string>;
using Views = std::vector<std::string_view>;

// The keyword lists are copied into vectors so that they can stand in the expected sources below.
const Views kStatements(kStatementKeywords.begin(), kStatementKeywords.end());
const Views kExpressions(kExpressionKeywords.begin(), kExpressionKeywords.end());
const Views kInside(kStatementWords.begin(), kStatementWords.end());

struct ContextCase {
  const char* before;
  CompletionSources sources;
};

TEST(Completion, FollowsThePlaceInTheStatement) {
  const ContextCase cases[] = {
      {"", {kStatements, false, false}},
      {"  ", {kStatements, false, false}},
      {"SHOW ", {kExpressions, true, false}},
      {"x <- ", {kExpressions, true, false}},
      {"INSERT INTO x VALUES FROM RELATION ", {kExpressions, true, false}},
      {"CLOSE ", {{}, true, false}},
      {"UPDATE ", {{}, true, false}},
      {"INSERT INTO ", {{}, true, false}},
      {"DELETE FROM ", {{}, true, false}},
      {"SHOW ( ", {{}, true, false}},
      {"x <- Food * ", {{}, true, false}},
      {"x <- Food + ( MoarFood - ", {{}, true, false}},
      {"SAVE ", {{}, false, true}},
      {"OPEN ", {{}, false, true}},
      {"CREATE ", {{"TABLE"}, false, false}},
      {"INSERT ", {{"INTO"}, false, false}},
      {"DELETE ", {{"FROM"}, false, false}},
      {"x <- project ( ", {{}, false, false}},  // column names are not offered
      {"CREATE TABLE t ( ", {kInside, true, false}},
      {"SHOW Food ", {kInside, true, false}},
  };
  for (const ContextCase& c : cases) {
    EXPECT_EQ(completionSources(c.before), c.sources) << '"' << c.before << '"';
  }
}

TEST(Completion, OffersOnlyNamesATokenCanSpell) {
  EXPECT_TRUE(isTokenSpellable("Food"));
  EXPECT_FALSE(isTokenSpellable(""));
  EXPECT_FALSE(isTokenSpellable("Food Projection"));
  EXPECT_FALSE(isTokenSpellable("a\tb"));

  DBEngine engine;
  engine.createTable("Food", {Attribute("a", "INTEGER", true)});
  engine.createTable("Food Projection", {Attribute("a", "INTEGER", true)});
  // Keywords come first and table names after them. "Food Projection" is missing because the space
  // would split it into two tokens.
  EXPECT_EQ(completionWords("SHOW ", engine), (Words{"project", "select", "rename", "Food"}));
  EXPECT_EQ(completionWords("CLOSE ", engine), Words{"Food"});
}

TEST(Completion, DatabaseFilesWithoutTheirEnding) {
  ScratchDirectory directory;
  // Two of these names do end in .txt but are still left out: ".txt" leaves nothing before the
  // ending, and "two words" is not a single token.
  for (const char* name : {"shop.txt", "b.txt", "notes.md", ".txt", "two words.txt", "txt"}) {
    directory.put(name, "x\n");
  }
  ASSERT_EQ(::mkdir(directory.at("folder.txt").c_str(), 0700), 0);
  // A link to a regular file counts as a file, while the folder and the link that leads nowhere do
  // not.
  ASSERT_EQ(::symlink("shop.txt", directory.at("link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", directory.at("dangling.txt").c_str()), 0);
  // The order in which a directory lists its files is not fixed, so the names are sorted before
  // comparing.
  Words names = databaseFileNames(directory.path.c_str());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Words{"b", "link", "shop"}));
  EXPECT_TRUE(databaseFileNames(directory.at("none").c_str()).empty());
}

struct RowsCase {
  const char* label;
  Words words;
  size_t width;
  Words rows;
};

TEST(Completion, CandidatesInColumnsThatFitTheWindow) {
  // A cell is as wide as the longest word plus a gap of two, and the last column has no gap. Five
  // one-letter words in width 7 make three columns, 3 + 3 + 1, and so two rows. In the last case
  // the longest word is 4 columns wide, so two columns take 4 + 2 + 4 = 10; counted as 6 bytes it
  // would not fit.
  const RowsCase cases[] = {
      {"none", {}, 80, {}},
      {"one row when all fit", {"SAVE", "SHOW", "SELECT"}, 80, {"SAVE    SHOW    SELECT"}},
      {"down, then across", {"a", "b", "c", "d", "e"}, 7, {"a  c  e", "b  d"}},
      {"the last column needs no gap", {"ab", "cd"}, 6, {"ab  cd"}},
      {"one column when the window is narrow", {"Food", "MoarFood"}, 5, {"Food", "MoarFood"}},
      {"a wide character takes two columns",
       {"\xe6\x97\xa5\xe6\x9c\xac", "ab", "cd"},
       10,
       {"\xe6\x97\xa5\xe6\x9c\xac  cd", "ab"}},
  };
  for (const RowsCase& c : cases) {
    EXPECT_EQ(candidateRows(c.words, c.width), c.rows) << c.label;
  }
}

}  // namespace
