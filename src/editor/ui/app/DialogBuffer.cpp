/*
 * Keeps text in 256-byte strings, at most 255 bytes so a zero always ends it, and reads it back up
 * to that zero.
 */
#include "app/DialogBuffer.h"

#include <algorithm>

std::string bufferText(const std::string& buffer) { return buffer.substr(0, buffer.find('\0')); }

void setBuffer(std::string& buffer, const std::string& text) {
    buffer.assign(256, '\0');
    buffer.replace(0, std::min<std::size_t>(text.size(), 255), text.substr(0, 255));
}
