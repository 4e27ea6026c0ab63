/*
 * Instantiates the list of 65,536-handle chunks whose extern declaration other files link against.
 */
#include "storage/TextListImpl.h"

template class BasicTextList<16>;
