/*
 * Declares Part without naming Owner, so owner.h isn't needed here.
 */
#pragma once
struct Part {
    int size = 1;
    int of() const;
};
