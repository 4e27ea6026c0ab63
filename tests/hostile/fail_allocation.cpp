// Preloaded into the shell by the hostile cases: with DBMS_FAIL_ALLOCATION=N
// the allocation numbered N through operator new (0 is the first after the
// library is loaded) fails, and only that one; with DBMS_COUNT_ALLOCATIONS
// set, the number of allocations is written to standard error at exit.
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "tests/FailingNew.h"

namespace {

long failing = -1;
long made = 0;
bool counting = false;

__attribute__((constructor)) void arm() {
  if (const char* number = std::getenv("DBMS_FAIL_ALLOCATION")) {
    std::from_chars(number, number + std::strlen(number), failing);
  }
  counting = std::getenv("DBMS_COUNT_ALLOCATIONS") != nullptr;
}

__attribute__((destructor)) void report() {
  if (counting) {
    char text[32];
    char* end = std::to_chars(text, text + sizeof text, made).ptr;
    *end++ = '\n';
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, text, end - text);
  }
}

}  // namespace

bool allocationFails(std::size_t) {
  return made++ == failing;
}
