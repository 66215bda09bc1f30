#pragma once
// The update check: one HTTP GET to the configured update server, whose reply
// names the latest released version, and the comparison with this build.
//
// The reply is plain text, one value per line:
//   lines 0-2   major, minor, patch of the latest version
//   lines 3-6   four further numbers (kept, not used)
//   lines 7+    free text shown by the update notice, each line with its '\n'
// Text after the last '\n' is ignored.
//
// The host, port and request path are build settings (ORN_UPDATE_HOST,
// ORN_UPDATE_PORT, ORN_UPDATE_PATH); host and path are kept scrambled in the
// program and unscrambled only when a check is made. An empty host means no
// update server: the check then fails at once.
#include <SFML/System/Time.hpp>

#include <array>
#include <cstddef>
#include <string>

// The version of this build.
constexpr std::array<int, 3> RunningVersion = {1, 3, 1};

struct UpdateInfo {
    std::array<int, 3> latestVersion = RunningVersion; // as reported, or ours when the check fails
    std::array<int, 4> updateExtras = {0, 0, 0, 0};    // reply lines 3-6
    std::string updateAbout;                           // reply lines 7+, empty when the check fails
    bool answered = false;                             // the server named a version (newer or not)
    std::string failure;                               // why the check gave no version, empty when it did
};

// What a reply may hold: seven numbers and a short text. A longer body or
// header ends the exchange at once (the check fails); the about text keeps at
// most MaxUpdateAboutBytes of the reply's text lines, cut after a whole line
// when one ends within it.
constexpr std::size_t MaxUpdateReplyBytes = 16 * 1024;
constexpr std::size_t MaxUpdateHeaderBytes = 16 * 1024;
constexpr std::size_t MaxUpdateAboutBytes = 4 * 1024;

struct UpdateServer {
    std::string host;        // empty: no update server
    unsigned short port = 0; // 0: the HTTP default
    std::string path;        // request path, for example "/orn/version.txt"
};

// Reads a reply body into `out` and returns whether it names a version newer
// than RunningVersion. Integers are read the way std::stoi reads them (leading
// white space, optional sign, digits, anything after them ignored) but never
// throw: a body with fewer than three lines, or whose first seven lines are
// not all integers (an error page, for example), gives no notice and leaves
// `out` as after a failed check.
bool parseUpdateReply(const std::string& body, UpdateInfo& out);

// Asks `server` for the latest version with libcurl, on the calling thread.
// The connection attempt is given at most one second and the whole exchange,
// host lookup included, at most `bound`; the reply at most
// MaxUpdateReplyBytes of body and MaxUpdateHeaderBytes of header. A server
// that never answers, or answers without end, cannot hold the caller longer
// or fill its memory, and nothing of the exchange outlives the call. The
// address is plain HTTP unless the host names its scheme ("https://..."). On
// any failure (no host, lookup, connection, time-out, a reply too large, a
// status other than 200, an unreadable body) `out` holds RunningVersion, an
// empty about text and the reason in `failure`, and the result is false.
bool checkForUpdate(const UpdateServer& server, UpdateInfo& out, sf::Time bound);

// The check the editor makes at start-up and from the Settings dialog: the
// configured server, bounded to one second.
bool checkForUpdate(UpdateInfo& out);

// The address asked: "http://HOST[:PORT]/PATH", or HOST as given when it
// starts with "http://" or "https://" (the port, when not 0, after its name).
std::string updateAddress(const UpdateServer& server);

// The update server of the build settings, unscrambled.
UpdateServer configuredUpdateServer();

// The product's download page (build setting ORN_DOWNLOAD_URL).
std::string downloadPageUrl();

// Scrambling of texts kept in the program: each byte is shifted by an offset
// that depends on its position. unscrambleText(scrambleText(s)) == s.
std::string scrambleText(const std::string& plain);
std::string unscrambleText(const std::string& scrambled);
