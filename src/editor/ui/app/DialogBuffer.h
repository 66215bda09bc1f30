#pragma once
// The 256-character text buffers the dialogs' input fields edit.
#include <string>

// Text of a 256-character dialog buffer: its characters up to the first zero.
std::string bufferText(const std::string& buffer);
// Makes `buffer` hold `text` followed by zero characters, 256 in all.
void setBuffer(std::string& buffer, const std::string& text);
