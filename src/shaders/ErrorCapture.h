#pragma once
// ErrorCapture: collects what SFML writes to its error stream while shaders
// are built, so the editor can show compile and link errors to the user.
//
// While open, sf::err() writes into a private buffer. Closing (explicitly or
// at the end of the scope) replaces the target text with everything captured
// — an empty capture clears an earlier error — echoes a non-empty text plus a
// line end to standard output, and points sf::err() back at standard error's
// buffer.
// sf::err() is process-wide: open a capture only on the main thread, and
// never two at once.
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

private:
    std::string& target;
    std::ostringstream captured;
    bool open = true;
};
