#include "app/FreshRow.h"

#include "app/TerminalOutput.h"

// A row of blanks wraps onto a new row only when the cursor is not at the
// start of one (from there it ends in the last column, waiting to wrap),
// even one column past it, and CR goes back to that row's start.
void startFreshRow(int fd) {
  char blanks[256];
  for (char& blank : blanks) {
    blank = ' ';
  }
  for (size_t left = terminalColumns(fd); left > 0;) {
    const size_t part = left < sizeof blanks ? left : sizeof blanks;
    writeRaw(fd, std::string_view(blanks, part));
    left -= part;
  }
  writeRaw(fd, "\r");
}
