#pragma once
// Colouring of GLSL source for the shader editor: each line split into runs
// of one kind (keyword, type, built-in, number, comment, preprocessor line,
// plain text). Block comments run across lines, so a line is read with the
// state the line before it ended in.
#include <cstddef>
#include <string>
#include <vector>

namespace glsl {

enum class TokenKind { Plain, Keyword, Type, Builtin, Number, Comment, Preprocessor };

struct Run {
    std::size_t begin = 0; // byte offsets into the line
    std::size_t end = 0;
    TokenKind kind = TokenKind::Plain;
};

// Runs of `line` (without its line end), which starts inside a block comment
// when `inComment` is true; `inComment` is set to whether the line ends inside
// one. Runs cover the whole line, in order, without gaps.
std::vector<Run> colourLine(const std::string& line, bool& inComment);

} // namespace glsl
