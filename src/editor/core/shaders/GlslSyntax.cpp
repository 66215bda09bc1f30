/*
 * Splits one line of GLSL into coloured runs in a single scan from left to right. Each branch of
 * the scan recognises one kind of text at the current position, hands its range to push and moves
 * on past it; whole words get their kind from the three tables. Only the comment flag passes from
 * line to line, so lines must be read from top to bottom, and an edit that opens or closes a block
 * comment can recolour the lines below it.
 */
#include "shaders/GlslSyntax.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace glsl {

namespace {

// The size must match the number of words in this and the next two tables: a larger one would
// leave null pointers at the end, which inTable would compare with a string.
constexpr std::array<const char*, 30> Keywords = {
    "attribute", "const",    "uniform", "varying", "buffer",  "shared", "centroid",  "flat",    "smooth",  "layout",
    "break",     "continue", "do",      "for",     "while",   "switch", "case",      "default", "if",      "else",
    "in",        "out",      "inout",   "return",  "discard", "struct", "precision", "highp",   "mediump", "lowp"};

// The literals true and false stand here so that they get the colour of types.
constexpr std::array<const char*, 30> Types = {
    "void",  "bool",   "int",    "uint",   "float",     "double",    "vec2",      "vec3",        "vec4", "bvec2",
    "bvec3", "bvec4",  "ivec2",  "ivec3",  "ivec4",     "uvec2",     "uvec3",     "uvec4",       "mat2", "mat3",
    "mat4",  "mat2x2", "mat3x3", "mat4x4", "sampler1D", "sampler2D", "sampler3D", "samplerCube", "true", "false"};

constexpr std::array<const char*, 44> Builtins = {"gl_FragColor",
                                                  "gl_FragCoord",
                                                  "gl_Position",
                                                  "gl_Vertex",
                                                  "gl_Color",
                                                  "gl_FrontColor",
                                                  "gl_TexCoord",
                                                  "gl_MultiTexCoord0",
                                                  "gl_ModelViewProjectionMatrix",
                                                  "gl_TextureMatrix",
                                                  "gl_ModelViewMatrix",
                                                  "gl_ProjectionMatrix",
                                                  "gl_PointSize",
                                                  "gl_PointCoord",
                                                  "texture2D",
                                                  "texture",
                                                  "mix",
                                                  "clamp",
                                                  "smoothstep",
                                                  "step",
                                                  "sin",
                                                  "cos",
                                                  "tan",
                                                  "pow",
                                                  "exp",
                                                  "log",
                                                  "sqrt",
                                                  "abs",
                                                  "min",
                                                  "max",
                                                  "floor",
                                                  "ceil",
                                                  "fract",
                                                  "mod",
                                                  "length",
                                                  "distance",
                                                  "dot",
                                                  "cross",
                                                  "normalize",
                                                  "reflect",
                                                  "atan",
                                                  "sign",
                                                  "radians",
                                                  "degrees"};

// Compares the text, not the pointers, and the whole word with its case: "Vec2" is not found.
template <std::size_t N>
bool inTable(const std::array<const char*, N>& table, const std::string& word) {
    return std::any_of(table.begin(), table.end(), [&](const char* w) { return word == w; });
}

// The cast is needed because isalnum is undefined for negative values, which bytes above 127 can
// be where char is signed.
bool wordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Runs must arrive in order. Empty ranges are dropped, so callers need not test for them, and a
// run that continues the last one in the same kind extends it: "a + b" arrives in five pieces and
// ends as one plain run from 0 to 5.
void push(std::vector<Run>& runs, std::size_t begin, std::size_t end, TokenKind kind) {
    if (begin >= end)
        return;
    if (!runs.empty() && runs.back().kind == kind && runs.back().end == begin) {
        runs.back().end = end;
        return;
    }
    runs.push_back({begin, end, kind});
}

} // namespace

std::vector<Run> colourLine(const std::string& line, bool& inComment) {
    std::vector<Run> runs;
    std::size_t i = 0;
    const std::size_t n = line.size();
    if (inComment) {
        const std::size_t close = line.find("*/");
        if (close == std::string::npos) {
            push(runs, 0, n, TokenKind::Comment);
            return runs;
        }
        push(runs, 0, close + 2, TokenKind::Comment);
        i = close + 2;
        inComment = false;
    }
    // A preprocessor line: '#' as its first non-blank character.
    std::size_t first = i;
    while (first < n && (line[first] == ' ' || line[first] == '\t'))
        ++first;
    // Since i is above 0 after a closed comment, such a line goes to the scan below instead. For "
    // #define N 4 // n" the runs are plain 0 to 2, preprocessor 2 to 14 and comment 14 to 18.
    if (i == 0 && first < n && line[first] == '#') {
        push(runs, 0, first, TokenKind::Plain);
        const std::size_t comment = line.find("//", first);
        const std::size_t end = comment == std::string::npos ? n : comment;
        push(runs, first, end, TokenKind::Preprocessor);
        push(runs, end, n, TokenKind::Comment);
        return runs;
    }
    while (i < n) {
        const char c = line[i];
        if (c == '/' && i + 1 < n && line[i + 1] == '/') {
            push(runs, i, n, TokenKind::Comment);
            return runs;
        }
        if (c == '/' && i + 1 < n && line[i + 1] == '*') {
            const std::size_t close = line.find("*/", i + 2);
            if (close == std::string::npos) {
                push(runs, i, n, TokenKind::Comment);
                inComment = true;
                return runs;
            }
            push(runs, i, close + 2, TokenKind::Comment);
            i = close + 2;
            continue;
        }
        // Must come before the word branch, which accepts digits too and would leave "10" plain.
        // Letters are taken along, so "1.0f" and "0x1F" are one number each, while the dot in
        // "v.x" is not followed by a digit and stays plain.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
            std::size_t j = i;
            while (j < n && (wordChar(line[j]) || line[j] == '.'))
                ++j;
            push(runs, i, j, TokenKind::Number);
            i = j;
            continue;
        }
        if (wordChar(c)) {
            std::size_t j = i;
            while (j < n && wordChar(line[j]))
                ++j;
            // The word is read to its end before the lookup, so "input" is not coloured for its
            // "in".
            const std::string word = line.substr(i, j - i);
            const TokenKind kind = inTable(Keywords, word)   ? TokenKind::Keyword
                                   : inTable(Types, word)    ? TokenKind::Type
                                   : inTable(Builtins, word) ? TokenKind::Builtin
                                                             : TokenKind::Plain;
            push(runs, i, j, kind);
            i = j;
            continue;
        }
        // One byte at a time is enough, as push joins neighbours; the step also makes sure that
        // the loop ends.
        push(runs, i, i + 1, TokenKind::Plain);
        ++i;
    }
    return runs;
}

} // namespace glsl
