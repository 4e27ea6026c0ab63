#pragma once

#include "storage/DBEngine.h"

// Adds the tables every run starts with, Food and MoarFood.
void buildSampleDatabase(DBEngine& engine);

// Runs the shell on standard input and output: builds the sample database,
// prints its cross product, then reads and runs statements until input ends
// or a signal ends the run. Returns the status the process is to end with
// (0), its output still to be flushed (parser/Exit.h); EXIT and the
// statements that end the run end the process from inside.
int runShell();
