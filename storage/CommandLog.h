#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

// Every input line of a run, in arrival order. Lines are packed into large
// chunks so a long session costs little more than its text; an entry never
// moves once stored.
class CommandLog {
 public:
  // Appends a copy of line as the newest entry. When memory runs out it
  // throws std::bad_alloc and the log stays as it was.
  void append(std::string_view line);
  size_t size() const { return entries.size(); }
  bool empty() const { return entries.empty(); }
  // Entry i, which must exist; valid for the log's lifetime.
  std::string_view operator[](size_t i) const { return entries[i]; }

 private:
  char* allocate(size_t bytes);

  std::vector<std::unique_ptr<char[]>> chunks;
  size_t chunkFree = 0;
  char* chunkNext = nullptr;
  std::vector<std::string_view> entries;
};
