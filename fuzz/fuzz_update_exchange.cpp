// The update check end to end: whatever bytes a server on 127.0.0.1 sends
// back (status line, header and body, truncated or endless-looking), read by
// the real client with its time and size limits.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "FuzzSupport.h"
#include "update/UpdateCheck.h"

namespace {

// Serves one connection per check: reads the request head, sends the
// current reply and closes.
class ReplyServer {
public:
    ReplyServer() {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 4) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        port = ntohs(address.sin_port);
        std::thread([this] { serve(); }).detach(); // lives as long as the fuzzer
    }

    void setReply(std::string bytes) {
        std::lock_guard<std::mutex> lock(mutex);
        reply = std::move(bytes);
    }

    unsigned short port = 0;

private:
    void serve() {
        for (;;) {
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::string head;
            char buffer[2048];
            while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
                pollfd entry{client, POLLIN, 0};
                if (::poll(&entry, 1, 2000) <= 0)
                    break;
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                head.append(buffer, static_cast<std::size_t>(got));
            }
            std::string bytes;
            {
                std::lock_guard<std::mutex> lock(mutex);
                bytes = reply;
            }
            std::size_t at = 0;
            while (at < bytes.size()) {
                const ssize_t n = ::send(client, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                at += static_cast<std::size_t>(n);
            }
            ::close(client);
        }
    }

    int listener = -1;
    std::mutex mutex;
    std::string reply;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ReplyServer* server = new ReplyServer(); // never destroyed: its thread runs to the end
    // Inputs without a status line get one, so most runs reach the body.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.rfind("HTTP/", 0) != 0)
        bytes = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + bytes;
    server->setReply(bytes);
    UpdateInfo info;
    info.updateAbout = "left from an earlier check";
    const bool newer = checkForUpdate(UpdateServer{"127.0.0.1", server->port, "/v.txt"}, info, sf::seconds(5));
    // A notice only for a version read and newer; the text is bounded and
    // comes from the reply; a failure always says why.
    ORN_FUZZ_CHECK(newer == (info.answered && info.latestVersion > RunningVersion));
    ORN_FUZZ_CHECK(info.updateAbout.size() <= MaxUpdateAboutBytes);
    ORN_FUZZ_CHECK(info.updateAbout.empty() || bytes.find(info.updateAbout) != std::string::npos);
    ORN_FUZZ_CHECK(info.answered || !info.failure.empty());
    ORN_FUZZ_CHECK(info.answered || info.latestVersion == RunningVersion);
    return 0;
}
