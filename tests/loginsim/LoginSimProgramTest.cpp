/*
 * Tests the login simulator as a standalone program. LoginSimProcess spawns it with the given
 * arguments, pipes its standard output back, sends standard error to /dev/null and stops it with
 * SIGTERM. The first test reads the announced port from the first output line, serves one request
 * through LoginTestClient and expects exit status 0 on stop. The second expects each bad command
 * line to end with status 2 and no announcement.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "launcher/account/EDcode.h"
#include "tests/loginsim/LoginTestClient.h"

namespace torvane::sim {
namespace {

// Runs the program with its output on a pipe; ends it on destruction.
class LoginSimProcess {
public:
    explicit LoginSimProcess(std::vector<std::string> arguments) {
        int output[2];
        // O_CLOEXEC applies to both ends; the child keeps only the dup2 copy on standard output,
        // since dup2 clears close-on-exec on the new descriptor.
        if (::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        arguments.insert(arguments.begin(), TORVANE_LOGINSIM_PROGRAM);
        std::vector<char*> argv;
        // argv points into the strings of arguments, which must stay alive and unchanged until
        // posix_spawn returns.
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int error = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        // With the parent's write end closed above, the child holds the only writer. A read then
        // returns end of file once the child ends, instead of blocking.
        output_ = output[0];
        if (error != 0) throw std::runtime_error("cannot start " + arguments[0]);
    }
    ~LoginSimProcess() {
        // Stop sets pid_ to -1, so an explicit Stop followed by destruction does not signal or
        // wait twice.
        if (pid_ > 0) Stop();
        ::close(output_);
    }

    // The first line the program prints.
    std::string FirstLine() {
        std::string line;
        // Reads one byte at a time so nothing past the newline is consumed. It also stops at end
        // of file, returning what was read so far, which may be empty.
        for (char c; ::read(output_, &c, 1) == 1 && c != '\n';) line += c;
        return line;
    }

    // Asks the program to stop and returns its exit status.
    int Stop() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        // -1 stands for any end other than a normal exit, for example death by an unhandled
        // signal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
};

TEST(LoginSimProgram, ServesOnThePortItAnnouncesAndStopsOnRequest) {
    LoginSimProcess process({"--address", "127.0.0.1", "--port", "0"});
    const std::string line = process.FirstLine();
    const std::string prefix = "listening on 127.0.0.1:";
    // rfind from position 0 matches only at the start, making this a prefix test.
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    {
        // The inner scope makes the client disconnect before the program is asked to stop.
        LoginTestClient client(static_cast<std::uint16_t>(std::stoi(line.substr(prefix.size()))));
        const auto reply = client.Request(kIdentChangePassword, EncodeMsgText("nobody\ta\tb"));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->header.Ident, kIdentChangePasswordFailed);
    }
    EXPECT_EQ(process.Stop(), 0);
}

TEST(LoginSimProgram, RejectsABadCommandLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "70000"}, {"--address", "192.168.1.1"}, {"--delay-ms"}, {"--unknown"}};
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments[0]);
        LoginSimProcess process(arguments);
        // The program has already ended here, so Stop's SIGTERM changes nothing and waitpid
        // collects the status it exited with.
        EXPECT_EQ(process.FirstLine(), "");  // it ends without announcing a port
        EXPECT_EQ(process.Stop(), 2);
    }
}

}  // namespace
}  // namespace torvane::sim
