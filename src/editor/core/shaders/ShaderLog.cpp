/*
 * Turns a GLSL compiler's log into diagnostics, one for each line that isn't blank. parse() strips
 * leading blanks from a line and offers it to mesa(), nvidia() and prefixed() in turn; the first
 * form that fits supplies line, severity and message, and a line that fits none becomes a note.
 * The forms are built from small readers that share a cursor `at` into the text and move it on as
 * they match. messagesAt() and hasError() then only query the resulting list.
 */
#include "shaders/ShaderLog.h"

#include <cctype>
#include <sstream>

namespace shaderlog {

namespace {

// Reads a run of digits at `at`; false when there is none.
bool digits(const std::string& text, std::size_t& at, int& value) {
    const std::size_t start = at;
    long long number = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        // Stops growing at nine digits (at most 999999999), so the value fits an int; further
        // digits are still consumed, which keeps the cursor right for what follows.
        if (number < 100000000)
            number = number * 10 + (text[at] - '0');
        ++at;
    }
    value = static_cast<int>(number);
    return at > start;
}

bool skip(const std::string& text, std::size_t& at, const char* literal) {
    std::size_t k = at;
    // `at` moves only once the whole literal has matched, so a caller can try an optional part
    // such as "(" and read on from the same place when it is absent.
    for (const char* c = literal; *c; ++c, ++k)
        if (k >= text.size() || text[k] != *c)
            return false;
    at = k;
    return true;
}

void spaces(const std::string& text, std::size_t& at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
}

std::string rest(const std::string& text, std::size_t at) {
    spaces(text, at);
    std::string out = text.substr(at);
    while (!out.empty() && (out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return out;
}

// "error", "warning" or "note" (any case) at `at`, followed by an optional
// code word (NVIDIA's "C0000") and a colon.
bool severityWord(const std::string& text, std::size_t& at, Severity& severity) {
    // Works on a copy of the cursor: `at` changes only when the word and its colon were both
    // found.
    std::size_t k = at;
    std::string word;
    while (k < text.size() && std::isalpha(static_cast<unsigned char>(text[k])))
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(text[k++])));
    if (word == "error")
        severity = Severity::Error;
    else if (word == "warning")
        severity = Severity::Warning;
    else if (word == "note" || word == "info")
        severity = Severity::Note;
    else
        return false;
    spaces(text, k);
    // NVIDIA: "error C1008: ..."
    if (k < text.size() && text[k] != ':') {
        // Takes a single code word, so "error C1008:" passes while "error in main:" stops at the
        // blank after "in" and is refused by the colon test below.
        while (k < text.size() && std::isalnum(static_cast<unsigned char>(text[k])))
            ++k;
    }
    if (k >= text.size() || text[k] != ':')
        return false;
    at = k + 1;
    return true;
}

// Mesa: "0:8(2): error: ..."; the AMD form's "0:8: ..." after its severity.
bool mesa(const std::string& text, Diagnostic& d) {
    std::size_t at = 0;
    int file = 0;
    if (!digits(text, at, file) || !skip(text, at, ":") || !digits(text, at, d.line))
        return false;
    if (skip(text, at, "(")) {
        if (!digits(text, at, d.column) || !skip(text, at, ")"))
            return false;
    }
    if (!skip(text, at, ":"))
        return false;
    spaces(text, at);
    if (!severityWord(text, at, d.severity))
        return false;
    d.message = rest(text, at);
    return true;
}

// NVIDIA: "0(8) : error C0000: ..."
bool nvidia(const std::string& text, Diagnostic& d) {
    std::size_t at = 0;
    int file = 0;
    if (!digits(text, at, file) || !skip(text, at, "(") || !digits(text, at, d.line) || !skip(text, at, ")"))
        return false;
    spaces(text, at);
    if (!skip(text, at, ":"))
        return false;
    spaces(text, at);
    if (!severityWord(text, at, d.severity))
        return false;
    d.message = rest(text, at);
    return true;
}

// AMD, Intel, Apple, glslang: "ERROR: 0:8: ..." (the file part may be a name).
bool prefixed(const std::string& text, Diagnostic& d) {
    std::size_t at = 0;
    if (!severityWord(text, at, d.severity))
        return false;
    spaces(text, at);
    // The file part: a number or a name, up to the colon before the line.
    const std::size_t colon = text.find(':', at);
    if (colon == std::string::npos)
        return false;
    // For "ERROR: 0:8: 'x' : undeclared identifier" the colon found is the one after 0, the line
    // is 8, and the message keeps its own later colon.
    std::size_t k = colon + 1;
    if (!digits(text, k, d.line) || !skip(text, k, ":"))
        return false;
    d.message = rest(text, k);
    return true;
}

} // namespace

std::vector<Diagnostic> parse(const std::string& log) {
    std::vector<Diagnostic> out;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t start = 0;
        spaces(line, start);
        const std::string text = line.substr(start);
        // The blank line of a log with CRLF line ends arrives here as a lone "\r".
        if (text.empty() || text == "\r")
            continue;
        Diagnostic d;
        if (mesa(text, d) || nvidia(text, d) || prefixed(text, d)) {
            out.push_back(d);
            continue;
        }
        // A fresh object, because a form that failed halfway may already have written a line or
        // column into `d`.
        Diagnostic note;
        note.severity = Severity::Note;
        note.message = rest(text, 0);
        out.push_back(note);
    }
    return out;
}

std::string messagesAt(const std::vector<Diagnostic>& diagnostics, int line) {
    std::string out;
    for (const Diagnostic& d : diagnostics) {
        if (d.line != line || line == 0)
            continue;
        if (!out.empty())
            out += '\n';
        out += d.message;
    }
    return out;
}

bool hasError(const std::vector<Diagnostic>& diagnostics) {
    for (const Diagnostic& d : diagnostics)
        if (d.severity == Severity::Error)
            return true;
    return false;
}

} // namespace shaderlog
