#include "update/UpdateCheck.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

#ifndef ORN_UPDATE_HOST
#define ORN_UPDATE_HOST ""
#endif
#ifndef ORN_UPDATE_PORT
#define ORN_UPDATE_PORT 0
#endif
#ifndef ORN_UPDATE_PATH
#define ORN_UPDATE_PATH ""
#endif
#ifndef ORN_DOWNLOAD_URL
#define ORN_DOWNLOAD_URL ""
#endif

namespace {

// ---- scrambled texts ----

constexpr unsigned char scrambleOffset(std::size_t position) {
    return static_cast<unsigned char>((position * 37u + 91u) & 0xFFu);
}

constexpr char scrambleChar(char c, std::size_t position) {
    return static_cast<char>(static_cast<unsigned char>(static_cast<unsigned char>(c) + scrambleOffset(position)));
}

constexpr char unscrambleChar(char c, std::size_t position) {
    return static_cast<char>(static_cast<unsigned char>(static_cast<unsigned char>(c) - scrambleOffset(position)));
}

// A text scrambled while compiling: only the scrambled bytes end up in the
// program, never the plain text of the build setting.
template <std::size_t N>
struct ScrambledText {
    char bytes[N];
    constexpr ScrambledText(const char (&plain)[N]) : bytes{} {
        for (std::size_t i = 0; i + 1 < N; ++i)
            bytes[i] = scrambleChar(plain[i], i);
    }
    std::string unscramble() const {
        std::string plain(N - 1, '\0');
        for (std::size_t i = 0; i + 1 < N; ++i)
            plain[i] = unscrambleChar(bytes[i], i);
        return plain;
    }
};

constexpr ScrambledText ScrambledHost(ORN_UPDATE_HOST);
constexpr ScrambledText ScrambledPath(ORN_UPDATE_PATH);

// ---- reading the reply ----

// std::stoi's reading (white space, sign, digits, rest ignored) without its
// exceptions: false when there are no digits or the value does not fit an int.
bool readInt(const std::string& line, int& value) {
    const char* start = line.c_str();
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

} // namespace

std::string scrambleText(const std::string& plain) {
    std::string scrambled(plain.size(), '\0');
    for (std::size_t i = 0; i < plain.size(); ++i)
        scrambled[i] = scrambleChar(plain[i], i);
    return scrambled;
}

std::string unscrambleText(const std::string& scrambled) {
    std::string plain(scrambled.size(), '\0');
    for (std::size_t i = 0; i < scrambled.size(); ++i)
        plain[i] = unscrambleChar(scrambled[i], i);
    return plain;
}

UpdateServer configuredUpdateServer() {
    UpdateServer server;
    server.host = ScrambledHost.unscramble();
    server.port = static_cast<unsigned short>(ORN_UPDATE_PORT);
    server.path = ScrambledPath.unscramble();
    return server;
}

std::string downloadPageUrl() { return ORN_DOWNLOAD_URL; }

bool parseUpdateReply(const std::string& body, UpdateInfo& out) {
    UpdateInfo info;
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = body.find('\n'); end != std::string::npos; end = body.find('\n', start)) {
        lines.push_back(body.substr(start, end + 1 - start)); // each line keeps its '\n'
        start = end + 1;
    }
    if (lines.size() < 3) {
        out = UpdateInfo();
        return false;
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
        bool readable = true;
        if (k < 3)
            readable = readInt(lines[k], info.latestVersion[k]);
        else if (k < 7)
            readable = readInt(lines[k], info.updateExtras[k - 3]);
        else if (info.updateAbout.size() + lines[k].size() <= MaxUpdateAboutBytes)
            info.updateAbout += lines[k];
        else if (info.updateAbout.empty())
            info.updateAbout = lines[k].substr(0, MaxUpdateAboutBytes); // one long line: its start
        else
            break; // the text is full: the remaining lines are not shown
        if (!readable) {
            out = UpdateInfo();
            return false;
        }
    }
    info.answered = true;
    out = info;
    return info.latestVersion > RunningVersion; // lexicographic: major, minor, patch
}

std::string updateAddress(const UpdateServer& server) {
    std::string address = server.host;
    if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0)
        address = "http://" + address;
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    if (server.port != 0) {
        // The port goes after the host name, before any path the host holds.
        const std::size_t hostStart = address.find("://") + 3;
        const std::size_t hostEnd = std::min(address.find('/', hostStart), address.size());
        if (address.find(':', hostStart) >= hostEnd && address.find(']', hostStart) >= hostEnd)
            address.insert(hostEnd, ":" + std::to_string(server.port));
    }
    if (server.path.empty() || server.path.front() != '/')
        address += '/';
    return address + server.path;
}

namespace {

// What one exchange gathers, with the limits the callbacks keep.
struct Transfer {
    std::string body;
    std::size_t headerBytes = 0;
    bool bodyTooLarge = false;
    bool headerTooLarge = false;
};

std::size_t keepBody(char* data, std::size_t size, std::size_t count, void* user) {
    Transfer& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer.body.size() + bytes > MaxUpdateReplyBytes) {
        transfer.bodyTooLarge = true;
        return 0; // anything but `bytes` ends the transfer at once
    }
    transfer.body.append(data, bytes);
    return bytes;
}

std::size_t countHeader(char*, std::size_t size, std::size_t count, void* user) {
    Transfer& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    transfer.headerBytes += bytes;
    if (transfer.headerBytes > MaxUpdateHeaderBytes) {
        transfer.headerTooLarge = true;
        return 0;
    }
    return bytes;
}

bool curlReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

} // namespace

bool checkForUpdate(const UpdateServer& server, UpdateInfo& out, sf::Time bound) {
    out = UpdateInfo();
    if (server.host.empty()) {
        out.failure = "no update server";
        return false;
    }
    if (!curlReady()) {
        out.failure = "the network library could not start";
        return false;
    }
    // One bounded exchange on the calling thread: the host lookup, the
    // connection and the reply together take at most `bound` (the connection
    // attempt at most a second of it), the reply at most MaxUpdateReplyBytes
    // of body and MaxUpdateHeaderBytes of header. When the wait ends, so does
    // the work: nothing is left running.
    const long limit = std::max<long>(1, static_cast<long>(bound.asMilliseconds()));
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        out.failure = "the network library could not start";
        return false;
    }
    Transfer transfer;
    const std::string address = updateAddress(server);
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, limit);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, std::min(limit, 1000L));
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE, static_cast<long>(MaxUpdateReplyBytes));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, keepBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, countHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    const CURLcode code = curl_easy_perform(handle);
    if (code != CURLE_OK) {
        if (transfer.bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED)
            out.failure = "the reply is larger than " + std::to_string(MaxUpdateReplyBytes) + " bytes";
        else if (transfer.headerTooLarge)
            out.failure = "the reply's header is larger than " + std::to_string(MaxUpdateHeaderBytes) + " bytes";
        else
            out.failure = error[0] ? std::string(error) : std::string(curl_easy_strerror(code));
        return false;
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        out.failure = "the server answered with status " + std::to_string(status);
        return false;
    }
    const bool newer = parseUpdateReply(transfer.body, out);
    if (!out.answered)
        out.failure = "the reply names no version";
    return newer;
}

bool checkForUpdate(UpdateInfo& out) { return checkForUpdate(configuredUpdateServer(), out, sf::seconds(1)); }
