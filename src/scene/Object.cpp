#include "scene/Object.h"
