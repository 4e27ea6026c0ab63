#pragma once

// A global operator new that fails where its binary says, for the tests of
// what an allocation that fails does to the shell. FailingNew.cpp replaces
// every form of operator new and delete; each binary that links it defines
// allocationFails, its own rule for which allocations fail.

#include <cstddef>

// Called once for each allocation through operator new, before it is made;
// true makes that allocation throw std::bad_alloc.
bool allocationFails(std::size_t size);
