/*
 * Reads the default size, 1, from a temporary Part.
 */
#include "owner.h"

#include "part.h"

int Owner::value() const { return Part().size; }
