#pragma once

#include <string>
#include <string_view>
#include <vector>

// The rules of a database file: a text file of statements, one a line, that
// OPEN replays. DBEngine::save writes one (storage/DBEngine.h).

// What SAVE and OPEN add to the name they are given.
inline constexpr std::string_view kDatabaseFileEnd = ".txt";

// The file that SAVE name and OPEN name write and read: name + ".txt".
std::string databaseFilePath(std::string_view name);

// Whether a log entry stays out of a database file: a SAVE, SHOW, OPEN or
// CLOSE statement, which would replay as a file access or as output instead
// of building tables.
bool isLeftOutOfDatabaseFile(std::string_view entry);

// Whether one token can spell name: not empty and without a blank or another
// character that separates tokens. A table whose name holds a blank cannot
// be named in a statement, so it is not offered.
bool isTokenSpellable(std::string_view name);

// The names, without ".txt", of the regular files of `directory` whose name
// ends in ".txt" and that a token can name, in no particular order.
std::vector<std::string> databaseFileNames(const char* directory);
