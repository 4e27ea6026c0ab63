/*
 * Checks a log that keeps its entries as text in runs, with one '\n' after each entry. Appending
 * copies a line into the log's own store, unless the line is lasting text such as mappedText
 * gives, which is logged where it lies. The tests compare logEntries with a plain list of what was
 * appended, and use runs() to see where one run ends and the next begins.
 */
#include "storage/CommandLog.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/unit/TestSupport.h"

namespace {

// The bytes of the log's runs: its text with one '\n' an entry.
size_t runBytes(const CommandLog& log) {
  size_t bytes = 0;
  for (const CommandLog::Run& run : log.runs()) {
    bytes += run.text().size();
  }
  return bytes;
}

TEST(CommandLogTest, EntriesStayIntactWhileTheLogGrows) {
  CommandLog log;
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(log.newest(), "");
  log.append("");
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(logEntries(log), std::vector<std::string_view>{""});

  // This view is taken before the log grows by several MiB and is read again at the end, so it
  // fails if growing moves or frees text already logged.
  const std::string_view early = log.append("first ;").view();
  std::vector<std::string> expected = {"", "first ;"};
  // Lengths around every likely block size and well past a MiB.
  std::vector<std::string> big;
  for (const size_t length : {size_t{3} * 1024 * 1024 + 17, size_t{1} << 20, (size_t{1} << 20) + 1,
                              (size_t{1} << 20) - 1, size_t{65536}, size_t{65537}, size_t{65533},
                              size_t{65534}, size_t{4096}, size_t{4097}, size_t{1} << 21}) {
    // The fill letter changes with each length, so entries swapped or overwritten by one another
    // are noticed. The "!" adds a byte: length 4096 makes an entry of 4097 bytes, or 4098 with its
    // newline.
    expected.push_back(std::string(length, static_cast<char>('a' + big.size())) + "!");
    big.push_back(expected.back());
    EXPECT_TRUE(log.append(expected.back()).view() == expected.back()) << "the entry handed back";
    // A short entry follows each long one, so the log must also go on correctly after a block made
    // for a long entry.
    expected.push_back("x");
    log.append("x");
  }
  for (int i = 0; i < 20000; ++i) {
    expected.push_back("INSERT INTO T VALUES FROM ( " + std::to_string(i) + " ) ;");
    log.append(expected.back());
  }
  expected.push_back("");
  log.append("");
  expected.push_back("last ;");
  log.append("last ;");

  EXPECT_EQ(early, "first ;");
  ASSERT_EQ(log.size(), expected.size());
  const std::vector<std::string_view> entries = logEntries(log);
  ASSERT_EQ(entries.size(), expected.size());
  size_t text = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_TRUE(entries[i] == expected[i]) << "entry " << i;
    text += expected[i].size();
  }
  EXPECT_EQ(log.newest(), "last ;");
  EXPECT_EQ(runBytes(log), text + expected.size()) << "one byte an entry beyond its text";
  // A long entry has a block of its own, and the next one goes back to the
  // block before; short ones fill blocks one after another.
  EXPECT_LE(log.runs().size(), 3 * big.size() + 20);
}

TEST(CommandLogTest, AppendCopiesTheLine) {
  CommandLog log;
  std::string line = "SHOW Food ;";
  log.append(line);
  line.assign("overwritten");
  EXPECT_EQ(logEntries(log), std::vector<std::string_view>{"SHOW Food ;"});
}

TEST(CommandLogTest, ALineThatDoesNotFitWhereTheLastEndedStartsARun) {
  CommandLog log;
  std::vector<std::string> expected;
  // Enough text to fill any block the log's store may be at.
  for (size_t i = 0; log.runs().size() < 2; ++i) {
    ASSERT_LT(i, size_t{1} << 22) << "the log never left its first block";
    expected.push_back(numbered("INSERT INTO t VALUES FROM ( ", static_cast<long long>(i)) +
                       " ) ;");
    log.append(expected.back());
  }
  const std::string_view first = log.runs()[0].text();
  const std::string_view second = log.runs()[1].text();
  EXPECT_EQ(second, expected.back() + "\n") << "the line that did not fit begins the new run";
  EXPECT_EQ(first.back(), '\n');
  EXPECT_EQ(logEntries(log), std::vector<std::string_view>(expected.begin(), expected.end()));
}

TEST(CommandLogTest, ALastingLineIsLoggedWhereItLiesAndContinuesItsRun) {
  const std::string_view text = mappedText("CREATE TABLE t ( a INTEGER ) ;\nSHOW t ;\nlast ;\n");
  const std::string_view create = text.substr(0, text.find('\n'));
  // The text is cut by position: create is 30 bytes, its newline is skipped, and "SHOW t ;" is the
  // next 8. The views must point into text itself, as the checks below compare addresses.
  const std::string_view show = text.substr(create.size() + 1, 8);
  const std::string_view last = text.substr(text.size() - 7, 6);
  CommandLog log;
  log.append("copied ;");
  EXPECT_EQ(log.append(create).view().data(), create.data()) << "no copy";
  EXPECT_EQ(log.append(show).view().data(), show.data());
  ASSERT_EQ(log.runs().size(), 2u);
  // The run holds both lines with both newlines: 30 + 8 + 2 = 40 bytes.
  EXPECT_EQ(log.runs()[1].text(), text.substr(0, create.size() + show.size() + 2))
      << "a line right after the run's last one continues it";
  log.append("between ;");
  log.append(last);
  // The four runs are "copied ;", then create with show, then "between ;", then last.
  EXPECT_EQ(log.runs().size(), 4u) << "a copied line and a line that does not follow start runs";
  EXPECT_EQ(log.size(), 5u);
  EXPECT_EQ(logEntries(log),
            (std::vector<std::string_view>{"copied ;", create, show, "between ;", last}));
  const std::string_view part = last.substr(0, 4);
  EXPECT_EQ(log.keptPart(part).view().data(), part.data()) << "the newest entry, where it lies";
}

TEST(CommandLogTest, APartOfTheNewestEntryIsKeptWhereItLies) {
  CommandLog log;
  log.append("INSERT INTO t VALUES FROM ( 1 ) ;");
  const std::string_view line = log.append("INSERT INTO t VALUES FROM ( \"x\" ) ;").view();
  const std::string_view value = line.substr(line.find('x'), 1);
  EXPECT_EQ(log.keptPart(value).view().data(), value.data()) << "no copy";
  EXPECT_EQ(log.keptPart(line).view().data(), line.data());
  EXPECT_EQ(log.keptPart(line.substr(line.size())).view(), "");

  const std::string_view older = logEntries(log)[0];
  KeptText copied;
  // With assertions on, the statement runs in a child process, so copied stays empty here and the
  // checks below are skipped. Without them it runs in this process and copied is filled.
  EXPECT_DEBUG_DEATH(copied = log.keptPart(older.substr(0, 6)), "newest log entry");
  if (!copied.empty()) {  // a build without assertions keeps a copy instead
    EXPECT_EQ(copied.view(), "INSERT");
    EXPECT_NE(copied.view().data(), older.data());
  }
}

}  // namespace
