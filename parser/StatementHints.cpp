/*
 * Builds the sentences that explain to a user what a statement did when that differs from what it
 * seemed to ask. Two functions look at the engine while statements run: outside a replay they give
 * a hint at once, while inside one they also collect names and counts in the innermost replay's
 * record. That record is what hintsAfterReplay sums up once the file is done. The remaining public
 * functions touch no engine: they pick a text from the tokens alone and return it, testing the
 * narrowest case first and falling back to a general sentence.
 */
#include "parser/StatementHints.h"

#include <algorithm>
#include <cctype>

#include "storage/Hints.h"
#include "storage/Keywords.h"

namespace {

// A hint quotes at most this many tokens of a statement.
constexpr size_t kQuotedTokens = 12;

// The tokens joined by blanks, as typed; a long run is cut with "...".
std::string joined(std::span<const std::string_view> tokens) {
  std::string text;
  for (size_t i = 0; i < tokens.size() && i < kQuotedTokens; ++i) {
    text += i == 0 ? "" : " ";
    text += tokens[i];
  }
  // Exactly 12 tokens are quoted whole; with 13 the first 12 are followed by " ...".
  return tokens.size() > kQuotedTokens ? text + " ..." : text;
}

std::string upperCase(std::string_view word) {
  std::string upper(word);
  // The lambda takes unsigned char because std::toupper is undefined for negative values, which
  // the bytes of UTF-8 text are where char is signed.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

std::string lowerCase(std::string_view word) {
  std::string lower(word);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Compares exactly, case included, so callers fold the word to the case of the list first.
template <size_t N>
bool isOneOf(std::string_view word, const std::array<std::string_view, N>& words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// Covers the symbols alone: for a word such as project this is false, and unreadRestHint then
// calls the leftover tokens no part of the expression.
bool isOperator(std::string_view token) {
  return token == "+" || token == "-" || token == "*";
}

// An optional sign and at least one digit, nothing else.
bool isWholeNumber(std::string_view text) {
  // One sign at most is dropped, so "-12" passes while "+-3" fails on its second sign.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    text.remove_prefix(1);
  }
  // std::all_of is true for an empty range, so without the first test a lone "-" would count as a
  // number.
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Characters of UTF-8 text: the bytes that do not continue a character.
size_t characterCount(std::string_view text) {
  // A continuing byte has the form 10xxxxxx, which the mask 0xC0 reduces to 0x80. The two bytes C3
  // A9 of one accented letter thus count as 1.
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}

// Judges an integer by its form only: no range is checked, so a number of any length passes.
bool holds(const Attribute& column, std::string_view value) {
  if (column.isIntegerType()) {
    return isWholeNumber(value);
  }
  // A negative length stands for no limit. With length 3, "abc" is held and "abcd" is not.
  return column.getLength() < 0 || characterCount(value) <= static_cast<size_t>(column.getLength());
}

// Call it only for a value that holds() refused: the text states the misfit without testing it
// again, and its branches must match the ones there.
std::string valueNotHeldHint(const Attribute& column, std::string_view value) {
  const std::string where = "column " + column.nameText() + " (" + column.displayType() + ")";
  if (column.isIntegerType()) {
    return std::string(value) + " is no whole number, but " + where +
           " stores any word without quotes, as written";
  }
  std::string hint = "\"";
  hint += value;
  hint += "\" has " + std::to_string(characterCount(value)) + " characters, more than " + where +
          " is declared to hold: it was stored whole";
  return hint;
}

// `operands` joined by op, nested to the right: a * ( b * ( c * d ) ).
std::string nestedRight(const std::vector<std::string_view>& operands, std::string_view op) {
  // Needs at least two operands, or n - 2 wraps around. sameOperatorChain keeps to this by
  // returning either none or three and more.
  const size_t n = operands.size();
  std::string text =
      std::string(operands[n - 2]) + " " + std::string(op) + " " + std::string(operands[n - 1]);
  // Works from the innermost pair outwards. For a b c d the text starts as "c * d", i = 1 makes it
  // "b * ( c * d )" and i = 0 puts a in front; testing before the decrement lets the unsigned i
  // stop at 0.
  for (size_t i = n - 2; i-- > 0;) {
    text = std::string(operands[i]) + " " + std::string(op) + " ( " + text + " )";
  }
  return text;
}

// The chain of operands of 'a op b op c ...' when every token alternates
// between a name and one same operator, + or * (where nesting to the right
// gives the same table); empty otherwise.
std::vector<std::string_view> sameOperatorChain(std::span<const std::string_view> tokens) {
  std::vector<std::string_view> operands;
  // The shortest chain, a + b + c, has five tokens, and an odd count makes it end on a name. "-"
  // is left out since a - ( b - c ) differs from ( a - b ) - c. The size is tested first so that
  // tokens[1] exists.
  if (tokens.size() < 5 || tokens.size() % 2 == 0 || (tokens[1] != "+" && tokens[1] != "*")) {
    return {};
  }
  for (size_t i = 0; i < tokens.size(); ++i) {
    const bool name = i % 2 == 0;
    // Mixed operators end the search: a + b * c fails at its fourth token, which is not the "+" of
    // the second.
    if (name ? isOperator(tokens[i]) || tokens[i] == "(" || tokens[i] == ")"
             : tokens[i] != tokens[1]) {
      return {};
    }
    if (name) {
      operands.push_back(tokens[i]);
    }
  }
  return operands;
}

// The words a newcomer types for help.
bool asksForHelp(std::string_view word) {
  const std::string upper = upperCase(word);
  return upper == "HELP" || upper == ".HELP" || upper == "?";
}

constexpr const char* kHelpPointer = "HELP ; lists the commands";

// The help, shown as the notice of a line that asks for it. Its rows end
// with "\n"; the last does not.
constexpr const char* kHelp =
    "The commands, one a line, each word and the final \";\" set apart by blanks:\n"
    "  CREATE TABLE t ( a INTEGER , b VARCHAR(20) ) PRIMARY KEY ( a ) ;\n"
    "  INSERT INTO t VALUES FROM ( 1 , \"text\" ) ;    numbers bare, text in double quotes\n"
    "  INSERT INTO t VALUES FROM RELATION expression ;   adds the result as a new table\n"
    "  x <- expression ;      a query: stores the expression's table as x\n"
    "  SHOW t ;   SHOW expression ;\n"
    "  SAVE name ;   OPEN name ;    write, replay the statements of the run in name.txt\n"
    "  CLOSE t ;    removes every table named t\n"
    "  UPDATE t SET ( a = 1 ) ;   DELETE FROM t ;    read, but change no table\n"
    "  EXIT ;\n"
    "Expressions: t + u (union), t - u (difference), t * u (cross product), one operator a "
    "level, parentheses nesting on the right: t * ( u * v ); and the lower-case operators "
    "project ( a b ) t, select and rename (these two give an empty table).\n"
    "Keys: Tab completes, Up and Down bring back lines, Ctrl-R searches them, Ctrl-C drops the "
    "line, Ctrl-D on an empty line ends the session.\n"
    "HELP ; itself is no command";

}  // namespace

void hintTakenName(std::string_view name, DBEngine& engine) {
  // Must run before the new table is added, or the lookup would find that table itself and hint
  // about every name.
  if (!hintsOn() || engine.findTable(name) == nullptr) {
    return;
  }
  ReplayStack& replays = engine.runState().replays;
  if (!replays.empty()) {
    std::vector<std::string>& taken = replays.innermost().takenNames;
    // Keeps each name once, so a file that makes t three times over lists t a single time.
    if (std::find(taken.begin(), taken.end(), name) == taken.end()) {
      taken.emplace_back(name);
    }
    return;
  }
  giveHint([name] {
    const std::string n(name);
    return n + " already named a table: the new " + n +
           " is kept beside the first, every lookup of " + n + " finds the first, and CLOSE " + n +
           " ; removes every table named " + n;
  });
}

void hintsAfterReplay(const ReplayedFile& file) {
  if (!file.takenNames.empty()) {
    giveHint([&file] {
      return file.name + " made tables under names already taken: " + listOfNames(file.takenNames) +
             "; every lookup finds the first table of a name, so CLOSE them before the file is "
             "replayed again";
    });
  }
  // The first misfit was hinted while the file ran, so a count of 1 needs no summary.
  if (file.valuesNotHeld > 1) {
    giveHint([&file] {
      return std::to_string(file.valuesNotHeld) + " values of " + file.name +
             " were stored as written although their column's type or length does not hold "
             "them; the first is hinted above";
    });
  }
}

void hintValuesNotHeld(const Relation& table, const std::vector<KeptText>& values,
                       DBEngine& engine) {
  const std::vector<Attribute>& columns = table.columns();
  ReplayStack& replays = engine.runState().replays;
  // Stops at the shorter of the two lists, so a value without a column, or a column without a
  // value, is not judged.
  for (size_t i = 0; i < columns.size() && i < values.size(); ++i) {
    const std::string_view value = values[i].view();
    if (holds(columns[i], value)) {
      continue;
    }
    // The count rises only inside a replay, as the first test cuts the second off. The first
    // misfit makes it 1 and falls through to the hint; the second makes it 2 and is skipped, but
    // still counted for hintsAfterReplay.
    if (!replays.empty() && ++replays.innermost().valuesNotHeld > 1) {
      continue;  // one for the file, the rest counted
    }
    giveHint([&] { return valueNotHeldHint(columns[i], value); });
  }
}

// REQUIRES unread to hold a token, since its front decides which text is given.
std::string unreadRestHint(std::span<const std::string_view> read,
                           std::span<const std::string_view> unread) {
  const std::string opening = "only " + joined(read) + " was read";
  if (!isOperator(unread.front())) {
    return opening + ": " + joined(unread) + " after it is not part of the expression";
  }
  // Both parts are joined again so that the example can be the user's own expression: read "a * b"
  // and unread "* c" give "a * ( b * c )". A chain that cannot be regrouped gets the fixed example
  // instead.
  std::vector<std::string_view> whole(read.begin(), read.end());
  whole.insert(whole.end(), unread.begin(), unread.end());
  const std::vector<std::string_view> chain = sameOperatorChain(whole);
  const std::string example =
      chain.empty() ? std::string("A + ( B * C )") : nestedRight(chain, whole[1]);
  return opening + ": each level holds one operator, and parentheses nest on the right, as in " +
         example;
}

// REQUIRES at least one token.
std::string missingSemicolonHint(const TokenList& tokens) {
  const std::string_view last = tokens.back();
  // The size test keeps a bare ";" out; "t;" is answered with "t ;".
  if (last.size() > 1 && last.ends_with(';')) {
    return "\";\" must stand apart, as in " + std::string(last.substr(0, last.size() - 1)) + " ;";
  }
  const std::string_view* semicolon = std::find(tokens.begin(), tokens.end(), ";");
  if (semicolon != tokens.end()) {
    // Searches backwards for the last ";". The base() of a reverse iterator points one past the
    // element found, so for "a ; b ; c" the quoted rest is "c".
    const std::string_view* after = std::find(std::make_reverse_iterator(tokens.end()),
                                              std::make_reverse_iterator(tokens.begin()), ";")
                                        .base();
    return "\";\" must be the last word of the line, and " +
           joined(std::span<const std::string_view>(after, tokens.end())) + " stands after it";
  }
  if (tokens.size() == 1) {
    if (asksForHelp(last)) {
      return kHelpPointer;
    }
    const std::string upper = upperCase(last);
    if (upper == "QUIT" || upper == "Q" || upper == "BYE" || upper == kExitKeyword) {
      return "EXIT ; ends the run: a statement ends with \";\", standing apart";
    }
    if (isOneOf(upper, kStatementKeywords)) {
      return "a statement ends with \";\", standing apart, as in " + upper + " ;";
    }
  }
  return "a statement ends with \";\", standing apart at the end of its line: it cannot go on "
         "to the next line";
}

std::string notACommandHint(std::string_view first, bool lastUnended) {
  const std::string word(first);
  // Comes before the lastUnended test, so a request for help is answered even right after a line
  // that lacked its ";".
  if (asksForHelp(first)) {
    return kHelp;
  }
  if (lastUnended) {
    return "the line before had no \";\", and a statement cannot go on to the next line: " + word +
           " is taken as a statement of its own; write the statement on one line; " + kHelpPointer;
  }
  const std::string upper = upperCase(first);
  const std::string pointer = std::string("; ") + kHelpPointer;
  if (isOneOf(upper, kStatementKeywords)) {
    return word + " is not a command (commands are upper case: " + upper + ")" + pointer;
  }
  // The word is folded to lower case before the lookup, so an expression keyword typed in capitals
  // is pointed to its lower-case form.
  if (isOneOf(lowerCase(first), kExpressionKeywords)) {
    return word + " is not a command: " + lowerCase(first) +
           " is lower case and stands in a query, as in x <- project ( a b ) t ;" + pointer;
  }
  // Catches a query typed without blanks, such as x<-t, which arrives as one token.
  if (first.find("<-") != std::string_view::npos) {
    return word + " is not a command or query (\"<-\" must stand apart)" + pointer;
  }
  return word +
         " is not a command or query (a query's second word is \"<-\"); commands are upper case,"
         " project, select and rename lower case" +
         pointer;
}
