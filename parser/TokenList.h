#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

// A statement's tokens, in order: views of the logged line, which is kept
// text (docs/design.md), so a value may be stored straight from its token.
// No token is empty. Dropping tokens at the front moves none of the rest, so
// handing a handler the tokens after its keyword costs nothing.
class TokenList {
 public:
  using value_type = std::string_view;
  using iterator = std::string_view*;
  using const_iterator = const std::string_view*;

  TokenList() = default;
  TokenList(std::initializer_list<std::string_view> tokens) : slots(tokens), last(tokens.size()) {}
  // An empty list in storage's elements, which it overwrites: the storage of
  // the list of one line serves the next without an allocation or a clearing.
  explicit TokenList(std::vector<std::string_view> storage) : slots(std::move(storage)) {}
  TokenList(const TokenList&) = default;
  TokenList& operator=(const TokenList&) = default;
  TokenList(TokenList&& other) noexcept
      : slots(std::move(other.slots)),
        first(std::exchange(other.first, 0)),
        last(std::exchange(other.last, 0)) {}
  TokenList& operator=(TokenList&& other) noexcept {
    slots = std::move(other.slots);
    first = std::exchange(other.first, 0);
    last = std::exchange(other.last, 0);
    return *this;
  }
  ~TokenList() = default;

  size_t size() const { return last - first; }
  bool empty() const { return first == last; }
  iterator begin() { return slots.data() + first; }
  iterator end() { return slots.data() + last; }
  const_iterator begin() const { return slots.data() + first; }
  const_iterator end() const { return slots.data() + last; }
  const std::string_view* data() const { return begin(); }
  // REQUIRES a token there: !empty(), index < size().
  std::string_view front() const {
    assert(!empty());
    return slots[first];
  }
  std::string_view back() const {
    assert(!empty());
    return slots[last - 1];
  }
  std::string_view operator[](size_t index) const {
    assert(index < size());
    return slots[first + index];
  }

  void clear() { first = last = 0; }
  void push_back(std::string_view token) {
    *makeRoom(1) = token;
    ++last;
  }
  // Drops the first count tokens (at most size()); the rest stay where they
  // are.
  void dropFront(size_t count) { first += std::min(count, size()); }

  // Makes room for count tokens after the last and returns where the first of
  // them goes. Tokens written there in order join the list by extendTo; the
  // room lasts until the list next changes.
  std::string_view* makeRoom(size_t count) {
    if (slots.size() - last < count) {
      slots.resize(std::max(last + count, 2 * slots.size()));
    }
    return slots.data() + last;
  }
  // Ends the list just before end, a place in the room makeRoom made, at or
  // after the last token: the tokens written up to it join the list.
  void extendTo(const std::string_view* end) {
    assert(end >= slots.data() + last && end <= slots.data() + slots.size());
    last = static_cast<size_t>(end - slots.data());
  }

  // The list's storage, for a later TokenList(storage); the list is spent.
  std::vector<std::string_view> takeStorage() && {
    first = last = 0;
    return std::move(slots);
  }

  friend bool operator==(const TokenList& a, const TokenList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  // Every element is constructed; the tokens are those from first to last.
  std::vector<std::string_view> slots;
  size_t first = 0;
  size_t last = 0;
};
