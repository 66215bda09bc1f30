#pragma once
// A one-connection HTTP server on 127.0.0.1 for tests of the update check.
#include <SFML/Network.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace orntest {

// A one-connection HTTP server on 127.0.0.1. It answers with a fixed reply
// after `delay`, or, when `silent`, accepts and says nothing until it is
// destroyed. Every wait inside it ends when it is destroyed and is bounded by
// a minute besides, so it always stops by itself; none of them is short
// enough to run out on a busy machine while a test still expects an answer.
class LocalServer {
public:
    LocalServer(std::string reply, bool silent = false, sf::Time delay = sf::Time::Zero)
        : reply(std::move(reply)),
          silent(silent),
          delay(delay) {
        listening = listener.listen(sf::Socket::AnyPort, sf::IpAddress::LocalHost) == sf::Socket::Done;
        port = listener.getLocalPort();
        if (listening)
            worker = std::thread([this] { serve(); });
    }

    ~LocalServer() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        stopSignal.notify_all();
        if (worker.joinable())
            worker.join();
    }

    bool ok() const { return listening && port != 0; }
    // The server is done: it answered, closed a silent connection, or gave up.
    bool finished() const { return done; }
    std::string request() {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }

    unsigned short port = 0;

private:
    static constexpr std::chrono::seconds Patience{60};

    bool stopRequested() {
        std::lock_guard<std::mutex> lock(mutex);
        return stopping;
    }

    void serve() {
        serveConnection();
        done = true;
    }

    void serveConnection() {
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        sf::SocketSelector selector;
        selector.add(listener);
        while (!selector.wait(sf::milliseconds(100)))
            if (stopRequested() || std::chrono::steady_clock::now() > deadline)
                return;
        sf::TcpSocket client;
        if (listener.accept(client) != sf::Socket::Done)
            return;

        // Read the request head (bounded in time and size).
        sf::SocketSelector reading;
        reading.add(client);
        std::string head;
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            if (stopRequested() || std::chrono::steady_clock::now() > deadline)
                break;
            if (!reading.wait(sf::milliseconds(100)))
                continue;
            char buffer[1024];
            std::size_t got = 0;
            if (client.receive(buffer, sizeof(buffer), got) != sf::Socket::Done)
                break;
            head.append(buffer, got);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            received = head;
        }

        std::unique_lock<std::mutex> lock(mutex);
        if (silent) {
            stopSignal.wait_until(lock, deadline, [this] { return stopping; });
            return; // closes the connection without a word
        }
        stopSignal.wait_for(lock, std::chrono::milliseconds(delay.asMilliseconds()), [this] { return stopping; });
        lock.unlock();
        client.send(reply.data(), reply.size());
        client.disconnect();
    }

    std::string reply;
    bool silent;
    sf::Time delay;
    sf::TcpListener listener;
    bool listening = false;
    std::thread worker;
    std::mutex mutex;
    std::condition_variable stopSignal;
    bool stopping = false;
    std::string received;
    std::atomic<bool> done{false};
};

inline std::string httpReply(const std::string& statusLine, const std::string& body) {
    return statusLine + "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace orntest
