/*
 * Runs Xvfb as a child process and learns its display number through a pipe. The child writes the
 * number to descriptor 3, and the parent reads it with a timeout. The environment sets DISPLAY and
 * the Qt platform before it creates the QApplication, and destroys the application before the
 * server.
 */
#include "tests/ui/XvfbSession.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace torvane::test {
namespace {

// The limit applies to each poll, so every character gets its own 20-second wait.
constexpr int kStartLimitMs = 20000;

// Reads the line Xvfb writes on its -displayfd descriptor once it accepts connections.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        // A timeout or a poll error gives an empty number, which marks the server as not started.
        if (poll(&ready, 1, kStartLimitMs) <= 0) return {};
        char c = 0;
        // End of file means the child exited, for example because exec failed, and the write end
        // closed.
        if (read(fd, &c, 1) != 1) return {};
        if (c == '\n') return number;
        number += c;
    }
}

class XvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        server_ = std::make_unique<XvfbServer>(1280, 1024, 24);
        ASSERT_FALSE(server_->DisplayName().empty()) << "Xvfb did not start";
        setenv("DISPLAY", server_->DisplayName().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override {
        app_.reset();
        server_.reset();
    }

private:
    // These are members because QApplication keeps referring to argc and argv for as long as it
    // lives.
    int argc_ = 1;
    char name_[16] = "torvane-x11";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<QApplication> app_;
};

}  // namespace

XvfbServer::XvfbServer(int width, int height, int depth) {
    int channel[2];
    // If the pipe fails, pid_ stays -1 and display_ stays empty, so the destructor does nothing.
    if (pipe2(channel, O_CLOEXEC) != 0) return;
    const std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(channel[1], 3);  // dup2 clears close-on-exec on the copy
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten",
               "tcp", "-wr", "-noreset", static_cast<char*>(nullptr));
        // This runs only when exec fails. The parent then reads end of file instead of a number.
        _exit(127);
    }
    // The parent must close its copy of the write end; otherwise a dead child would never produce
    // end of file, and the read would wait out the timeout.
    close(channel[1]);
    // When fork fails, pid_ is negative and reading is skipped.
    const std::string number = pid_ > 0 ? ReadDisplayNumber(channel[0]) : std::string();
    close(channel[0]);
    if (!number.empty()) display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

void InstallXvfbSession() {
    ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);
}

}  // namespace torvane::test
