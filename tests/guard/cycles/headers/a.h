#pragma once
// A planted include cycle: a.h -> b.h -> c.h -> a.h (scripts/include-cycles.py must find it).
#include "b.h"
