// The update check: reading the reply, the scrambled settings, and whole
// exchanges with small HTTP servers on 127.0.0.1 that this test starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SFML/Network/IpAddress.hpp>
#include <SFML/Network/SocketSelector.hpp>
#include <SFML/Network/TcpListener.hpp>
#include <SFML/Network/TcpSocket.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "support/EndlessHttpServer.h"
#include "support/Eventually.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "update/UpdateCheck.h"

namespace {

using Version = std::array<int, 3>;
using Extras = std::array<int, 4>;

// One row of the table: `body` goes into parseUpdateReply, `newer` is the result it must return,
// and the other three are what it must leave in the UpdateInfo.
struct ReplyCase {
    const char* label;
    std::string body;
    bool newer;
    Version latest;
    Extras extras;
    std::string about;
};

TEST(UpdateReply, TableOfBodies) {
    const ReplyCase cases[] = {
        {"patch above ours", "1\n3\n2\n0\n0\n0\n0\nFaster tiles\n", true, {1, 3, 2}, {0, 0, 0, 0}, "Faster tiles\n"},
        {"our own version", "1\n3\n1\n0\n0\n0\n0\n", false, {1, 3, 1}, {0, 0, 0, 0}, ""},
        {"major above ours", "2\n0\n0\n0\n0\n0\n0\n", true, {2, 0, 0}, {0, 0, 0, 0}, ""},
        {"minor above ours", "1\n4\n0\n5\n6\n7\n8\nA\nB\n", true, {1, 4, 0}, {5, 6, 7, 8}, "A\nB\n"},
        {"older version", "1\n2\n9\n0\n0\n0\n0\n", false, {1, 2, 9}, {0, 0, 0, 0}, ""},
        {"older major with larger minor", "0\n9\n9\n", false, {0, 9, 9}, {0, 0, 0, 0}, ""},
        {"CRLF lines",
         "1\r\n3\r\n2\r\n1\r\n2\r\n3\r\n4\r\nNew\r\nthings\r\n",
         true,
         {1, 3, 2},
         {1, 2, 3, 4},
         "New\r\nthings\r\n"},
        {"final line without line end is not shown",
         "1\n3\n2\n0\n0\n0\n0\nshown\nnot shown",
         true,
         {1, 3, 2},
         {0, 0, 0, 0},
         "shown\n"},
        {"three lines are enough", "1\n4\n0\n", true, {1, 4, 0}, {0, 0, 0, 0}, ""},
        {"stoi reading: blanks, sign, trailing text", " 1\n\t3 beta\n+2rc\n-4\n", true, {1, 3, 2}, {-4, 0, 0, 0}, ""},
        {"two lines", "1\n4\n", false, {1, 3, 1}, {0, 0, 0, 0}, ""},
        {"third line without line end", "1\n4\n0", false, {1, 3, 1}, {0, 0, 0, 0}, ""},
        {"empty body", "", false, {1, 3, 1}, {0, 0, 0, 0}, ""},
        {"error page", "<!DOCTYPE html>\n<html><body>\nNot here\n</body></html>\n", false, {1, 3, 1}, {0, 0, 0, 0}, ""},
        {"non-integer among the extras", "2\n0\n0\nx\n0\n0\n0\nAbout\n", false, {1, 3, 1}, {0, 0, 0, 0}, ""},
        {"empty version line", "1\n\n5\n", false, {1, 3, 1}, {0, 0, 0, 0}, ""},
        {"number too large for an int", "99999999999\n0\n0\n", false, {1, 3, 1}, {0, 0, 0, 0}, ""},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.label);
        UpdateInfo info;
        info.latestVersion = {7, 7, 7};
        info.updateExtras = {9, 9, 9, 9};
        info.updateAbout = "stale";
        EXPECT_EQ(parseUpdateReply(c.body, info), c.newer);
        EXPECT_EQ(info.latestVersion, c.latest);
        EXPECT_EQ(info.updateExtras, c.extras);
        EXPECT_EQ(info.updateAbout, c.about);
    }
}

// A readable reply is an answer even when it names no newer version, so
// "Check for updates" can say the editor is current rather than unreachable.
TEST(UpdateReply, AnsweredTellsAReadableReplyFromNone) {
    const struct {
        const char* body;
        bool answered;
    } cases[] = {
        {"1\n3\n1\n0\n0\n0\n0\n", true},       {"1\n2\n9\n", true}, {"2\n0\n0\n", true}, {"1\n4\n", false}, {"", false},
        {"<html>\n<body>\nNot here\n", false},
    };
    for (const auto& c : cases) {
        UpdateInfo info;
        info.answered = !c.answered;
        parseUpdateReply(c.body, info);
        EXPECT_EQ(info.answered, c.answered) << c.body;
    }
    UpdateInfo unreachable;
    EXPECT_FALSE(checkForUpdate(UpdateServer(), unreachable, sf::seconds(1)));
    EXPECT_FALSE(unreachable.answered);
}

TEST(UpdateSettings, ScrambleRoundTrip) {
    std::string everyByte;
    // The counter is an int because a one-byte type could not reach 256 to end the loop. The text
    // begins with a zero byte, so code that handled it as a C string would lose all of it.
    for (int b = 0; b < 256; ++b)
        everyByte += static_cast<char>(b);
    const std::string texts[] = {"", "updates.example.org", "/check/latest.txt", everyByte};
    for (const std::string& text : texts) {
        const std::string scrambled = scrambleText(text);
        EXPECT_EQ(scrambled.size(), text.size());
        EXPECT_EQ(unscrambleText(scrambled), text);
    }
    // The offset depends on the position: equal characters scramble apart.
    const std::string same = scrambleText("aaaa");
    // An offset that is the same at every position would pass the round trip above but fails here.
    EXPECT_NE(same[0], same[1]);
    EXPECT_NE(same[1], same[2]);
    EXPECT_NE(same, "aaaa");
}

TEST(UpdateSettings, ConfiguredTextsAreNotStoredInTheClear) {
    // Texts this short could turn up in the program by chance.
    const std::size_t meaningful = 6;
    const UpdateServer server = configuredUpdateServer();
    // Skips only when both texts are short. With a host of 19 characters and a path of 4, the test
    // runs and looks for the host alone.
    if (server.host.size() < meaningful && server.path.size() < meaningful)
        GTEST_SKIP() << "no update server texts long enough to look for in this build";
    // On Linux this link leads to the running program, so the bytes searched are those of this
    // test program.
    const std::string program = orntest::readFile("/proc/self/exe");
    // An empty read would let both searches below find nothing and pass.
    ASSERT_FALSE(program.empty());
    if (server.host.size() >= meaningful) {
        EXPECT_EQ(program.find(server.host), std::string::npos) << "the host name is readable in the program";
    }
    if (server.path.size() >= meaningful) {
        EXPECT_EQ(program.find(server.path), std::string::npos) << "the request path is readable in the program";
    }
}

// An hour to wait, and nothing to wait for: the check returns (a test that
// hangs here fails by the test run's timeout).
TEST(UpdateCheck, EmptyHostFailsWithoutWaiting) {
    UpdateInfo info;
    // A version and a text that must not survive: a failed check has to put the running version
    // back and clear the text.
    info.latestVersion = {3, 0, 0};
    info.updateAbout = "stale";
    EXPECT_FALSE(checkForUpdate(UpdateServer{"", 0, "/check/latest.txt"}, info, sf::seconds(3600)));
    EXPECT_EQ(info.latestVersion, RunningVersion);
    EXPECT_TRUE(info.updateAbout.empty());
}

using orntest::httpReply;
using orntest::LocalServer;

TEST(UpdateCheck, ExchangesWithALocalServer) {
    struct Case {
        const char* label;
        std::string reply;
        bool newer;
        Version latest;
        std::string about;
    };
    const Case cases[] = {
        {"newer version",
         httpReply("HTTP/1.1 200 OK", "1\n3\n2\n0\n0\n0\n0\nFaster tiles\n"),
         true,
         {1, 3, 2},
         "Faster tiles\n"},
        {"same version", httpReply("HTTP/1.1 200 OK", "1\n3\n1\n0\n0\n0\n0\n"), false, {1, 3, 1}, ""},
        {"error page with status 200",
         httpReply("HTTP/1.1 200 OK", "<html>\n<body>oops</body>\n</html>\n"),
         false,
         {1, 3, 1},
         ""},
        {"status other than 200",
         httpReply("HTTP/1.1 404 Not Found", "2\n0\n0\n0\n0\n0\n0\nGone\n"),
         false,
         {1, 3, 1},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LocalServer server(c.reply);
        ASSERT_TRUE(server.ok());
        UpdateInfo info;
        // Room for a busy machine: the server answers at once.
        EXPECT_EQ(checkForUpdate(UpdateServer{"127.0.0.1", server.port, "/check/latest.txt"}, info, sf::seconds(60)),
                  c.newer);
        EXPECT_EQ(info.latestVersion, c.latest);
        EXPECT_EQ(info.updateAbout, c.about);
        const std::string request = server.request();
        EXPECT_EQ(request.rfind("GET /check/latest.txt HTTP/1.1\r\n", 0), 0u) << request;
        std::string lower = request; // header names are case-insensitive
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
        EXPECT_NE(lower.find("host: 127.0.0.1"), std::string::npos) << request;
    }
}

// The server keeps the connection open and silent for a minute; the check
// gives up after its second, while the server still holds on.
TEST(UpdateCheck, SilentServerCannotHoldTheCheck) {
    LocalServer server("", /*silent=*/true);
    ASSERT_TRUE(server.ok());
    UpdateInfo info;
    info.updateAbout = "stale";
    EXPECT_FALSE(checkForUpdate(UpdateServer{"127.0.0.1", server.port, "/v.txt"}, info, sf::seconds(1)));
    // Asked right after the check returns, while the server's minute is still running: this tells
    // giving up by the time limit from an exchange that the server ended.
    EXPECT_FALSE(server.finished());
    EXPECT_EQ(info.latestVersion, RunningVersion);
    EXPECT_TRUE(info.updateAbout.empty());
}

// A reply that comes after a pause, within the time the check waits, is read.
TEST(UpdateCheck, SlowReplyWithinTheWaitIsStillRead) {
    // A pause of 300 ms against a wait of 60 s: a check that took a moment's silence for a failure
    // would miss version 2.1.0.
    LocalServer server(httpReply("HTTP/1.1 200 OK", "2\n1\n0\n0\n0\n0\n0\n"), false, sf::milliseconds(300));
    ASSERT_TRUE(server.ok());
    UpdateInfo info;
    EXPECT_TRUE(checkForUpdate(UpdateServer{"127.0.0.1", server.port, "/v.txt"}, info, sf::seconds(60)));
    EXPECT_EQ(info.latestVersion, (Version{2, 1, 0}));
}

TEST(UpdateCheck, RefusedConnectionGivesNoNotice) {
    unsigned short freePort = 0;
    {
        // AnyPort lets the system pick a free port. Its number has to be read while the listener
        // is open; the destructor then closes the listener at the end of the block, which leaves a
        // port that refuses connections.
        sf::TcpListener probe;
        ASSERT_EQ(probe.listen(sf::Socket::AnyPort, sf::IpAddress::LocalHost), sf::Socket::Done);
        freePort = probe.getLocalPort();
    } // closed again: nothing listens there now
    UpdateInfo info;
    EXPECT_FALSE(checkForUpdate(UpdateServer{"127.0.0.1", freePort, "/v.txt"}, info, sf::seconds(60)));
    EXPECT_EQ(info.latestVersion, RunningVersion);
}

// Replies without end, or far beyond seven numbers and a short text: the
// check stops reading at its size limit (not at its time limit: the wait here
// is a minute), says why, and closes the connection while the server still
// sends. What a declared length already shows too large is not read at all.
TEST(UpdateCheck, RepliesBeyondTheSizeLimitEndTheExchange) {
    using orntest::EndlessServer;
    struct Case {
        const char* label;
        EndlessServer::Endless what;
        const char* failure;
    };
    const Case cases[] = {
        {"endless body", EndlessServer::Endless::Body, "the reply is larger than"},
        {"endless header", EndlessServer::Endless::Header, "the reply's header is larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EndlessServer server(c.what);
        ASSERT_TRUE(server.ok());
        UpdateInfo info;
        EXPECT_FALSE(checkForUpdate(UpdateServer{"127.0.0.1", server.port, "/v.txt"}, info, sf::seconds(60)));
        EXPECT_NE(info.failure.find(c.failure), std::string::npos) << info.failure;
        EXPECT_EQ(info.latestVersion, RunningVersion);
        EXPECT_TRUE(info.updateAbout.empty());
        EXPECT_TRUE(orntest::eventually([&] { return server.clientClosed(); }));
        EXPECT_LT(server.bytesSent(), std::uint64_t(64) << 20) << "the client kept reading";
    }

    const std::string declared = "HTTP/1.1 200 OK\r\nContent-Length: 52428800\r\nConnection: close\r\n\r\n1\n3\n2\n";
    LocalServer server(declared);
    ASSERT_TRUE(server.ok());
    UpdateInfo info;
    EXPECT_FALSE(checkForUpdate(UpdateServer{"127.0.0.1", server.port, "/v.txt"}, info, sf::seconds(60)));
    EXPECT_NE(info.failure.find("the reply is larger than"), std::string::npos) << info.failure;
}

// A reply within the limit whose text runs long shows a bounded prefix of
// whole lines (or the start of one long line), so the notice stays quick.
TEST(UpdateReply, AboutTextIsABoundedPrefix) {
    const std::string numbers = "1\n4\n0\n0\n0\n0\n0\n";
    std::string lines;
    while (lines.size() < 3 * MaxUpdateAboutBytes)
        lines += "A line of news about the new version.\n";
    struct Case {
        const char* label;
        std::string text;
    };
    const Case cases[] = {
        {"many lines", lines},
        {"one line of 50 MB", std::string(50u << 20, 'y') + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UpdateInfo info;
        EXPECT_TRUE(parseUpdateReply(numbers + c.text, info));
        EXPECT_FALSE(info.updateAbout.empty());
        EXPECT_LE(info.updateAbout.size(), MaxUpdateAboutBytes);
        EXPECT_EQ(c.text.rfind(info.updateAbout, 0), 0u) << "a prefix of the text";
    }
}

// The address asked for: plain HTTP unless the configured host names HTTPS.
TEST(UpdateSettings, AddressKeepsTheSchemeTheHostNames) {
    const struct {
        UpdateServer server;
        const char* address;
    } cases[] = {
        {{"updates.example", 0, "/news/latest.txt"}, "http://updates.example/news/latest.txt"},
        {{"updates.example", 8080, "/v.txt"}, "http://updates.example:8080/v.txt"},
        {{"https://updates.example", 0, "/v.txt"}, "https://updates.example/v.txt"},
        {{"https://updates.example/", 8443, "v.txt"}, "https://updates.example:8443/v.txt"},
        {{"http://127.0.0.1", 9, "/v.txt"}, "http://127.0.0.1:9/v.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(updateAddress(c.server), c.address);
}

// An address naming https:// is spoken over TLS, and a server whose
// certificate nobody vouches for (here a self-signed one made for the test,
// served by OpenSSL's own test server on 127.0.0.1) is not believed: the
// check fails on the certificate instead of reading the reply.
TEST(UpdateCheck, HttpsAddressesUseTlsAndVerifyTheServer) {
    if (std::system("command -v openssl >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no openssl program to serve TLS";
    orntest::TempDir dir;
    const std::string key = dir.file("key.pem"), cert = dir.file("cert.pem");
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" + key +
                           "' -out '" + cert + "' >/dev/null 2>&1")
                              .c_str()),
              0);
    unsigned short port = 0;
    {
        sf::TcpListener probe;
        ASSERT_EQ(probe.listen(sf::Socket::AnyPort, sf::IpAddress::LocalHost), sf::Socket::Done);
        port = probe.getLocalPort();
    }
    const std::string portText = std::to_string(port);
    const pid_t server = ::fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execlp("openssl", "openssl", "s_server", "-accept", ("127.0.0.1:" + portText).c_str(), "-cert", cert.c_str(),
                 "-key", key.c_str(), "-www", "-quiet", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until it accepts connections.
    const bool up = orntest::eventually([&] {
        sf::TcpSocket socket;
        return socket.connect(sf::IpAddress::LocalHost, port, sf::seconds(1)) == sf::Socket::Done;
    });
    UpdateInfo info;
    const bool newer = up && checkForUpdate(UpdateServer{"https://127.0.0.1", port, "/v.txt"}, info, sf::seconds(60));
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    ASSERT_TRUE(up) << "the TLS test server did not start";
    EXPECT_FALSE(newer);
    EXPECT_FALSE(info.answered);
    EXPECT_NE(info.failure.find("certificate"), std::string::npos) << info.failure;
}

} // namespace
