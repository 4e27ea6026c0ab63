#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "storage/Keywords.h"

// The usual form of a row line, the one a load repeats:
//   INSERT INTO name VALUES FROM ( v1 , v2 , ... ) ;
// with single blanks, each value written bare or in double quotes as its
// column's flag in `quoted` says ('1' quoted, '0' bare). A line in this form
// is rebuilt byte for byte from its table name, flags and values, so the
// command log may keep it as those (storage/CommandLog.h).
namespace row_line {

inline constexpr std::string_view kOpening = "INSERT INTO ";
inline constexpr std::string_view kBeforeValues = " VALUES FROM ( ";
inline constexpr std::string_view kBetweenValues = " , ";
inline constexpr std::string_view kEnd = " ) ;";

static_assert(kOpening.substr(0, 6) == kInsertKeyword && kOpening.substr(7, 4) == kIntoWord);

// Appends to out the usual form of the row whose values lie in text from
// offset at, each followed by '\n'; returns the offset after its last.
inline size_t appendFrom(std::string& out, std::string_view name, std::string_view quoted,
                         std::string_view text, size_t at) {
  out += kOpening;
  out += name;
  out += kBeforeValues;
  for (size_t i = 0; i < quoted.size(); ++i) {
    const size_t end = text.find('\n', at);
    if (i > 0) {
      out += kBetweenValues;
    }
    if (quoted[i] == '1') {
      out += '"';
      out.append(text, at, end - at);
      out += '"';
    } else {
      out.append(text, at, end - at);
    }
    at = end + 1;
  }
  out += kEnd;
  return at;
}

}  // namespace row_line
