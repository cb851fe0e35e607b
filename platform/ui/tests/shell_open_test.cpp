// The open-request channel of platform/ui/shell_open.cpp, whose server listens on a thread of its own.
#include "platform/ui/shell_open.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/process.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/tests/probe.h"

namespace ovui::test {
namespace {

constexpr uint32_t kShellOpen = 1024;

// The running program's window: takes each message's payload from the channel.
class OpenWindow : public Probe {
public:
    OpenWindow(Journal& j, ShellOpenChannel& channel) : Probe(j, "main"), m_channel(channel) {}
    struct Got {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        std::string payload;
    };
    std::vector<Got> got;

protected:
    intptr_t onMessage(const Message& msg) override {
        if (msg.message != kShellOpen) return Probe::onMessage(msg);
        got.push_back({msg.message, msg.wParam, msg.lParam, m_channel.takePayload().value_or("<none>")});
        return 0;
    }

private:
    ShellOpenChannel& m_channel;
};

struct OpenScene {
    // A socket's path has room for 107 bytes only: the scene's folder is a short new one of its
    // own (mkdtemp, mode 0700), removed after.
    OpenScene() {
        std::string pattern = ov::JoinPath(ov::UserTempFolder(), "ovopen.XXXXXX");
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        path = ov::JoinPath(folder, "open.sock");
        channel.setLog([this](const std::string& line) {
            std::lock_guard lock(logMutex);
            logLines.push_back(line);
        });
        EXPECT_TRUE(window.make(nullptr, {0, 0, 100, 100}));
    }
    // Runs the second program and waits for it; its exit code.
    ~OpenScene() {
        channel.stop();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    int client(const std::vector<std::string>& args) {
        const std::string program = ov::JoinPath(ov::ProgramFolder(), "ov_ui_open_client");
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string error;
        auto child = ov::ChildProcess::Start(program, argv, error);
        EXPECT_TRUE(child) << error;
        return child ? child->Wait() : -1;
    }
    Env env;
    Journal journal;
    ShellOpenChannel channel;
    OpenWindow window{journal, channel};
    std::string folder, path;
    // The log is written on the server's thread.
    std::vector<std::string> log() {
        std::lock_guard lock(logMutex);
        return logLines;
    }
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

TEST(ShellOpen, AMessageFromASecondProcessReachesTheWindowWithItsPayload) {
    OpenScene s;
    std::string error;
    ASSERT_TRUE(s.channel.listen(s.path, s.window.id(), error)) << error;
    struct stat st{};
    ASSERT_EQ(lstat(s.path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(s.client({"send", s.path, "1024", "7", "-3", "/srv/share/Quarterly plan.ovd"}), 0);
    drainPostedMessages();
    ASSERT_EQ(s.window.got.size(), 1u);
    EXPECT_EQ(s.window.got[0].wParam, 7u);
    EXPECT_EQ(s.window.got[0].lParam, -3);
    EXPECT_EQ(s.window.got[0].payload, "/srv/share/Quarterly plan.ovd");
    EXPECT_TRUE(s.log().empty());

    // A payload at the bound is taken, in the same process too.
    const std::string full(ShellOpenChannel::kMaxPayload, 'f');
    EXPECT_TRUE(ShellOpenChannel::send(s.path, {kShellOpen, 1, 2, full}, error)) << error;
    drainPostedMessages();
    ASSERT_EQ(s.window.got.size(), 2u);
    EXPECT_EQ(s.window.got[1].payload, full);

    s.channel.stop();
    EXPECT_FALSE(ov::PathExists(s.path)) << "the socket goes with the server";
}

TEST(ShellOpen, APayloadOverTheBoundIsRefused) {
    OpenScene s;
    std::string error;
    ASSERT_TRUE(s.channel.listen(s.path, s.window.id(), error)) << error;
    EXPECT_EQ(s.client({"oversize", s.path}), 1);
    drainPostedMessages();
    EXPECT_TRUE(s.window.got.empty());
    const auto log = s.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("refused a payload of 65537 bytes"), std::string::npos) << log[0];
    // The client side refuses one before sending it.
    EXPECT_FALSE(ShellOpenChannel::send(s.path, {kShellOpen, 0, 0, std::string(65537, 'x')}, error));
    EXPECT_NE(error.find("larger than 65536"), std::string::npos) << error;
    EXPECT_EQ(s.client({"send", s.path, "1024", "0", "0", "after"}), 0);
    drainPostedMessages();
    ASSERT_EQ(s.window.got.size(), 1u);
    EXPECT_EQ(s.window.got[0].payload, "after");
}

// A socket left by a server of ours that ended (the user's, mode 0600, nobody listening).
void leaveSocket(const std::string& path, mode_t mode) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    close(fd);
}

TEST(ShellOpen, AStaleSocketOfOursIsReplacedAnythingElseRefused) {
    OpenScene s;
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* error;  // empty: served
    };
    ShellOpenChannel other;
    const Case cases[] = {
        {"a stale socket of ours", [](const std::string& p) { leaveSocket(p, 0600); }, ""},
        {"a socket of another mode", [](const std::string& p) { leaveSocket(p, 0644); }, "mode 0600"},
        {"a socket open to all", [](const std::string& p) { leaveSocket(p, 0666); }, "mode 0600"},
        {"a file", [](const std::string& p) { std::string e; ASSERT_TRUE(ov::WriteFileBytes(p, "x", e)); }, "not a socket"},
        {"a link to a stale socket",
         [&](const std::string& p) {
             leaveSocket(p + ".real", 0600);
             fs::create_symlink(p + ".real", p);
         },
         "not a socket"},
        {"a live server", [&](const std::string& p) { std::string e; ASSERT_TRUE(other.listen(p, s.window.id(), e)) << e; },
         "another program serves it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(s.path);
        fs::remove(s.path + ".real");
        c.make(s.path);
        struct stat before{};
        ASSERT_EQ(lstat(s.path.c_str(), &before), 0);
        std::string error;
        const bool served = s.channel.listen(s.path, s.window.id(), error);
        EXPECT_EQ(served, !*c.error) << error;
        if (*c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            struct stat after{};
            ASSERT_EQ(lstat(s.path.c_str(), &after), 0) << "what stood there stays";
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
        } else {
            EXPECT_TRUE(ShellOpenChannel::send(s.path, {kShellOpen, 0, 0, "stale"}, error)) << error;
        }
        s.channel.stop();
        other.stop();
    }
}

// A peer of another user is refused and logged, even when the socket's mode lets it in.
TEST(ShellOpen, APeerOfAnotherUserIsRefusedAndLogged) {
    if (geteuid() != 0) GTEST_SKIP() << "needs a second user: runs as root only";
    OpenScene s;
    std::string error;
    ASSERT_TRUE(s.channel.listen(s.path, s.window.id(), error)) << error;
    // Let the other user reach the socket, so that only the peer check stands in the way (the
    // test's own folder and socket only; the folders above must let others through already).
    for (std::string f = ov::DirName(s.folder); f != "/" && f != "."; f = ov::DirName(f)) {
        struct stat st{};
        if (stat(f.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) GTEST_SKIP() << f << " is closed to other users";
    }
    ASSERT_EQ(chmod(s.folder.c_str(), 0755), 0);
    ASSERT_EQ(chmod(s.path.c_str(), 0666), 0);
    EXPECT_EQ(s.client({"as-user", "65534", s.path, "/etc/shadow"}), 1);
    drainPostedMessages();
    EXPECT_TRUE(s.window.got.empty());
    // The server's thread tells of the refusal after the peer has gone: waited for, a bounded time.
    auto log = s.log();
    for (int i = 0; i < 1000 && log.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        log = s.log();
    }
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("refused a peer of another user (user 65534"), std::string::npos) << log[0];
}

}  // namespace
}  // namespace ovui::test
