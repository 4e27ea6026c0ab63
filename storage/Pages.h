#pragma once

#include <cstddef>

// Asks the kernel to back the whole pages of [begin, begin + bytes) at once,
// for memory about to be written from start to end: one call in place of a
// fault for every page the writes reach. Only a hint: where the system does
// not take it, the pages come one fault at a time as before.
void populateForWriting(void* begin, size_t bytes);
