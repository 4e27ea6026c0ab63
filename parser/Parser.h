#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "parser/TokenCursor.h"
#include "parser/Tokenizer.h"
#include "storage/DBEngine.h"

// How a line given to parse ended.
enum class LineOutcome {
  kRan,  // its statement ran (or failed, with its message)
  // No memory to log it: nothing ran and nothing was printed.
  kNotLogged,
  // Withdrawn at a terminal before it changed anything: not logged, no
  // output. kWithdrawn: the user went back to mend the line;
  // kWithdrawnAsIs: to go on without it (an EXIT not wanted).
  kWithdrawn,
  kWithdrawnAsIs,
};

// Logs line in the engine's command log, then dispatches the tokens of the
// logged line. Typed and replayed lines alike come through here, and at a
// terminal a line is withdrawn here (parser/Exit.h); line need last only for
// the call, the log keeps what it needs (storage/CommandLog.h).
LineOutcome parse(std::string_view line, DBEngine& engine);

// Dispatches one statement: a command by its keyword, or a query by its
// second token "<-". May end the process (EXIT, or an invalid statement).
// REQUIRES tokens that view kept text (a logged line): INSERT stores them.
// RETURNS the tokens the statement did not read, whose storage may serve the
// next line.
TokenList par_line(TokenList tokens, DBEngine& engine);

// Reads a line that is one row for a table that takes it,
// "INSERT INTO name VALUES FROM ( v1 , v2 ... ) ;", as par_line would insert
// it; values receives the values as parts of the logged line.
// REQUIRES values empty.
// RETURNS the tables; none, with nothing printed, for any other line, which
// par_line then runs or reports.
DBEngine::NamedTables readRowLine(KeptText line, std::vector<KeptText>& values, DBEngine& engine);
// readRowLine for a line that may not last: row receives the values as views
// of line, their quoting and whether the line is in the usual form
// (storage/RowLine.h), in which the log may keep it as its row.
DBEngine::NamedTables readRowLine(std::string_view line, RunState::RowRead& row, DBEngine& engine);

// A row line found at the front of bytes that go on past it.
struct RowAhead {
  DBEngine::NamedTables tables;  // none: no such line
  size_t lineBytes = 0;          // the line's, without its "\n"
};
// Reads the line at the front of bytes as readRowLine would, where it is a
// row line in the spacing a load writes (parser/Tokenizer.h,
// SpacedTokenScanner) that opens with the text the last row line read
// straight opened with: its end is found as it is read. values receives the
// values as views of bytes.
// RETURNS the tables and the line's length; none, with nothing printed, for
// any other line, which is then to be read as a line of its own.
RowAhead readRowAhead(std::string_view bytes, std::vector<std::string_view>& values,
                      DBEngine& engine);

// readRowAhead for bytes that do not last (read from a pipe), of a row line
// in the usual form (storage/RowLine.h) no longer than kBufferedRowBytes: the
// run's row (RunState::RowRead) receives the values copied into the command
// log (CommandLog::keepRowValue), not their quoting, which in the usual form
// is the table's.
// FAILS with std::bad_alloc when there is no room for the copies.
inline constexpr size_t kBufferedRowBytes = 4096;
RowAhead readBufferedRowAhead(std::string_view bytes, DBEngine& engine);

// Runs the lines at the front of lasting, bytes that lie for good (a mapped
// file), as parse would, one after another while readRowAhead reads them and
// the command log takes them with no memory of its own, each as if read on
// its own: `shown` (the prompt) is written before the output of each. It
// stops before a line when a signal has been noted.
// RETURNS the bytes it took, each line and its "\n"; 0, with nothing done or
// written, when the first line is none of those.
size_t runRowLinesAhead(std::string_view lasting, std::string_view shown, DBEngine& engine);
// runRowLinesAhead for bytes that do not last (a pipe's, in a reader's
// buffer), while readBufferedRowAhead reads them: each line is logged as its
// row.
size_t runBufferedRowLinesAhead(std::string_view buffered, std::string_view shown,
                                DBEngine& engine);

// Prints "TokenList: " and then each token on a line of its own.
void displayTokenList(const TokenList& tokens);

// An expression's value: the tokens it left, and its table.
using ExpressionResult = std::pair<TokenList, Relation>;

// Evaluates the relational-algebra expression at the front of tokens.
ExpressionResult expression(TokenList tokens, const DBEngine& engine);

// Statement handlers. Each receives the statement's tokens after its keyword
// (a query: the whole statement), whose last token is ";", and returns the
// tokens it did not consume.
TokenList query(TokenList tokens, DBEngine& engine);
TokenList createCMD(TokenList tokens, DBEngine& engine);
TokenList insertCMD(TokenList tokens, DBEngine& engine);
TokenList updateCMD(TokenList tokens, DBEngine& engine);
TokenList deleteCMD(TokenList tokens, DBEngine& engine);
TokenList showCMD(TokenList tokens, DBEngine& engine);
TokenList saveCMD(TokenList tokens, DBEngine& engine);
TokenList openCMD(TokenList tokens, DBEngine& engine);
TokenList closeCMD(TokenList tokens, DBEngine& engine);
// Ends the process with status 0 (at a terminal, with statements unsaved,
// once the user says so: otherwise the line is withdrawn).
[[noreturn]] TokenList exitCMD(TokenList tokens, DBEngine& engine);
