#pragma once

#include <string_view>

class CommandLog;
class TextArena;

// A text that the text arena keeps for good (storage/TextArena.h): never
// moved, never freed while the process runs. Only the arena and the command
// log make one, so a function that takes a KeptText cannot be handed text
// that may go away: a column holds such text without copying it.
class KeptText {
 public:
  // The empty text, which needs no room.
  KeptText() = default;

  std::string_view view() const { return text; }
  bool empty() const { return text.empty(); }

 private:
  friend class CommandLog;
  friend class TextArena;
  explicit KeptText(std::string_view kept) : text(kept) {}

  std::string_view text;
};
