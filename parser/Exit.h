#pragma once

// Flushes standard output and ends the process with status, or with 1 when
// some output could not be written. Every exit of the shell goes through here
// so no buffered output is lost and no lost output goes unreported.
[[noreturn]] void exitProcess(int status);
