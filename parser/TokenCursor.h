#pragma once

#include <string_view>

#include "parser/TokenList.h"

// Reads a statement's tokens from the front without copying them. Past the
// last token it sees "", which no token equals, so no read can run past the
// list. The list must not change while a cursor reads it: the cursor keeps
// where its tokens lie, so that a statement's every step does not ask the
// list again.
class TokenCursor {
 public:
  explicit TokenCursor(TokenList& list, size_t start = 0)
      : tokens(&list), first(list.data()), count(list.size()), position(start) {}

  bool atEnd() const { return position >= count; }
  // Whether the current token is the statement's final ";" or beyond it.
  bool atStatementEnd() const { return position + 1 >= count; }
  // The current token, or `ahead` tokens further; "" past the end.
  std::string_view peek(size_t ahead = 0) const {
    return position + ahead < count ? first[position + ahead] : std::string_view();
  }
  bool is(std::string_view text) const { return !atEnd() && peek() == text; }
  // Consumes the current token when it equals text.
  bool take(std::string_view text) {
    if (!is(text)) {
      return false;
    }
    ++position;
    return true;
  }
  // The current token ("" past the end), consumed.
  std::string_view next() {
    std::string_view token = peek();
    skip();
    return token;
  }
  void skip() {
    if (!atEnd()) {
      ++position;
    }
  }
  size_t offset() const { return position; }
  void seek(size_t newPosition) { position = newPosition; }
  size_t remaining() const { return atEnd() ? 0 : count - position; }
  // Hands over the tokens not yet consumed, moved out of the list the cursor
  // reads, which is spent afterwards.
  TokenList rest() {
    tokens->dropFront(position);
    first = nullptr;
    count = 0;
    position = 0;
    return std::move(*tokens);
  }

 private:
  TokenList* tokens;
  const std::string_view* first;
  size_t count;
  size_t position;
};
