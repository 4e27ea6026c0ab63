#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

class CommandLog;
class TextArena;

// A view of text that is never moved or freed while the process runs: a
// logged line (storage/CommandLog.h), a part of one, or a copy in the text
// arena (storage/TextArena.h). Only those two make one, so a function that
// takes KeptText cannot be handed text that may go away (docs/design.md,
// "Kept text and handles").
class KeptText {
 public:
  // The empty text, which needs no room.
  KeptText() = default;

  std::string_view view() const { return text; }
  bool empty() const { return text.empty(); }
  // RETURNS inside as kept text when it lies within this text (a part of
  // kept text is kept too); nothing otherwise. Compared as addresses, as
  // inside may view another object altogether.
  std::optional<KeptText> part(std::string_view inside) const {
    const auto begin = reinterpret_cast<uintptr_t>(text.data());
    const auto at = reinterpret_cast<uintptr_t>(inside.data());
    if (at >= begin && at - begin <= text.size() && inside.size() <= text.size() - (at - begin)) {
      return KeptText(inside);
    }
    return std::nullopt;
  }

 private:
  friend class CommandLog;
  friend class TextArena;
  explicit KeptText(std::string_view kept) : text(kept) {}

  std::string_view text;
};
