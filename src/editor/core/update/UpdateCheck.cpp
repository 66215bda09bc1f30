#include "update/UpdateCheck.h"

#include <SFML/Network/Http.hpp>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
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

// The outcome of one HTTP exchange, shared with the thread that makes it so
// that a caller who stopped waiting leaves nothing dangling.
struct Exchange {
    std::mutex mutex;
    std::condition_variable finishedSignal;
    bool finished = false;
    int status = 0;
    std::string body;
};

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

std::string downloadPageUrl() {
    return ORN_DOWNLOAD_URL;
}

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
        else
            info.updateAbout += lines[k];
        if (!readable) {
            out = UpdateInfo();
            return false;
        }
    }
    info.answered = true;
    out = info;
    return info.latestVersion > RunningVersion; // lexicographic: major, minor, patch
}

bool checkForUpdate(const UpdateServer& server, UpdateInfo& out, sf::Time bound) {
    out = UpdateInfo();
    if (server.host.empty())
        return false;

    // sf::Http bounds only the connection attempt: the host lookup before it
    // and the wait for the reply after it can block for as long as the
    // network likes. The exchange therefore runs on its own thread and this
    // one waits at most `bound`; a late exchange finishes (or stays blocked)
    // on its own without touching the caller.
    auto exchange = std::make_shared<Exchange>();
    try {
        std::thread([exchange, server]() {
            sf::Http http;
            http.setHost(server.host, server.port);
            sf::Http::Request request(server.path, sf::Http::Request::Get, "");
            request.setHttpVersion(1, 1);
            const sf::Http::Response response = http.sendRequest(request, sf::seconds(1));
            std::lock_guard<std::mutex> lock(exchange->mutex);
            exchange->status = static_cast<int>(response.getStatus());
            exchange->body = response.getBody();
            exchange->finished = true;
            exchange->finishedSignal.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false; // no thread could be started: no check
    }

    std::unique_lock<std::mutex> lock(exchange->mutex);
    const auto limit = std::chrono::microseconds(bound.asMicroseconds() > 0 ? bound.asMicroseconds() : 0);
    if (!exchange->finishedSignal.wait_for(lock, limit, [&exchange] { return exchange->finished; }))
        return false;
    if (exchange->status != sf::Http::Response::Ok)
        return false;
    return parseUpdateReply(exchange->body, out);
}

bool checkForUpdate(UpdateInfo& out) {
    return checkForUpdate(configuredUpdateServer(), out, sf::seconds(1));
}
