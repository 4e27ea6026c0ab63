#include "parser/Exit.h"

#include <cstdlib>
#include <iostream>

void exitProcess(int status) {
  std::cout.flush();
  std::exit(std::cout.bad() && status == 0 ? 1 : status);
}
