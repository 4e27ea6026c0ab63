#pragma once

// Flushes standard output and ends the process with status. Every exit of the
// shell goes through here so no buffered output is lost.
[[noreturn]] void exitProcess(int status);
