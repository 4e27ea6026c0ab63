#pragma once

// The fixed texts of the command language. Every one ends its line, except
// where a comment says otherwise.

inline constexpr const char* kMissingSemicolon = "ERROR! missing semicolon \n";
inline constexpr const char* kNotACommand = "Not a valid command or query.\n";
// Followed by the keyword and an end of line.
inline constexpr const char* kEchoLine =
    "\nPassing the following arguments to dbEngine: \nCommand: ";
inline constexpr const char* kPassingQuery = "Passing query to dbEngine.\n";
inline constexpr const char* kProjectionSyntax = "Projection syntax incorrect.\n";

inline constexpr const char* kSyntaxError = "Syntax error!\n";
inline constexpr const char* kSyntaxError1 = "Syntax error! 1\n";
inline constexpr const char* kSyntaxError2 = "Syntax error! 2\n";
inline constexpr const char* kSyntaxError3 = "Syntax error! 3\n";
inline constexpr const char* kNoTableName =
    "Syntax error! the statement ends before the table name.\n";
inline constexpr const char* kColumnListOpen =
    "Syntax error! the column list is not closed before the end of the statement.\n";
inline constexpr const char* kKeyListOpen =
    "Syntax error! the key list is not closed before the end of the statement.\n";
inline constexpr const char* kCommaBeforeClose =
    "Syntax error! a comma stands directly before a closing parenthesis.\n";
inline constexpr const char* kNoTypeLength =
    "Syntax error! a type other than INTEGER needs a length in parentheses, as in VARCHAR(20).\n";
inline constexpr const char* kSetListOpen =
    "Syntax error! the SET list is not closed before the end of the statement.\n";
inline constexpr const char* kNoAssignedValue = "Syntax error! a value is missing after \"=\".\n";

inline constexpr const char* kInsertedInteger =
    "Incorrect type matching. Tried to insert integer.\n";
inline constexpr const char* kInsertedString = "Incorrect type matching. Tried to insert string.\n";
// Followed by the column count, kTooManyValuesEnd and the listing.
inline constexpr const char* kTooManyValues = "Too many values trying to be inserted. Only insert ";
// Does not end the line: the listing continues it.
inline constexpr const char* kTooManyValuesEnd = " values.";
// Does not end the line: the first column's type continues it.
inline constexpr const char* kValuesShouldBe = "The values should be: ";
inline constexpr const char* kTooFewValues =
    "Syntax error! the value list runs past the end of the statement.\n";

inline constexpr const char* kOutOfMemory =
    "Failure: not enough memory to carry out the statement.\n";
inline constexpr const char* kLineOutOfMemory =
    "Failure: not enough memory to read the line; it was not run.\n";
// A failure of SAVE or OPEN is one line: the opening, the file as it was
// named (with its ".txt"), ": ", the reason and ".". The openings and the
// reasons of the shell's own do not end the line.
inline constexpr const char* kSaveFailed = "Failure to save: ";
inline constexpr const char* kOpenFailed = "Failure to open: ";
inline constexpr const char* kSaveReplaying = "the file is being replayed";
inline constexpr const char* kOpenCycle = "the file is already being replayed";
inline constexpr const char* kOpenTooDeep = "database files are nested too deeply";
// Followed by "N of M lines".
inline constexpr const char* kReplayStopped = "the replay stopped after ";
// Follows the file's path.
inline constexpr const char* kSaveKept = " was kept: SAVE wrote nothing.\n";
// Follows "PATH holds N lines"; asked at a terminal, the line is not ended.
inline constexpr const char* kReplaceQuestion =
    " this session has not opened: SAVE replaces them with this session's statements. y "
    "replaces it; Enter keeps the file.";

// The questions at a terminal before the session ends; none ends its line.
// After "N statements" (or "1 statement"), before " are lost".
inline constexpr const char* kSinceLastSave = " since the last SAVE";
inline constexpr const char* kSinceStart = " since the start (no SAVE yet)";
// Follows "N statements since the last SAVE are lost".
inline constexpr const char* kSessionEndKeys =
    " when the session ends: y ends it; Enter goes back.";
// The same, for an EXIT that a replay reached, after "line N of FILE: ".
inline constexpr const char* kReplayedSessionEndKeys =
    " when the session ends: y ends it; Enter stops the replay here.";
// What is wrong with a line whose statement gave no hint.
inline constexpr const char* kUnsaidMistake = "this line is a statement the shell cannot run";
// Follows what is wrong with a typed line; then perhaps ", and N statements
// since the last SAVE are lost", then the keys.
inline constexpr const char* kTypedLineEnds = ": running this line ends the session";
inline constexpr const char* kTypedLineKeys = ". y runs it; Enter goes back to the line.";
// Follows "line N of FILE: " and what is wrong with a replayed line; then
// perhaps the loss, then the keys and what stays of the replay.
inline constexpr const char* kReplayedLineEnds = ": running it ends the session";
inline constexpr const char* kReplayedLineKeys = ". y runs it; Enter stops the replay here";
inline constexpr const char* kNoLineReplayedBefore = "; no line before it ran.";
inline constexpr const char* kOneLineReplayedBefore =
    "; the line replayed before it ran and stays.";
// Follows "; the N".
inline constexpr const char* kLinesReplayedBefore = " lines replayed before it ran and stay.";
// The questions in words that need no memory, for when there is none.
inline constexpr const char* kTypedLineEndsShort =
    "Running this line ends the session. y runs it; Enter goes back to the line.";
inline constexpr const char* kReplayedLineEndsShort =
    "Running this replayed line ends the session. y runs it; Enter stops the replay here; the "
    "lines before it ran and stay.";
inline constexpr const char* kSessionEndsShort =
    "Statements typed since the last SAVE are lost when the session ends: y ends it; Enter goes "
    "back.";
