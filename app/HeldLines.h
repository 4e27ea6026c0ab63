#pragma once

#include "app/TerminalLines.h"
#include "storage/DBEngine.h"

// At a terminal no mistake costs the session: the statements ask the user
// (through the terminal side, storage/TerminalSide.h) before a mistake ends
// the run, before SAVE replaces a file this run has not seen and before the
// session ends with statements unsaved; and messages are followed by hints.
// Off a terminal none of this is installed.

// Installs the terminal side, asking and writing at terminal, for the rest
// of the run. Called once.
void installTerminalSideAt(TerminalLines& terminal, const DBEngine& engine);
