/*
 * Feeds raw terminal bytes to a KeyDecoder and checks the presses that come out. An unfinished
 * escape sequence is held back by next, for the rest may still arrive, and given up by
 * nextAtTimeout.
 */
#include "app/KeyDecoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  KeyDecoder decoder;
  KeyPress press;
  decoder.feed("ab\x1b");
  ASSERT_TRUE(decoder.next(press));
  EXPECT_EQ(press, (KeyPress{Key::Text, "ab"}));
  // The lone Escape may still begin a sequence, so it stays pending while the text before it has
  // already gone out.
  EXPECT_FALSE(decoder.next(press));
  EXPECT_TRUE(decoder.hasPending());
  decoder.feed("[1;5");
  EXPECT_FALSE(decoder.next(press));
  decoder.feed("D");
  ASSERT_TRUE(decoder.next(press));
  EXPECT_EQ(press.key, Key::WordLeft);
  EXPECT_FALSE(decoder.hasPending());
}

TEST(KeyDecoder, GivesUpAnUnfinishedSequenceAtTheEnd) {
  KeyDecoder decoder;
  KeyPress press;
  decoder.feed("\x1b[");
  EXPECT_FALSE(decoder.next(press));
  ASSERT_TRUE(decoder.nextAtTimeout(press));
  EXPECT_EQ(press.key, Key::Ignored);
  EXPECT_FALSE(decoder.hasPending());
}

TEST(KeyDecoder, GivesUpAnEndlessRunOfParameters) {
  // A real sequence is a few bytes long; the parameters past that are text.
  const std::string digits(100000, '1');
  KeyDecoder decoder;
  KeyPress press;
  decoder.feed("\x1b[" + digits + "x");
  std::string text;
  while (decoder.nextAtTimeout(press)) {
    if (press.key == Key::Text) {
      text += press.text;
    }
  }
  // The first 30 digits go with the sequence; the other 99970 and the "x" come out as text, joined
  // here however many presses carry them.
  EXPECT_EQ(text, digits.substr(30) + "x");
}

TEST(KeyDecoder, TakesALongPasteAsFewPresses) {
  KeyDecoder decoder;
  KeyPress press;
  const std::string line(1 << 20, 'v');
  decoder.feed(line);
  ASSERT_TRUE(decoder.next(press));
  EXPECT_EQ(press.text.size(), line.size());
}

}  // namespace
