/*
 * Types terminal bytes at a LineEditor and checks the text, the cursor, the lines submitted and
 * the result of the last key. The helper type passes them through a KeyDecoder to apply and acts
 * as the editor's caller: it calls takeLine after Submitted, and dropLine before the next key
 * after Cancelled. The table of key cases runs through it, one test per row. Other tests call
 * apply with ready-made presses, to look at candidates, the search or the history between keys.
 * Each run builds its own editor, so no history or killed text carries over.
 */
#include "app/KeyDecoder.h"
#include "app/LineEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// What typing some bytes did: the line with "|" at the cursor, the lines
// submitted on the way, and the result of the last key.
struct Typed {
  std::string shown;
  Lines submitted;
  // Overwritten by each press, so an earlier Submitted or Cancelled is lost once another key
  // follows; submitted still holds the lines.
  EditResult last = EditResult::Editing;
};

// Chosen for the Tab cases. "SH" and "Mo" fit one word each; "S" fits SHOW and SAVE, which share
// nothing further, so Tab cannot extend it. "select" checks that case counts, and the second Food
// that a repeated name is still a single candidate, completed with a blank.
const std::vector<std::string> kWords = {"SHOW", "SAVE", "select", "Food", "MoarFood", "Food"};

// Between two reads of the terminal, long enough for an escape sequence to be
// given up.
#define PAUSE "<pause>"

// Submits each line of history, then types bytes, as a terminal sends them:
// the bytes between two PAUSEs come in one read.
Typed type(const Lines& history, std::string_view bytes,
           const std::vector<std::string>& words = kWords) {
  // The source ignores its argument and returns all the words, so picking those that fit what was
  // typed is left to the editor. It holds words by reference, which is enough as the editor does
  // not outlive this call.
  LineEditor editor([&words](std::string_view) { return words; });
  KeyDecoder decoder;
  // The history is typed like other input, since submitting is how a line gets into it. It is
  // drained before the case's own bytes are fed, so none of it shows up in typed.
  for (const std::string& line : history) {
    decoder.feed(line);
    decoder.feed("\r");
  }
  KeyPress press;
  while (decoder.nextAtTimeout(press)) {
    if (editor.apply(press) == EditResult::Submitted) {
      editor.takeLine();
    }
  }
  Typed typed;
  constexpr std::string_view kPause = PAUSE;
  for (;;) {
    // Without a further PAUSE, pause is npos and substr takes all that is left; the loop then ends
    // after this read.
    const size_t pause = bytes.find(kPause);
    decoder.feed(bytes.substr(0, pause));
    // Draining with nextAtTimeout stands for the wait after a read: a lone Escape is given up
    // here, which is what ends a search in "Fo\x1b" PAUSE "x" before the x is typed. The decoder
    // must still know the sequence when its rest comes late: "ab\x1b" PAUSE "[D" moves the cursor
    // left and gives "a|b", while "[" alone after the pause is text.
    while (decoder.nextAtTimeout(press)) {
      // Ctrl-C leaves the text in the editor, so a case that ends with it still shows "ab|". The
      // line goes only when another key follows, and before that key is applied, or the key would
      // edit the dropped line.
      if (typed.last == EditResult::Cancelled) {
        editor.dropLine();  // as the terminal does once the line is shown
      }
      typed.last = editor.apply(press);
      if (typed.last == EditResult::Submitted) {
        typed.submitted.push_back(editor.takeLine());
      }
    }
    if (pause == std::string_view::npos) {
      break;
    }
    bytes.remove_prefix(pause + kPause.size());
  }
  typed.shown = editor.text();
  // The cursor is a byte offset into the text, so the mark also shows whether it stands between
  // whole characters, as in "n|\xc3\xa9".
  typed.shown.insert(editor.cursor(), 1, '|');
  return typed;
}

struct KeyCase {
  const char* label;
  Lines history;
  // A plain C string, so a case cannot hold a NUL byte: the text would end there.
  const char* bytes;
  const char* shown;
  // Rows may stop after shown; they then expect that the last key went on editing and that no line
  // was submitted.
  EditResult last = EditResult::Editing;
  Lines submitted = {};
};

// GoogleTest finds this by the type's namespace and prints the label for a failing case; without
// it the message would show the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.label;
}

// These are macros, not constants, so that the compiler joins them with the literals beside them:
// "ab" LEFT "x" is one string.
#define LEFT "\x1b[D"
#define RIGHT "\x1b[C"
#define UP "\x1b[A"
#define DOWN "\x1b[B"
// The byte of Ctrl-A. The sequences sent by the Home key itself have rows of their own.
#define HOME "\x01"
// Keeps the key in a literal of its own. A hex escape takes every hex digit after it, so "\x1bd"
// would be read as one number; split in two, it is Escape and then "d". Rows that spell out "\x1b"
// "d" do so for the same reason.
#define ALT(key) "\x1b" key
// Three emoji of 4 bytes with two joiners of 3 bytes between them: 18 bytes that the cursor must
// cross in one step.
#define FAMILY "\xf0\x9f\x91\xa8\u200d\xf0\x9f\x91\xa9\u200d\xf0\x9f\x91\xa7"
// Two code points of 4 bytes that make one character, so a single Backspace has to remove all 8
// bytes.
#define FLAG_US "\xf0\x9f\x87\xba\xf0\x9f\x87\xb8"

// Kills in a row gather into one text; any other key between them starts a new one. In "ab
// cd\x17x\x17\x19" ALT("y"), Ctrl-W kills "cd", x is typed and killed on its own, Ctrl-Y puts back
// "x" and Alt-Y swaps it for "cd", giving "ab cd|". A gathered text keeps the line's order: from
// the middle of "abcdef", Ctrl-K takes "def", Ctrl-U sets "abc" before it, and one Ctrl-Y restores
// the whole. Edits to recalled lines last until Enter: after UP "X" UP "Y\r" the history again
// holds "two", not "twoX".
const KeyCase kKeyCases[] = {
    {"text goes in at the cursor", {}, "SHOW Fd ;" LEFT LEFT LEFT "o", "SHOW Fo|d ;"},
    {"Left at the start stays", {}, "a" HOME LEFT "b", "b|a"},
    {"Right moves on one character", {}, "abc" HOME RIGHT, "a|bc"},
    {"Right at the end stays", {}, "ab" RIGHT, "ab|"},
    {"Ctrl-B and Ctrl-F move too", {}, "abc\x02\x02\x06", "ab|c"},
    {"cursor keys in their SS3 form", {}, "abc\x1bOD\x1bOD\x1bOC", "ab|c"},
    {"Ctrl-A goes home", {}, "abc" HOME, "|abc"},
    {"Home in its CSI forms", {}, "abc\x1b[H", "|abc"},
    {"Home as ESC [ 1 ~", {}, "abc\x1b[1~", "|abc"},
    {"Ctrl-E goes to the end", {}, "abc" HOME "\x05", "abc|"},
    {"End as ESC [ F and ESC [ 4 ~", {}, "ab" HOME "\x1b[F" HOME "\x1b[4~", "ab|"},
    {"Home and End as rxvt sends them, ESC [ 7 ~ and ESC [ 8 ~", {}, "ab\x1b[7~x\x1b[8~y", "xaby|"},
    {"Backspace deletes before the cursor", {}, "abc\x7f", "ab|"},
    {"Ctrl-H is Backspace", {}, "abc\x08", "ab|"},
    {"Backspace at the start does nothing", {}, "ab" HOME "\x7f", "|ab"},
    {"Delete deletes under the cursor", {}, "abc" HOME "\x1b[3~", "|bc"},
    {"Delete at the end does nothing", {}, "abc\x1b[3~", "abc|"},
    {"Ctrl-D on a line with text deletes", {}, "abc" HOME "\x04", "|bc"},
    {"Ctrl-D on an empty line ends the input", {}, "\x04", "|", EditResult::EndOfInput},
    {"Ctrl-K kills to the end", {}, "abcdef" HOME RIGHT RIGHT "\x0b", "ab|"},
    {"Ctrl-U kills to the start", {}, "abcdef" LEFT LEFT "\x15", "|ef"},
    {"Ctrl-W kills the word before", {}, "SHOW Food  \x17", "SHOW |"},
    {"Ctrl-W keeps the text after the cursor", {}, "SHOW Food ;" LEFT LEFT "\x17", "SHOW | ;"},
    {"Alt-Backspace deletes the word before", {}, "SHOW Food\x1b\x7f", "SHOW |"},
    {"Alt-D deletes the word after",
     {},
     "SHOW Food ;" HOME "\x1b"
     "d\x1b"
     "d",
     "| ;"},
    {"Ctrl-Y yanks what Ctrl-K killed", {}, "abcdef" LEFT LEFT "\x0b" HOME "\x19", "ef|abcd"},
    {"Ctrl-Y yanks what Ctrl-U killed", {}, "abcdef" LEFT LEFT "\x15\x05\x19", "efabcd|"},
    {"Ctrl-Y yanks what Ctrl-W killed", {}, "SHOW Food\x17" HOME "\x19", "Food|SHOW "},
    {"Ctrl-Y yanks what Alt-D killed",
     {},
     "SHOW Food ;" HOME "\x1b"
     "d\x05\x19",
     " Food ;SHOW|"},
    {"kills in a row add up", {}, "ab cd\x17\x17\x19", "ab cd|"},
    {"kills forwards add up at the end",
     {},
     "abc def ghi" HOME ALT("d") ALT("d") "\x19",
     "abc def| ghi"},
    {"Ctrl-K then Ctrl-U add up in the line's order",
     {},
     "abcdef" LEFT LEFT LEFT "\x0b\x15\x19",
     "abcdef|"},
    {"a kill after another key is a text of its own", {}, "ab cd\x17x\x17\x19", "ab x|"},
    {"Alt-Y puts back the kill before", {}, "ab cd\x17x\x17\x19" ALT("y"), "ab cd|"},
    {"Alt-Y goes round the ring", {}, "a b\x17x\x17\x19" ALT("y") ALT("y"), "a x|"},
    {"Alt-Y after another key than a yank",
     {},
     "ab\x17"
     "cd" ALT("y"),
     "cd|"},
    {"Ctrl-_ undoes an edit", {}, "ab" LEFT "c\x1f", "a|b"},
    {"undo goes back edit by edit", {}, "abc\x7f\x7f\x1f\x1f", "abc|"},
    {"characters typed in a row are undone together", {}, "a" PAUSE "b" PAUSE "c\x1f", "|"},
    {"Ctrl-X Ctrl-U undoes a kill", {}, "ab cd\x17\x18\x15", "ab cd|"},
    {"Ctrl-X then another key is that key", {}, "ab\x18" LEFT "x", "ax|b"},
    {"undo takes back a completion", {}, "SH\t\x1f\x1f", "SH|"},
    {"undo with nothing to undo", {}, "\x1f", "|"},
    {"Alt-. puts in the last word of the line before",
     {"SHOW Food ;"},
     "SAVE " ALT("."),
     "SAVE Food|"},
    {"Alt-. again takes the word of the line before that",
     {"SHOW Food ;", "x <- MoarFood ;"},
     "SHOW " ALT(".") ALT("."),
     "SHOW Food|"},
    {"Alt-. at the oldest line stays", {"SHOW Food ;"}, ALT(".") ALT("."), "Food|"},
    {"Alt-. without a history", {}, "a" ALT("."), "a|"},
    {"Alt-U upper-cases to the end of the word", {}, "show food" HOME ALT("u"), "SHOW| food"},
    {"Alt-L lower-cases the next word", {}, "SHOW FOOD" HOME ALT("f") ALT("l"), "SHOW food|"},
    {"Alt-C capitalizes word by word", {}, "show fOOD" HOME ALT("c") ALT("c"), "Show Food|"},
    {"Alt-U from inside a word", {}, "foOD" HOME RIGHT ALT("u"), "fOOD|"},
    {"Alt-U on accented letters", {}, "\u00e9t\u00e9" HOME ALT("u"), "\u00c9T\u00c9|"},
    {"Ctrl-V puts in a tab", {}, "a\x16\tb", "a\tb|"},
    {"Ctrl-V puts in a control character", {}, "a\x16\x01", "a\x01|"},
    {"Ctrl-V puts in a carriage return", {}, "a\x16\r", "a\r|"},
    {"Ctrl-V waits for its key", {}, "a\x16" PAUSE "\t", "a\t|"},
    {"Ctrl-V before a cursor key puts in its Escape", {}, "a\x16" LEFT, "a\x1b[D|"},
    {"Ctrl-Delete deletes the word after", {}, "SHOW Food ;" HOME "\x1b[3;5~", "| Food ;"},
    {"rxvt's Ctrl-Delete", {}, "SHOW Food ;" HOME "\x1b[3^", "| Food ;"},
    {"rxvt's Alt-Left and Alt-Right",
     {},
     "SHOW Food ;\x1b\x1b[D\x1b\x1b[D\x1b\x1b[C",
     "SHOW Food| ;"},
    {"rxvt's Ctrl-Left and Ctrl-Right", {}, "SHOW Food ;\x1bOd\x1bOd\x1bOc", "SHOW Food| ;"},
    {"Escape twice alone is swallowed", {}, "ab\x1b\x1b" PAUSE "c", "abc|"},
    {"the edits of history lines stay after Ctrl-C", {"one", "two"}, UP "X\x03" UP, "twoX|"},
    {"Ctrl-C drops the new line's text", {"one"}, "new\x03" UP DOWN, "|"},
    {"Ctrl-Y with nothing killed", {}, "ab\x19", "ab|"},
    {"Ctrl-T swaps the characters at the cursor", {}, "abc" LEFT "\x14", "acb|"},
    {"Ctrl-T at the end swaps the last two", {}, "abc\x14", "acb|"},
    {"Ctrl-T at the start does nothing", {}, "abc" HOME "\x14", "|abc"},
    {"Ctrl-T on a line of one character", {}, "a\x14", "a|"},
    {"Ctrl-T moves whole characters",
     {},
     "a\xc3\xa9\x14",
     "\xc3\xa9"
     "a|"},
    {"Alt-B moves a word back",
     {},
     "SHOW Food ;\x1b"
     "b\x1b"
     "b",
     "SHOW |Food ;"},
    {"Ctrl-Left moves a word back", {}, "SHOW Food ;\x1b[1;5D\x1b[1;5D", "SHOW |Food ;"},
    {"Alt-Left moves a word back", {}, "SHOW Food ;\x1b[1;3D", "SHOW Food |;"},
    {"Alt-F moves a word on",
     {},
     "SHOW Food ;" HOME "\x1b"
     "f",
     "SHOW| Food ;"},
    {"Ctrl-Right moves a word on", {}, "SHOW Food ;" HOME "\x1b[1;5C\x1b[1;5C", "SHOW Food| ;"},
    {"Left never splits a character", {}, "n\xc3\xa9" LEFT, "n|\xc3\xa9"},
    {"Backspace takes a whole character", {}, "n\xc3\xa9\x7f", "n|"},
    {"Delete takes a whole wide character",
     {},
     "\xe6\x97\xa5\xe6\x9c\xac" HOME "\x1b[3~",
     "|\xe6\x9c\xac"},
    {"a four-byte character is one", {}, "a\xf0\x9f\x98\x80" LEFT, "a|\xf0\x9f\x98\x80"},
    {"a combining mark goes with its letter", {}, "e\xcc\x81x" LEFT LEFT, "|e\xcc\x81x"},
    {"a grave accent goes with its letter", {}, "ae\u0300" LEFT, "a|e\u0300"},
    {"the first combining mark goes with its letter", {}, "e\xcc\x80" LEFT, "|e\xcc\x80"},
    {"Left crosses a ZWJ family whole", {}, "a" FAMILY LEFT, "a|" FAMILY},
    {"Backspace deletes a flag whole", {}, "a" FLAG_US "\x7f", "a|"},
    {"Delete takes an emoji with its skin tone",
     {},
     "\xf0\x9f\x91\x8b\xf0\x9f\x8f\xbd"
     "b" HOME "\x1b[3~",
     "|b"},
    {"a letter typed before a mark joins it", {}, "\xcc\x81x" HOME "e", "e\xcc\x81|x"},
    {"a zero width space is a character of its own", {}, "a\u200b" LEFT "\x7f", "|\u200b"},
    {"a stray byte is a character of its own",
     {},
     "a\xff"
     "b" LEFT LEFT,
     "a|\xff"
     "b"},
    {"keys of no meaning are swallowed",
     {},
     "a\x1b[5~\x1b[2J\x1bOP\x07\x1bx\x1c\x1b[15;2~"
     "b",
     "ab|"},
    {"a lone Escape is swallowed", {}, "ab\x1b", "ab|"},
    {"ESC O keeps an Escape after it", {}, "abc\x1bO\x1b[D", "ab|c"},
    {"ESC O keeps an Enter after it", {}, "abc\x1bO\r", "|", EditResult::Submitted, {"abc"}},
    {"ESC O keeps a control key after it", {}, "abc\x1bO\x01", "|abc"},
    {"ESC [ keeps a control key after it", {}, "abc\x1b[1\x01", "|abc"},
    {"an SS3 cursor key with a modifier", {}, "SHOW Food ;\x1bO5D", "SHOW Food |;"},
    {"an SS3 Ctrl-Left moves a word", {}, "ab cd\x1bO5D", "ab |cd"},
    {"a sequence split by a pause is still the key", {}, "ab\x1b" PAUSE "[D", "a|b"},
    {"a sequence split after its bracket", {}, "ab\x1b[" PAUSE "D", "a|b"},
    {"a sequence split in its parameters", {}, "ab cd\x1b[1;" PAUSE "5D", "ab |cd"},
    {"an SS3 sequence split by a pause", {}, "ab\x1bO" PAUSE "D", "a|b"},
    {"Escape, then a bracket typed alone", {}, "ab\x1b" PAUSE "[", "ab[|"},
    {"Escape, then a letter", {}, "ab\x1b" PAUSE "x", "abx|"},
    {"Escape, then OPEN typed", {}, "ab\x1b" PAUSE "OPEN", "abOPEN|"},
    {"a cut sequence then Enter", {}, "ab\x1b[1;" PAUSE "\r", "|", EditResult::Submitted, {"ab"}},
    {"the end of a paste split by a pause", {}, "\x1b[200~a\x1b[20" PAUSE "1~b" LEFT, "a|b"},
    {"an arrow on an empty line", {}, UP LEFT RIGHT DOWN "x", "x|"},
    {"Ctrl-L clears the screen, keeps the line", {}, "ab\x0c", "ab|", EditResult::ClearScreen},
    {"Ctrl-C drops the line", {}, "ab\x03", "ab|", EditResult::Cancelled},
    {"Ctrl-Z suspends", {}, "ab\x1a", "ab|", EditResult::Suspend},
    {"Enter submits", {}, "SHOW Food ;\r", "|", EditResult::Submitted, {"SHOW Food ;"}},
    {"an empty line is submitted too", {}, "\r", "|", EditResult::Submitted, {""}},
    {"CR LF is one end of line", {}, "a\r\nb\n", "|", EditResult::Submitted, {"a", "b"}},
    {"a pasted burst of lines", {}, "a ;\rb ;\rc", "c|", EditResult::Editing, {"a ;", "b ;"}},
    {"CR LF, then an empty line of LF alone",
     {},
     "a\r\n\nb\n",
     "|",
     EditResult::Submitted,
     {"a", "", "b"}},
    {"CR LF split between reads, then an empty line",
     {},
     "a\r" PAUSE "\n\nb\r\n",
     "|",
     EditResult::Submitted,
     {"a", "", "b"}},
    {"a bracketed paste of CR LF and an empty line",
     {},
     "\x1b[200~a\r\n\nb\r\n\x1b[201~",
     "|",
     EditResult::Editing,
     {"a", "", "b"}},
    {"bracketed paste: keys are text, ends of line submit",
     {},
     "\x1b[200~a\tb\x03\rc" LEFT "\x1b[201~" LEFT,
     "|c",
     EditResult::Editing,
     {"a\tb"}},
    {"Up recalls the last line", {"one", "two"}, UP, "two|"},
    {"Up twice the one before", {"one", "two"}, UP UP, "one|"},
    {"Up stops at the oldest", {"one", "two"}, UP UP UP, "one|"},
    {"Down comes back to the new line", {"one", "two"}, "new" UP UP DOWN DOWN, "new|"},
    {"Ctrl-P and Ctrl-N", {"one", "two"}, "\x10\x10\x0e", "two|"},
    {"Up then Enter runs the line again",
     {"SHOW Food ;"},
     UP "\r",
     "|",
     EditResult::Submitted,
     {"SHOW Food ;"}},
    {"repeats and empty lines stay out of the history", {"a", "b", "b", ""}, UP UP, "a|"},
    {"an edited history line stays edited", {"one", "two"}, UP "X" UP DOWN, "twoX|"},
    {"the new line keeps its edits", {"one", "two"}, "new" UP "X" DOWN, "new|"},
    {"Enter drops the edits of other lines",
     {"one", "two"},
     UP "X" UP "Y\r" UP UP,
     "two|",
     EditResult::Editing,
     {"oneY"}},
    {"Ctrl-R finds the newest match",
     {"SHOW Food ;", "x <- Food ;", "SHOW MoarFood ;"},
     "\x12"
     "Food",
     "SHOW Moar|Food ;"},
    {"Ctrl-R again finds older ones",
     {"SHOW Food ;", "x <- Food ;", "SHOW MoarFood ;"},
     "\x12"
     "Food\x12\x12",
     "SHOW |Food ;"},
    {"Backspace in a search widens it",
     {"SHOW Food ;", "x <- Fox ;"},
     "\x12"
     "Food\x7f\x7f"
     "x",
     "x <- |Fox ;"},
    {"Enter in a search runs the match",
     {"SHOW Food ;", "x <- Fox ;"},
     "\x12"
     "Food\r",
     "|",
     EditResult::Submitted,
     {"SHOW Food ;"}},
    {"a key ends the search on the match",
     {"SHOW Food ;"},
     "\x12"
     "Food" RIGHT,
     "SHOW F|ood ;"},
    {"a search without a match keeps the line",
     {"SHOW Food ;"},
     "ab\x12"
     "zz",
     "ab|"},
    {"extending the query keeps a match that still holds",
     {"SHOW Food ;", "SHOW MoarFood ;"},
     "\x12"
     "Fo\r",
     "|",
     EditResult::Submitted,
     {"SHOW MoarFood ;"}},
    {"Escape ends a search on the match",
     {"SHOW Food ;"},
     "ab\x12"
     "Fo\x1b" PAUSE "x",
     "SHOW x|Food ;"},
    {"Ctrl-G ends a search with the line before it",
     {"SHOW Food ;"},
     "ab\x12"
     "Fo\x07x",
     "abx|"},
    {"after a search Up goes on from the line found",
     {"a ;", "b ;", "c ;"},
     "\x12"
     "b" UP,
     "a ;|"},
    {"after a search Down goes on from the line found",
     {"a ;", "b ;", "c ;"},
     "x\x12"
     "b" DOWN,
     "c ;|"},
    {"after a search the new line is still there",
     {"a ;", "b ;", "c ;"},
     "x\x12"
     "b" DOWN DOWN,
     "x|"},
    {"Ctrl-S finds newer lines",
     {"a1 ;", "b ;", "a2 ;"},
     UP UP UP "\x13"
              "a\x13",
     "|a2 ;"},
    {"Ctrl-S on the new line finds nothing",
     {"a ;"},
     "\x13"
     "a",
     "|"},
    {"Ctrl-R then Ctrl-S turns back",
     {"a1 ;", "a2 ;", "a3 ;"},
     "\x12"
     "a\x12\x12\x13",
     "|a2 ;"},
    {"Ctrl-C in a search drops the line",
     {"SHOW Food ;"},
     "\x12"
     "Fo\x03",
     "SHOW |Food ;",
     EditResult::Cancelled},
    {"Tab completes a keyword", {}, "SH\t", "SHOW |"},
    {"Tab completes a table name", {}, "SHOW Mo\t", "SHOW MoarFood |"},
    {"a name held by several tables is one candidate", {}, "Fo\t", "Food |"},
    {"Tab before a blank adds none", {}, "SH ;" LEFT LEFT "\t", "SHOW| ;"},
    {"Tab in the middle of a line adds the blank", {}, "SHOW Fo;" LEFT "\t", "SHOW Food |;"},
    {"Tab without a candidate does nothing", {}, "xyz\t", "xyz|"},
    {"one Tab among several does not list", {}, "S\t", "S|"},
    {"a second Tab lists the candidates", {}, "S\t\t", "S|", EditResult::ListCandidates},
};

class LineEditorKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(LineEditorKeys, LineAndCursorAfterTheKeys) {
  const KeyCase& c = GetParam();
  Typed typed = type(c.history, c.bytes);
  EXPECT_EQ(typed.shown, c.shown);
  EXPECT_EQ(typed.last, c.last);
  EXPECT_EQ(typed.submitted, c.submitted);
}

// The generator makes each test's name from its label. GoogleTest wants these names unique, so two
// labels must differ in more than punctuation: "a-b" and "a b" would both become "a_b".
INSTANTIATE_TEST_SUITE_P(EveryKey, LineEditorKeys, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& keyInfo) {
                           std::string name;
                           for (const char* c = keyInfo.param.label; *c; ++c) {
                             // The cast matters where char is signed: a byte above 127 would reach
                             // isalnum as a negative number, which is undefined.
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

TEST(LineEditor, TabListsEachCandidateOnceInOrder) {
  LineEditor editor([](std::string_view) { return kWords; });
  // The first Tab finds SAVE and SHOW, which share only the "S" already typed, so it changes
  // nothing; the second makes the list. It comes out sorted, though SHOW stands first in kWords,
  // and without "select", whose small s does not fit.
  for (char c : std::string("S\t\t")) {
    editor.apply(c == '\t' ? KeyPress{Key::Complete, {}} : KeyPress{Key::Text, {c}});
  }
  EXPECT_EQ(editor.candidates(), (std::vector<std::string>{"SAVE", "SHOW"}));
}

TEST(LineEditor, TabExtendsToWhatTheCandidatesShare) {
  // With several candidates Tab adds only what they share, and no blank, since the word is not
  // finished. The shared part must end at a whole character: cutting after the common byte \xc3
  // would leave half a character in the line.
  EXPECT_EQ(type({}, "M\t", {"MoarFood", "MoarDrinks"}).shown, "Moar|");
  // "n\xc3\xa9" and "n\xc3\xaa" share a byte of their second character only.
  EXPECT_EQ(type({}, "n\t", {"n\xc3\xa9", "n\xc3\xaa"}).shown, "n|");
}

TEST(LineEditor, TabAsksForTheWordsEachTime) {
  std::vector<std::string> words = {"Food"};
  // The lambda returns the vector as it is at each call, so a word added between two Tabs is seen
  // only if the editor asks again. A list kept from the first Tab would leave "Ze" as it was.
  LineEditor editor([&words](std::string_view) { return words; });
  editor.apply({Key::Text, "Ze"});
  editor.apply({Key::Complete, {}});
  EXPECT_EQ(editor.text(), "Ze");
  words.push_back("Zebra");
  editor.apply({Key::Complete, {}});
  EXPECT_EQ(editor.text(), "Zebra ");
}

TEST(LineEditor, SearchSaysWhetherTheQueryIsFound) {
  LineEditor editor([](std::string_view) { return std::vector<std::string>{}; });
  for (const char* line : {"SHOW Food ;", "x <- Food ;"}) {
    editor.apply({Key::Text, line});
    editor.apply({Key::Enter, {}});
    editor.takeLine();
  }
  editor.apply({Key::Search, {}});
  EXPECT_TRUE(editor.searching());
  // An empty query counts as found, so a search just begun is not shown as failed.
  EXPECT_TRUE(editor.searchMatched());
  editor.apply({Key::Text, "SHOW"});
  EXPECT_TRUE(editor.searchMatched());
  editor.apply({Key::Search, {}});  // no older match: the line found stays
  // A failed step back reports failure but leaves the line found before in place.
  EXPECT_FALSE(editor.searchMatched());
  EXPECT_EQ(editor.text(), "SHOW Food ;");
  // Typing goes on extending the query even after a failure, so the Backspace below takes off just
  // the "z" and "SHOW" is found again.
  editor.apply({Key::Text, "z"});
  EXPECT_FALSE(editor.searchMatched());
  EXPECT_EQ(editor.searchQuery(), "SHOWz");
  editor.apply({Key::Backspace, {}});
  EXPECT_TRUE(editor.searchMatched());
}

TEST(LineEditor, HistoryKeepsTheNewestLinesOnly) {
  LineEditor editor([](std::string_view) { return std::vector<std::string>{}; });
  // Five lines more than the history holds, so the first five typed, "0" to "4", must have been
  // dropped. The numbers all differ because a repeat of the line before is not stored.
  const size_t typed = LineEditor::kHistoryLines + 5;
  for (size_t i = 0; i < typed; ++i) {
    editor.apply({Key::Text, std::to_string(i)});
    editor.apply({Key::Enter, {}});
    editor.takeLine();
  }
  // More presses than there are lines kept: Up has to stop at the oldest, "5", without counting
  // the extra ones, or the single Down after it would not reach "6".
  for (size_t i = 0; i < typed; ++i) {
    editor.apply({Key::HistoryUp, {}});
  }
  EXPECT_EQ(editor.text(), std::to_string(typed - LineEditor::kHistoryLines));
  editor.apply({Key::HistoryDown, {}});
  EXPECT_EQ(editor.text(), std::to_string(typed - LineEditor::kHistoryLines + 1));
}

TEST(LineEditor, AMegabyteLine) {
  LineEditor editor([](std::string_view) { return std::vector<std::string>{}; });
  const std::string line(1 << 20, 'v');
  editor.apply({Key::Text, line});
  editor.apply({Key::Backspace, {}});
  // ASSERT ends the test here if Enter did not submit, as there would be no line to take. The size
  // expected is one less than was typed, for the Backspace.
  ASSERT_EQ(editor.apply({Key::Enter, {}}), EditResult::Submitted);
  EXPECT_EQ(editor.takeLine().size(), line.size() - 1);
}

}  // namespace
