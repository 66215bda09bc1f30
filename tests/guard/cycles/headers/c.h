#pragma once
#include "a.h"
#include "missing.h" // found nowhere: left out
