#pragma once
// Opening a web page in the user's default browser.
#include <string>

// Starts the desktop's opener ("xdg-open") with `url` as its only argument.
// The program is started directly (no shell), so no character of the address
// can change what is run. Returns whether the opener was started; its own
// success is not awaited (it is reaped in the background). An empty address,
// or one starting with '-' (which the opener would take as an option), is
// refused.
bool openInBrowser(const std::string& url);

// The same with another opener program (looked up on PATH like a command).
bool openWithProgram(const std::string& program, const std::string& url);
