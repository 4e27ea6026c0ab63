#pragma once

#include <string>
#include <string_view>

// The rules of a database file: a text file of statements, one a line, that
// OPEN replays. DBEngine::save writes one (storage/DBEngine.h).

// The file that SAVE name and OPEN name write and read: name + ".txt".
std::string databaseFilePath(std::string_view name);

// Whether a log entry stays out of a database file: a SAVE, SHOW, OPEN or
// CLOSE statement, which would replay as a file access or as output instead
// of building tables.
bool isLeftOutOfDatabaseFile(std::string_view entry);
