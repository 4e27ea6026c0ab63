#include "storage/TextList.h"
#include "storage/TextListImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/unit/TestSupport.h"

namespace {

// count texts: prefix followed by 0, 1, ... in turn.
std::vector<std::string> numberedTexts(const char* prefix, size_t count) {
  std::vector<std::string> texts;
  texts.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    texts.push_back(numbered(prefix, static_cast<long long>(i)));
  }
  return texts;
}

using Views = std::vector<std::string_view>;

// The views of a list of any chunk size, in order.
template <typename List>
Views viewsOf(const List& list) {
  Views views;
  for (size_t i = 0; i < list.size(); ++i) {
    views.push_back(list[i]);
  }
  return views;
}

// Texts of every kind a handle must carry: empty, short, the longest that
// fits in a handle, and ones too long for it, which go to the side list.
const std::string kShort = "name17";
const std::string kLongestPacked(0xfffe, 'p');
const std::string kOutsized(0xffff, 'o');
const std::string kHuge(1 << 20, 'h');

TextList listOf(const Views& views) {
  TextList list;
  for (std::string_view view : views) {
    list.push(view);
  }
  return list;
}

TEST(TextListTest, EveryKindOfTextComesBackAsTheSameView) {
  const Views views = {kShort, "", kLongestPacked, kOutsized, kShort, kHuge, kShort};
  const TextList list = listOf(views);
  ASSERT_EQ(list.size(), views.size());
  for (size_t i = 0; i < views.size(); ++i) {
    EXPECT_EQ(list[i].data(), views[i].data()) << i << ": the view itself, no copy";
    EXPECT_EQ(list[i].size(), views[i].size()) << i;
  }
}

TEST(TextListTest, CopiesMovesAndAppendsCarryTheSideList) {
  const Views first = {kShort, kOutsized};
  const Views second = {kHuge, "", kShort};
  TextList list = listOf(first);
  const TextList other = listOf(second);

  TextList copy = list;
  list.appendAll(other);
  EXPECT_EQ(viewsOf(list), (Views{kShort, kOutsized, kHuge, "", kShort}));
  EXPECT_EQ(viewsOf(copy), first) << "a copy does not follow the original";

  TextList picked;
  for (size_t i : {4, 2, 1, 0}) {
    picked.pushFrom(list, i);
  }
  EXPECT_EQ(viewsOf(picked), (Views{kShort, kHuge, kOutsized, kShort}));

  TextList repeated;
  repeated.pushRepeated(list, 0, 0);
  EXPECT_TRUE(repeated.empty()) << "nothing, not even a block";
  repeated.pushRepeated(list, 1, 3);
  repeated.pushRepeated(list, 0, 2);
  EXPECT_EQ(viewsOf(repeated), (Views{kOutsized, kOutsized, kOutsized, kShort, kShort}));

  TextList moved = std::move(picked);
  EXPECT_EQ(viewsOf(moved), (Views{kShort, kHuge, kOutsized, kShort}));
  copy = moved;
  EXPECT_EQ(viewsOf(copy), viewsOf(moved));
}

// Copies share their handles until one changes what another sees; every
// change below must stay with the list it was made to.
TEST(TextListTest, CopiesThatShareHandlesChangeApart) {
  const std::string x = "x";
  const std::string y = "y";
  TextList original = listOf({kShort, kOutsized, kShort});
  TextList first = original;
  TextList second = original;
  first.push(x);   // in place, after the shared handles
  second.push(y);  // must not write over first's x
  original.push(kHuge);
  EXPECT_EQ(viewsOf(first), (Views{kShort, kOutsized, kShort, x}));
  EXPECT_EQ(viewsOf(second), (Views{kShort, kOutsized, kShort, y}));
  EXPECT_EQ(viewsOf(original), (Views{kShort, kOutsized, kShort, kHuge}));

  TextList erased = first;
  erased.erase(0);
  EXPECT_EQ(viewsOf(erased), (Views{kOutsized, kShort, x}));
  EXPECT_EQ(viewsOf(first), (Views{kShort, kOutsized, kShort, x}));

  TextList kept = first;
  first.clear();
  first.push(y);
  EXPECT_EQ(viewsOf(kept), (Views{kShort, kOutsized, kShort, x}));
  EXPECT_EQ(viewsOf(first), (Views{y}));

  TextList grown = kept;  // grows past the shared block's room
  for (int i = 0; i < 1000; ++i) {
    grown.pushFrom(kept, static_cast<size_t>(i % 4));
  }
  EXPECT_EQ(grown.size(), 1004u);
  EXPECT_EQ(grown[1003], x);
  EXPECT_EQ(viewsOf(kept), (Views{kShort, kOutsized, kShort, x}));
  kept.appendAll(kept);
  EXPECT_EQ(viewsOf(kept), (Views{kShort, kOutsized, kShort, x, kShort, kOutsized, kShort, x}));
}

TEST(TextListTest, GrowsEraseAndClear) {
  std::vector<std::string> texts = numberedTexts("v", 100'000);
  TextList list;
  for (const std::string& text : texts) {
    list.push(text);
  }
  ASSERT_EQ(list.size(), texts.size());
  for (size_t i = 0; i < texts.size(); i += 997) {
    ASSERT_EQ(list[i], texts[i]);
  }
  list.erase(0);
  list.erase(list.size() - 1);
  EXPECT_EQ(list.size(), texts.size() - 2);
  EXPECT_EQ(list[0], "v1");
  EXPECT_EQ(list[list.size() - 1], texts[texts.size() - 2]);
  list.clear();
  EXPECT_TRUE(list.empty());
  list.push(kOutsized);
  EXPECT_EQ(viewsOf(list), (Views{kOutsized}));
}

// Lists longer than a chunk of handles: copies, appends, erases
// and repeats that start, end or cross at a chunk's edge, each checked
// against a plain vector of the same views.
TEST(TextListTest, ListsLongerThanAChunkChangeApartAtEveryEdge) {
  constexpr size_t kChunk = TextList::kChunkSize;
  std::vector<std::string> texts = numberedTexts("t", 3 * kChunk);
  const Views all(texts.begin(), texts.end());
  const TextList source = listOf(all);

  for (size_t length : {kChunk - 1, kChunk, kChunk + 1, 2 * kChunk + 100}) {
    SCOPED_TRACE(length);
    Views expected(all.begin(), all.begin() + static_cast<ptrdiff_t>(length));
    TextList original = listOf(expected);
    TextList copy = original;

    copy.appendAll(source);  // reads and writes cross chunk edges unaligned
    copy.pushRepeated(source, 7, kChunk + 3);
    Views copyExpected = expected;
    copyExpected.insert(copyExpected.end(), all.begin(), all.end());
    copyExpected.insert(copyExpected.end(), kChunk + 3, all[7]);

    original.push(kShort);  // must not write over the copy's next handle
    original.erase(1);      // every later handle moves up, across the edges
    expected.push_back(kShort);
    expected.erase(expected.begin() + 1);

    EXPECT_EQ(viewsOf(copy), copyExpected);
    EXPECT_EQ(viewsOf(original), expected);

    TextList grown = original;
    grown.reserve(grown.size() + kChunk);
    for (size_t i = 0; i < kChunk; ++i) {
      grown.pushFrom(source, i);
    }
    grown.appendAll(grown);
    EXPECT_EQ(viewsOf(original), expected);
    expected.insert(expected.end(), all.begin(), all.begin() + static_cast<ptrdiff_t>(kChunk));
    Views doubled = expected;
    doubled.insert(doubled.end(), expected.begin(), expected.end());
    EXPECT_EQ(viewsOf(grown), doubled);
  }
}

// A range is appended by copies and by whole shared chunks, depending on
// where it starts and ends against the chunks of both lists: ranges at and
// around every edge, appended to lists that end at and off an edge, must
// read back right and change apart from their source afterwards.
TEST(TextListTest, RangesShareWholeChunksAndChangeApart) {
  constexpr size_t kChunk = TextList::kChunkSize;
  std::vector<std::string> texts = numberedTexts("r", 3 * kChunk + 5);
  const Views all(texts.begin(), texts.end());
  const auto part = [&](size_t begin, size_t end) {
    return Views(all.begin() + static_cast<ptrdiff_t>(begin),
                 all.begin() + static_cast<ptrdiff_t>(end));
  };
  for (size_t already : {size_t{0}, size_t{3}, kChunk - 2, kChunk}) {
    for (size_t begin : {size_t{0}, size_t{1}, size_t{3}, kChunk - 2, kChunk}) {
      for (size_t end : {begin, begin + 1, kChunk + begin - already, 3 * kChunk, 3 * kChunk + 5}) {
        if (end < begin || end > all.size()) {
          continue;
        }
        SCOPED_TRACE(testing::Message() << already << " then " << begin << " to " << end);
        TextList source = listOf(all);
        TextList list = listOf(part(0, already));
        list.appendRange(source, begin, end);
        Views expected = part(0, already);
        const Views range = part(begin, end);
        expected.insert(expected.end(), range.begin(), range.end());
        ASSERT_EQ(viewsOf(list), expected);

        list.push(kShort);
        list.erase(already);
        source.erase(begin);
        source.push(kOutsized);
        expected.push_back(kShort);
        expected.erase(expected.begin() + static_cast<ptrdiff_t>(already));
        Views sourceExpected = all;
        sourceExpected.erase(sourceExpected.begin() + static_cast<ptrdiff_t>(begin));
        sourceExpected.push_back(kOutsized);
        EXPECT_EQ(viewsOf(list), expected);
        EXPECT_EQ(viewsOf(source), sourceExpected);
      }
    }
  }
}

TEST(TextListTest, RangesAfterRoomReservedPastTheEnd) {
  constexpr size_t kChunk = TextList::kChunkSize;
  std::vector<std::string> texts = numberedTexts("s", 2 * kChunk);
  const Views all(texts.begin(), texts.end());
  const TextList source = listOf(all);
  TextList list;
  list.reserve(3 * kChunk);
  list.appendRange(source, 0, 2 * kChunk);
  list.appendRange(source, 0, kChunk);
  Views expected = all;
  expected.insert(expected.end(), all.begin(), all.begin() + static_cast<ptrdiff_t>(kChunk));
  EXPECT_EQ(viewsOf(list), expected);
  EXPECT_EQ(viewsOf(source), all);
}

TEST(TextListTest, RangesCarryTheSideList) {
  const TextList source = listOf({kShort, kOutsized, "", kHuge, kShort});
  TextList list = listOf({kHuge});
  list.appendRange(source, 1, 4);
  list.appendRange(source, 2, 2);
  EXPECT_EQ(viewsOf(list), (Views{kHuge, kOutsized, "", kHuge}));
  list.appendRange(list, 0, 2);
  EXPECT_EQ(viewsOf(list), (Views{kHuge, kOutsized, "", kHuge, kHuge, kOutsized}));
}

// Every change, made at random to lists that copy and move one another, each
// list checked against a plain vector after every step: an append goes on in
// room a list holds in its last chunk, which may be shared, and must never
// write where another list reads; ranges share whole chunks. The shell's
// lists and lists of chunks of 2 and 8 handles, whose short lists cross
// chunk edges at every step.
template <typename List>
class TextListModelTest : public ::testing::Test {};
using ChunkSizes = ::testing::Types<TextList, BasicTextList<1>, BasicTextList<3>>;
TYPED_TEST_SUITE(TextListModelTest, ChunkSizes);

TYPED_TEST(TextListModelTest, EveryChangeChangesOnlyItsOwnList) {
  using List = TypeParam;
  std::vector<std::string> texts = numberedTexts("a", 64);
  texts.push_back(kOutsized);
  constexpr size_t kLists = 4;
  // A list longer than this is cleared when next changed, so that lists stay
  // short enough to check at every step.
  constexpr size_t kLongest = 200;
  // Repeats and reserves of a few chunks at most (a few dozen handles).
  constexpr size_t kSpan = std::min(List::kChunkSize, size_t{16});
  std::vector<List> lists(kLists);
  std::vector<Views> expected(kLists);
  std::mt19937 random(18);
  const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  for (int step = 0; step < 20'000; ++step) {
    const size_t a = pick(kLists);
    const size_t b = pick(kLists);
    const std::string_view text = texts[pick(texts.size())];
    Views& model = expected[a];
    const Views from = expected[b];
    if (model.size() > kLongest) {
      lists[a].clear();
      model.clear();
      continue;
    }
    switch (pick(12)) {
      case 0:
      case 1:
        lists[a].push(text);
        model.push_back(text);
        break;
      case 2:
        switch (pick(3)) {  // holds room, appends nothing
          case 0:
            lists[a].reserveFor(text);
            break;
          case 1:
            lists[a].reserveForOneMore();
            break;
          default:
            lists[a].reserve(model.size() + pick(3 * kSpan));
        }
        break;
      case 3:
        lists[a] = lists[b];
        model = from;
        break;
      case 4:
        if (a != b) {
          List taken(std::move(lists[b]));
          lists[a] = std::move(taken);
          model = std::exchange(expected[b], {});
        }
        break;
      case 5:
        if (!model.empty()) {
          const size_t i = pick(model.size());
          lists[a].erase(i);
          model.erase(model.begin() + static_cast<ptrdiff_t>(i));
        }
        break;
      case 6:
        if (!from.empty()) {
          const size_t i = pick(from.size());
          lists[a].pushFrom(lists[b], i);
          model.push_back(from[i]);
        }
        break;
      case 7:
        if (!from.empty()) {
          const size_t i = pick(from.size());
          const size_t times = pick(2 * kSpan + 2);
          lists[a].pushRepeated(lists[b], i, times);
          model.insert(model.end(), times, from[i]);
        }
        break;
      case 8:
        lists[a].appendAll(lists[b]);
        model.insert(model.end(), from.begin(), from.end());
        break;
      case 9:
      case 10: {
        const size_t begin = pick(from.size() + 1);
        const size_t end = begin + pick(from.size() - begin + 1);
        lists[a].appendRange(lists[b], begin, end);
        model.insert(model.end(), from.begin() + static_cast<ptrdiff_t>(begin),
                     from.begin() + static_cast<ptrdiff_t>(end));
        break;
      }
      default:
        lists[a].clear();
        model.clear();
        break;
    }
    for (size_t i = 0; i < kLists; ++i) {
      ASSERT_EQ(viewsOf(lists[i]), expected[i]) << "step " << step << ", list " << i;
    }
  }
}

}  // namespace
