/*
 * Maps UTF-8 text one code point at a time under a fixed C.UTF-8 locale, so the process's own
 * locale does not affect the result.
 */
#include "app/TextCase.h"

#include <locale.h>
#include <wctype.h>

#include "app/Utf8.h"

namespace {

enum class Case { Upper, Lower, Capital };

locale_t utf8Locale() {
  // Made on the first call and kept for the whole run; if it can't be made, inCase copies the text
  // unchanged.
  static const locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return made;
}

std::string inCase(std::string_view text, Case wanted) {
  const locale_t locale = utf8Locale();
  std::string changed;
  changed.reserve(text.size());
  bool letterSeen = false;
  for (size_t at = 0; at < text.size();) {
    const size_t length = codePointLength(text, at);
    const int32_t value = codePointAt(text, at);
    if (value == kNotACodePoint || locale == nullptr ||
        ::iswalpha_l(static_cast<wint_t>(value), locale) == 0) {
      changed.append(text, at, length);
    } else {
      // Only the first letter of the whole text is raised, and what is not a letter does not
      // count: "2ab CD" capitalized gives "2Ab cd".
      const bool upper = wanted == Case::Upper || (wanted == Case::Capital && !letterSeen);
      letterSeen = true;
      const wint_t mapped = upper ? ::towupper_l(static_cast<wint_t>(value), locale)
                                  : ::towlower_l(static_cast<wint_t>(value), locale);
      appendUtf8(changed, static_cast<int32_t>(mapped));
    }
    at += length;
  }
  return changed;
}

}  // namespace

std::string upperCase(std::string_view text) {
  return inCase(text, Case::Upper);
}

std::string lowerCase(std::string_view text) {
  return inCase(text, Case::Lower);
}

std::string capitalized(std::string_view text) {
  return inCase(text, Case::Capital);
}
