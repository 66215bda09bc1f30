#pragma once
// A planted cycle between components (a header with its source file): no
// header includes another, yet owner.cpp needs part.h and part.cpp needs
// owner.h, so the two depend on each other.
struct Owner {
    int value() const;
};
