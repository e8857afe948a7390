// The socket's words: only a whole request, alone, is one; the socket lives
// only in a runtime folder that is the user's alone.
#include "app/RemoteProtocol.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace lv {
namespace {

// Bytes received so far and the verdict on them. The default request has no meaning unless state
// is Complete.
struct ParseCase {
    std::string received;
    RemoteParse state;
    RemoteRequest request = RemoteRequest::Capture;
};

// Incomplete is for bytes that more input could still turn into a request, such as "captur" or
// "capture" without its newline. Invalid is for bytes that nothing added later can mend, such as
// "capture\r\n".
TEST(RemoteProtocol, OnlyAWholeRequestAloneIsOne)
{
    using enum RemoteParse;
    // Rows with a zero byte give their length, 9 for "capture", the zero and the newline. Built
    // from the plain literal, the string would end at the zero and test "capture" again, which is
    // Incomplete.
    const ParseCase cases[] = {
        {"", Incomplete},
        {"c", Incomplete},
        {"captur", Incomplete},
        {"capture", Incomplete},
        {"capture\n", Complete, RemoteRequest::Capture},
        {"record\n", Complete, RemoteRequest::Record},
        {"rec", Incomplete},
        {"capture\ncapture\n", Invalid},
        {"capture\n\n", Invalid},
        {"capture\r\n", Invalid},
        {"Capture\n", Invalid},
        {" capture\n", Invalid},
        {"captures\n", Invalid},
        {"record \n", Invalid},
        {std::string("capture\0\n", 9), Invalid},
        {std::string("\0", 1), Invalid},
        {"\n", Invalid},
        {"ok\n", Invalid},
        {std::string(kRemoteRequestMax + 1, 'c'), Invalid},
        {"\xff\xfe", Invalid},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.received));
        const RemoteParseResult result = ParseRemoteRequest(c.received);
        EXPECT_EQ(result.state, c.state);
        // For the other states the request is left unchecked, since the row's value is just the
        // default.
        if (c.state == Complete) {
            EXPECT_EQ(result.request, c.request);
        }
    }
    // Each request fits the limit, so a peer is never cut off mid-request.
    for (const RemoteRequest request : {RemoteRequest::Capture, RemoteRequest::Record})
        EXPECT_LE(RemoteRequestText(request).size(), kRemoteRequestMax);
}

// The environment belongs to the whole process, so each test's changes to XDG_RUNTIME_DIR are
// undone in TearDown, which runs even after a failed ASSERT.
class RuntimeDir : public testing::Test {
protected:
    void SetUp() override
    {
        // An unset variable leaves saved_ empty, which keeps it apart from one set to an empty
        // string.
        if (const char* was = std::getenv("XDG_RUNTIME_DIR"))
            saved_ = was;
    }
    void TearDown() override
    {
        if (saved_)
            setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    test::ScratchDir dir_;
    std::optional<std::string> saved_;
};

TEST_F(RuntimeDir, SocketOnlyInAPrivateFolderOfOurs)
{
    const std::string folder = dir_.dir().string();
    // Sets the mode outright, so the result does not hang on how the scratch folder was created.
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    EXPECT_EQ(RemoteSocketPath(), folder + "/lentevisor.socket");
    // A trailing slash must not end up doubled in the socket's path.
    setenv("XDG_RUNTIME_DIR", (folder + "/").c_str(), 1);
    EXPECT_EQ(RemoteSocketPath(), folder + "/lentevisor.socket");

    // Others may look in or enter: no socket there, nor anywhere else.
    for (const mode_t open : {0750, 0705, 0701, 0777}) {
        // Shown in decimal in a failure: 0750 appears as 488.
        SCOPED_TRACE(open);
        ASSERT_EQ(::chmod(folder.c_str(), open), 0);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        EXPECT_EQ(RemoteSocketPath(), std::nullopt);
    }
    // Private again, so that the long path below is not refused because of its parent's mode.
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);

    for (const char* bad : {"", "relative/dir", "/nonexistent-lentevisor-runtime"}) {
        SCOPED_TRACE(bad);
        setenv("XDG_RUNTIME_DIR", bad, 1);
        EXPECT_EQ(RemoteSocketPath(), std::nullopt);
    }
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(RemoteSocketPath(), std::nullopt);

    // A path too long for a Unix socket address.
    const std::string deep = folder + "/" + std::string(120, 'd');
    // The folder really exists and is private, which leaves its length as the reason for refusal:
    // the 120 letters alone exceed the 108 bytes of sun_path on Linux.
    ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    EXPECT_EQ(RemoteSocketPath(), std::nullopt);
}

} // namespace
} // namespace lv
