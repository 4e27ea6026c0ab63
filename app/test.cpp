// The program entry.
#include "app/Shell.h"
#include "parser/Exit.h"

int main() {
  exitProcess(runShell());
}
