// The running program's socket against its own client and against peers that
// send the wrong bytes, too many, too slowly or nothing: only a whole request
// is done (once), every other peer is dropped without an answer, and the
// program goes on serving.
#include "app/RemoteClient.h"
#include "app/RemoteServer.h"

#include "support/TempDir.h"
#include "support/qt/Wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace lv {
namespace {

using namespace std::chrono_literals;

// A peer of our own making, blocking, on its own thread.
class Peer {
public:
    explicit Peer(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.data(), path.size());
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~Peer() { ::close(fd_); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool connected() const { return connected_; }
    // False once the program has closed its end.
    bool send(const std::string& bytes) { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) >= 0; }
    // Everything the program says until it closes (or 30 s pass: "hung").
    std::string answer()
    {
        std::string got;
        for (;;) {
            pollfd wait{fd_, POLLIN, 0};
            if (::poll(&wait, 1, 30000) <= 0)
                return "hung";
            char buffer[256];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                return got;
            got.append(buffer, static_cast<std::size_t>(n));
        }
    }

private:
    int fd_;
    bool connected_ = false;
};

// A socket that listens at `path`, for a program of the test's own making.
int listenAt(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0)
        ADD_FAILURE() << "cannot listen at " << path;
    return fd;
}

class RemoteServerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "remote_server_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    // Runs `talk` on its own thread while the event loop turns here.
    template <typename F>
    auto aside(F talk)
    {
        auto result = std::async(std::launch::async, std::move(talk));
        EXPECT_TRUE(test::WaitUntil([&] { return result.wait_for(0s) == std::future_status::ready; }));
        return result.get();
    }

    // The requests done, once the event loop has run what was queued.
    std::vector<RemoteRequest> requestsDone()
    {
        test::WaitUntil([] { return false; }, 50);
        return done_;
    }

    test::ScratchDir dir_;
    std::string path_ = dir_.path("lentevisor.socket");
    std::vector<RemoteRequest> done_;
    TRemoteServer server_{path_, [this](RemoteRequest request) { done_.push_back(request); }};
};

TEST_F(RemoteServerTest, OnlyAWholeRequestIsAnsweredAndDone)
{
    ASSERT_TRUE(server_.isListening());
    struct Case {
        std::vector<std::string> writes; // each one a send()
        std::string answer;
    };
    const Case cases[] = {
        {{"capture\n"}, "ok\n"},
        {{"record\n"}, "ok\n"},
        {{"cap", "ture\n"}, "ok\n"},
        {{"r", "e", "c", "o", "r", "d", "\n"}, "ok\n"},
        {{"capture\ncapture\n"}, ""},
        {{"capture\n\n"}, ""},
        {{"CAPTURE\n"}, ""},
        {{"capture\r\n"}, ""},
        {{std::string("capture\0\n", 9)}, ""},
        {{"GET / HTTP/1.0\r\n\r\n"}, ""},
        {{std::string(1 << 20, 'x')}, ""},
        {{"capt"}, ""}, // and then nothing: dropped when its time is up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.writes.front().substr(0, 20)));
        const std::string answer = aside([&] {
            Peer peer(path_);
            if (!peer.connected())
                return std::string("not connected");
            for (const std::string& bytes : c.writes) {
                if (!peer.send(bytes))
                    break;
                std::this_thread::sleep_for(20ms); // separate reads in the program
            }
            return peer.answer();
        });
        EXPECT_EQ(answer, c.answer);
    }
    const std::vector<RemoteRequest> expected{
        RemoteRequest::Capture, RemoteRequest::Record, RemoteRequest::Capture, RemoteRequest::Record};
    EXPECT_EQ(requestsDone(), expected);
}

TEST_F(RemoteServerTest, SilentPeersAreDroppedAndDoNotStopOthers)
{
    ASSERT_TRUE(server_.isListening());
    // Many peers that connect and say nothing, all at once, and a client
    // among them: each silent one is closed, none hangs the program.
    const std::vector<std::string> answers = aside([&] {
        std::vector<std::unique_ptr<Peer>> silent;
        for (int i = 0; i < 20; ++i)
            silent.push_back(std::make_unique<Peer>(path_));
        std::vector<std::string> got;
        for (auto& peer : silent)
            got.push_back(peer->answer());
        return got;
    });
    for (const std::string& answer : answers)
        EXPECT_EQ(answer, "");
    std::string detail;
    EXPECT_EQ(aside([&] { return SendRemoteRequest(path_, RemoteRequest::Capture, detail); }), RemoteDelivery::Taken)
        << detail;
    // One silent peer open while a client comes: the client is served at once.
    const std::string answer = aside([&] {
        Peer silent(path_);
        std::string said;
        const RemoteDelivery delivery = SendRemoteRequest(path_, RemoteRequest::Record, said);
        return delivery == RemoteDelivery::Taken ? std::string("taken") : said;
    });
    EXPECT_EQ(answer, "taken");
    const std::vector<RemoteRequest> expected{RemoteRequest::Capture, RemoteRequest::Record};
    EXPECT_EQ(requestsDone(), expected);
}

TEST_F(RemoteServerTest, TheFirstProgramKeepsTheSocketAndAStaleOneIsTakenOver)
{
    ASSERT_TRUE(server_.isListening());
    {
        TRemoteServer second(path_, [](RemoteRequest) { ADD_FAILURE() << "the second program got a request"; });
        EXPECT_FALSE(second.isListening());
        std::string detail;
        EXPECT_EQ(aside([&] { return SendRemoteRequest(path_, RemoteRequest::Capture, detail); }),
            RemoteDelivery::Taken);
    }
    // The second's end leaves the first's socket in place.
    EXPECT_TRUE(aside([&] { return RemoteProgramListens(path_); }));
    EXPECT_EQ(requestsDone().size(), 1u);

    // A socket file whose program is gone (bound, never listened on, closed).
    const std::string stale = dir_.path("stale.socket");
    ::close(listenAt(stale));
    std::string detail;
    EXPECT_EQ(SendRemoteRequest(stale, RemoteRequest::Capture, detail), RemoteDelivery::NoProgram);
    int taken = 0;
    TRemoteServer heir(stale, [&taken](RemoteRequest) { ++taken; });
    EXPECT_TRUE(heir.isListening());
    EXPECT_EQ(aside([&] { return SendRemoteRequest(stale, RemoteRequest::Capture, detail); }), RemoteDelivery::Taken);
    EXPECT_TRUE(test::WaitUntil([&] { return taken == 1; }));
}

TEST(RemoteClient, NoProgramAndProgramsThatDoNotAnswerRight)
{
    test::ScratchDir dir;
    std::string detail;
    EXPECT_EQ(SendRemoteRequest(dir.path("none.socket"), RemoteRequest::Capture, detail), RemoteDelivery::NoProgram);

    // Something listens but never answers: the client gives up on its own.
    const int mute = listenAt(dir.path("mute.socket"));
    EXPECT_EQ(SendRemoteRequest(dir.path("mute.socket"), RemoteRequest::Capture, detail), RemoteDelivery::Failed);
    EXPECT_EQ(detail, "the running Lentevisor did not answer");
    ::close(mute);

    // One that answers more than it should.
    const int liar = listenAt(dir.path("liar.socket"));
    std::thread answering([liar] {
        const int peer = ::accept(liar, nullptr, nullptr);
        char buffer[16];
        (void)::recv(peer, buffer, sizeof buffer, 0);
        (void)::send(peer, "ok\nok\n", 6, MSG_NOSIGNAL);
        ::close(peer);
    });
    EXPECT_EQ(SendRemoteRequest(dir.path("liar.socket"), RemoteRequest::Capture, detail), RemoteDelivery::Failed);
    EXPECT_EQ(detail, "the running Lentevisor refused the request");
    answering.join();
    ::close(liar);
}

} // namespace
} // namespace lv
