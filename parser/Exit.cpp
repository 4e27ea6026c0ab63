#include "parser/Exit.h"

#include <cstdlib>
#include <iostream>

#include "parser/DryRun.h"
#include "storage/Hints.h"

void exitProcess(int status) {
  writeDueHints();  // the hints of the statement that ends the run, after its output
  if (inDryRun()) {
    endDryRun(status);  // a copy only reports how the run would end
  }
  std::cout.flush();
  std::exit(std::cout.bad() && status == 0 ? 1 : status);
}
