#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/KeyPress.h"

// Splits the bytes a terminal sends into key presses: plain text, control
// characters and escape sequences (cursor keys in their CSI and SS3 forms,
// Alt and Ctrl with arrows, Home, End, Delete, Alt with a letter, and rxvt's
// forms of them) and bracketed paste, inside which every byte but an end of
// line is text. The key after Ctrl-V is text, whatever it is; Ctrl-X Ctrl-U
// is Undo.
class KeyDecoder {
 public:
  // Adds bytes read from the terminal after those fed before.
  void feed(std::string_view bytes);
  // Takes the next whole key press into press. Returns false when none is
  // left: the bytes that wait, if any, begin an escape sequence whose rest
  // may still come.
  bool next(KeyPress& press);
  // As next, once the terminal has sent nothing for a while: bytes that end
  // inside an escape sequence are given up as one press (Escape for a lone
  // Escape byte, else Ignored), so they never stall the line. When the bytes
  // fed next are the rest of that sequence, they are taken as that sequence
  // and not as text. Returns false when nothing waits.
  bool nextAtTimeout(KeyPress& press);
  // The bytes fed and not yet taken.
  std::string_view unread() const { return std::string_view(pending).substr(at); }
  // Whether the bytes taken last lie inside a bracketed paste.
  bool pasting() const { return inPaste; }
  // Whether bytes wait that are not yet taken.
  bool hasPending() const { return at < pending.size(); }
  // Whether what waits is an Escape alone, which a key typed soon after
  // makes an Alt key.
  bool waitsForAltKey() const { return !inPaste && unread() == "\x1b"; }

 private:
  bool decodeEscape(KeyPress& press);
  void takeText(KeyPress& press);

  std::string pending;
  size_t at = 0;
  bool inPaste = false;
  bool afterCarriageReturn = false;
  bool quoteNext = false;   // after Ctrl-V
  bool afterCtrlX = false;  // Ctrl-U next is Undo
  std::string abandoned;    // the start of a sequence given up at a timeout
};
