#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "storage/DBEngine.h"
#include "storage/DatabaseFile.h"

// What Tab completes at the terminal, by the place in the statement, and how
// a list of candidates is laid out on the screen.

// Where the candidates of one place come from.
struct CompletionSources {
  std::vector<std::string_view> keywords;
  bool tables = false;  // the names of the tables of the catalog
  bool files = false;   // the database files of the working directory
  bool operator==(const CompletionSources&) const = default;
};

// The sources for the word that follows `before`, the line up to that
// word: at the start of a line the statement keywords; after SHOW, "<-" and
// the RELATION of INSERT INTO the table names and the expression keywords;
// after CLOSE, UPDATE, INSERT INTO, DELETE FROM, "(" or an operator the table
// names, but after "project (" nothing (column names are not offered); after
// SAVE and OPEN the database files; after CREATE, INSERT and DELETE the word
// that comes next (TABLE, INTO, FROM); elsewhere the words inside statements
// and the table names.
CompletionSources completionSources(std::string_view before);

// The candidates for the word after `before`: completionSources gathered
// from the engine's catalog and the working directory.
std::vector<std::string> completionWords(std::string_view before, const DBEngine& engine);

// The words laid out in columns, as ls lays out names: down, then across,
// each column as wide as the widest word and two blanks apart, as many
// columns as fit in `width` terminal columns (one at least; a word wider
// than that takes a row of its own, which the terminal wraps). Returns the
// rows, without trailing blanks or ends of line.
std::vector<std::string> candidateRows(const std::vector<std::string>& words, size_t width);
