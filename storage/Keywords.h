#pragma once

#include <array>
#include <string_view>

// The words of the command language that more than one part of the shell
// must agree on: the dispatcher picks a statement's handler by its keyword,
// the evaluator recognises the expression keywords, a database file leaves
// some statements out, and the terminal's completion offers them all. Each
// is spelled here once.

inline constexpr std::string_view kInsertKeyword = "INSERT";
inline constexpr std::string_view kCreateKeyword = "CREATE";
inline constexpr std::string_view kDeleteKeyword = "DELETE";
inline constexpr std::string_view kUpdateKeyword = "UPDATE";
inline constexpr std::string_view kShowKeyword = "SHOW";
inline constexpr std::string_view kExitKeyword = "EXIT";
inline constexpr std::string_view kOpenKeyword = "OPEN";
inline constexpr std::string_view kSaveKeyword = "SAVE";
inline constexpr std::string_view kCloseKeyword = "CLOSE";

// The statement keywords, in the order the dispatcher tries them.
inline constexpr std::array<std::string_view, 9> kStatementKeywords{
    kInsertKeyword, kCreateKeyword, kDeleteKeyword, kUpdateKeyword, kShowKeyword,
    kExitKeyword,   kOpenKeyword,   kSaveKeyword,   kCloseKeyword,
};

// The statements that a database file leaves out: replaying them would
// show, save, open or drop again.
inline constexpr std::array<std::string_view, 4> kLeftOutOfFileKeywords{
    kSaveKeyword, kShowKeyword, kOpenKeyword, kCloseKeyword};

inline constexpr std::string_view kProjectKeyword = "project";
inline constexpr std::string_view kSelectKeyword = "select";
inline constexpr std::string_view kRenameKeyword = "rename";

// The words that can begin an expression other than a table name or "(".
inline constexpr std::array<std::string_view, 3> kExpressionKeywords{
    kProjectKeyword, kSelectKeyword, kRenameKeyword};

inline constexpr std::string_view kTableWord = "TABLE";
inline constexpr std::string_view kPrimaryWord = "PRIMARY";
inline constexpr std::string_view kKeyWord = "KEY";
inline constexpr std::string_view kIntoWord = "INTO";
inline constexpr std::string_view kValuesWord = "VALUES";
inline constexpr std::string_view kFromWord = "FROM";
inline constexpr std::string_view kRelationWord = "RELATION";
inline constexpr std::string_view kSetWord = "SET";

// The words inside statements, after their keyword, with the column types.
inline constexpr std::array<std::string_view, 11> kStatementWords{
    kTableWord, kIntoWord,    kValuesWord, kFromWord, kRelationWord, kSetWord,
    "WHERE",    kPrimaryWord, kKeyWord,    "INTEGER", "VARCHAR",
};
