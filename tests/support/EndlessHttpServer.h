#pragma once
// A one-connection server on 127.0.0.1 that answers a request without end:
// an endless body, or an endless header, sent as fast as the client takes it
// until the client closes the connection (or the server is destroyed, or a
// gigabyte went out). Tests of bounded clients await clientClosed().
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace orntest {

class EndlessServer {
public:
    enum class Endless { Body, Header };

    explicit EndlessServer(Endless what) : what(what) {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener >= 0 && ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(listener, 1) == 0 &&
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
            worker = std::thread([this] { serve(); });
        }
    }

    ~EndlessServer() {
        stopping = true;
        if (worker.joinable())
            worker.join();
        if (listener >= 0)
            ::close(listener);
    }

    bool ok() const { return port != 0; }
    // The client closed the connection while the reply was still coming.
    bool clientClosed() const { return closedByClient; }
    std::uint64_t bytesSent() const { return sent; }

    unsigned short port = 0;

private:
    static constexpr std::uint64_t Cap = std::uint64_t(1) << 30;

    // Waits (in short steps, so a stop is seen) for `events` on `fd`.
    bool ready(int fd, short events) {
        while (!stopping) {
            pollfd entry{fd, events, 0};
            const int n = ::poll(&entry, 1, 100);
            if (n > 0)
                return true;
            if (n < 0)
                return false;
        }
        return false;
    }

    void serve() {
        if (!ready(listener, POLLIN))
            return;
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        std::string head;
        char buffer[1024];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && ready(client, POLLIN)) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            head.append(buffer, static_cast<std::size_t>(got));
        }
        std::string start = "HTTP/1.1 200 OK\r\n";
        std::string chunk;
        if (what == Endless::Body) {
            start += "Content-Type: text/plain\r\nConnection: close\r\n\r\n2\n0\n0\n0\n0\n0\n0\n";
            chunk.assign(64 * 1024, 'x');
        } else {
            for (int i = 0; i < 512; ++i)
                chunk += "X-Filler: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";
        }
        std::string pending = start + chunk;
        while (sent < Cap && ready(client, POLLOUT)) {
            const ssize_t n = ::send(client, pending.data(), pending.size(), MSG_NOSIGNAL);
            if (n < 0) {
                closedByClient = true; // EPIPE or ECONNRESET: the client hung up
                break;
            }
            sent += static_cast<std::uint64_t>(n);
            pending.erase(0, static_cast<std::size_t>(n));
            if (pending.empty())
                pending = chunk;
        }
        ::close(client);
    }

    Endless what;
    int listener = -1;
    std::thread worker;
    std::atomic<bool> stopping{false};
    std::atomic<bool> closedByClient{false};
    std::atomic<std::uint64_t> sent{0};
};

} // namespace orntest
