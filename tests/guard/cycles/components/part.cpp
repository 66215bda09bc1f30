/*
 * Gets 1 through Owner, which reads a fresh Part's size.
 */
#include "part.h"

#include "owner.h"

int Part::of() const { return Owner().value(); }
