#include "parser/Exit.h"

#include <cstdlib>
#include <iostream>

void exitProcess(int status) {
  std::cout.flush();
  std::exit(status);
}
