#pragma once
// ErrorCapture: collects what SFML writes to its error stream while shaders
// are built, so the editor can show compile and link errors to the user.
//
// While open, sf::err() writes into a private buffer. Closing (explicitly or
// at the end of the scope) replaces the target text with everything captured
// — an empty capture clears an earlier error — echoes a non-empty text plus a
// line end to standard output (unless a Silence is open), and points sf::err()
// back where it pointed before (standard error's buffer, or an enclosing
// capture: captures nest).
// sf::err() is process-wide: open captures only on the main thread.
#include <sstream>
#include <string>

class ErrorCapture {
public:
    explicit ErrorCapture(std::string& target);
    ~ErrorCapture();
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    // Ends the capture now; later calls do nothing.
    void close();

    // While one exists, captures do not echo to standard output: a game or a
    // command that reports the errors itself keeps its output its own.
    class Silence {
    public:
        Silence();
        ~Silence();
        Silence(const Silence&) = delete;
        Silence& operator=(const Silence&) = delete;

    private:
        bool wasEchoing;
    };

private:
    std::string& target;
    std::streambuf* previous = nullptr; // the enclosing capture's buffer, if any
    std::ostringstream captured;
    bool open = true;
};
