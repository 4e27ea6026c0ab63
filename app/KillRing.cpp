/*
 * Keeps removed texts newest first, dropping the oldest beyond kTexts; yank and rotate need a ring
 * that is not empty, which callers can check first.
 */
#include "app/KillRing.h"

void KillRing::add(std::string_view text, bool joined, bool backwards) {
  if (!joined || texts.empty()) {
    texts.emplace_front();
    if (texts.size() > kTexts) {
      texts.pop_back();
    }
  }
  std::string& newest = texts.front();
  newest.insert(backwards ? 0 : newest.size(), text);
}

const std::string& KillRing::yank() {
  given = 0;
  return texts.front();
}

const std::string& KillRing::rotate() {
  given = (given + 1) % texts.size();
  return texts[given];
}
