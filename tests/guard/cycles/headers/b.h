#pragma once
#include "c.h"
#include <vector> // not under the scanned folder: left out
