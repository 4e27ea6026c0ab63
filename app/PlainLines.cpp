/*
 * Couples a prompt to a LineReader that hands out fd's mapped bytes first, then reads the
 * descriptor.
 */
#include "app/PlainLines.h"

#include <iostream>

#include "parser/ParserMessages.h"
#include "storage/MappedFile.h"
#include "storage/OutputBuffer.h"

PlainLines::PlainLines(int fd, std::string_view shown)
    : reader(fd, std::cout, mapFile(fd)), prompt(shown) {}

bool PlainLines::nextLine(std::string_view& line) {
  for (;;) {
    // Written again after a lost line; the reader flushes it only before it reads the descriptor.
    writeText(std::cout, prompt);
    LineReader::Result got = reader.readLine(line);
    if (got != LineReader::Result::kLost) {
      // False means kEnd: end of input, a failed read or a signal.
      return got == LineReader::Result::kLine;
    }
    std::cout << kLineOutOfMemory;
  }
}
