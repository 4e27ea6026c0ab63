// The shell's own entry, renamed so that the fuzz driver can run it in a
// child process of its own.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#define main dbms_main
#include "app/test.cpp"
