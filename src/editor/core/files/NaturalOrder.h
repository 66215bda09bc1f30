#pragma once
// The order people expect file names in: runs of digits compare by their
// value ("img2" before "img10"), letters without regard to case, and names
// equal that way by their bytes, so the order is total.
#include <string>

namespace fileentries {

bool naturalLess(const std::string& a, const std::string& b);

} // namespace fileentries
