#pragma once
// What a GLSL compiler said, line by line: the messages of the driver's log
// (as SFML passes it on) sorted out by the source line they name, so the
// shader editor can mark the line and show the message beside it.
//
// The common forms are read:
//   Mesa:            0:8(2): error: syntax error, unexpected ...
//   NVIDIA:          0(8) : error C0000: syntax error, unexpected ...
//   AMD, Intel, Apple, glslang:
//                    ERROR: 0:8: 'x' : undeclared identifier
//                    WARNING: 0:3: extension not supported
// Lines of the log in none of these forms (SFML's "Failed to compile
// fragment shader:" heading, a summary) carry no line and are kept as notes.
#include <string>
#include <vector>

namespace shaderlog {

enum class Severity { Error, Warning, Note };

struct Diagnostic {
    int line = 0;   // 1 = the first line of the source; 0 when the message names none
    int column = 0; // 0 when the message names none
    Severity severity = Severity::Error;
    std::string message; // the compiler's words, without the position
};

// Every message of `log`, in the order the log gives them.
std::vector<Diagnostic> parse(const std::string& log);

// The messages for source line `line`, joined by line ends ("" when none).
std::string messagesAt(const std::vector<Diagnostic>& diagnostics, int line);

// Whether any message of `diagnostics` is an error.
bool hasError(const std::vector<Diagnostic>& diagnostics);

} // namespace shaderlog
