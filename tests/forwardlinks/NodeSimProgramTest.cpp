// The torvane-nodesim program: its command line, and a run that ends on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "forwarding/util/SocketOptions.h"
#include "sim/forwardnode/SimOptionsParser.h"
#include "tests/forwarding/LoopbackServer.h"

namespace torvane::sim {
namespace {

TEST(NodeSimCommandLine, ReadsEveryOption) {
    SimCommandLine c;
    ASSERT_TRUE(
        parseCommandLine(
            {"--node",         "127.0.0.2",   "--node",          "127.0.0.3",
             "--port",         "4300",        "--rule",          "7:127.0.0.1:9000=127.0.0.1:9001",
             "--instance",     "42",          "--secret",        "s",
             "--drop-after",   "1000",        "--delay",         "5",
             "--refuse-login", "text:no",     "--refuse-main",   "--ban",
             "127.0.0.3",      "--dual-mode", "--config-server", "127.0.0.1:4511"},
            c)
            .ok);
    EXPECT_EQ(c.options.nodes, (std::vector<uint32_t>{0x7F000002, 0x7F000003}));
    EXPECT_EQ(c.options.port, 4300);
    ASSERT_EQ(c.options.rules.size(), 1u);
    EXPECT_EQ(c.options.rules[0].ruleId, 7);
    EXPECT_EQ(c.options.rules[0].targetPort, 9001);
    EXPECT_EQ(c.options.refuseLogin, morvex::wire::kLoginRefusedWithText);
    EXPECT_EQ(c.options.refusalText, "no");
    EXPECT_TRUE(c.options.refuseMain);
    EXPECT_TRUE(c.options.dualMode);
    EXPECT_EQ(c.configPort, 4511);
}

TEST(NodeSimCommandLine, NamesTheArgumentItCannotRead) {
    const struct {
        std::vector<std::string> args;
        std::string reason;
    } cases[] = {
        {{}, "no --node given"},
        {{"--node", "localhost"}, "bad value for --node"},
        {{"--node", "127.0.0.2", "--port"}, "bad value for --port"},
        {{"--node", "127.0.0.2", "--rule", "7:127.0.0.1:9000"}, "bad value for --rule"},
        {{"--node", "127.0.0.2", "--refuse-login", "maybe"}, "bad value for --refuse-login"},
        {{"--node", "127.0.0.2", "--colour"}, "unknown argument --colour"},
    };
    for (const auto& c : cases) {
        SimCommandLine out;
        EXPECT_EQ(parseCommandLine(c.args, out).reason, c.reason);
    }
}

TEST(NodeSimProgram, ServesUntilTerminated) {
    const uint16_t port = morvex::LoopbackServer::unusedPort();
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        execl(NODESIM_PROGRAM, NODESIM_PROGRAM, "--node", "127.0.0.2", "--port",
              std::to_string(port).c_str(), nullptr);
        _exit(127);
    }
    ::close(pipeFds[1]);
    char line[64] = {};
    ASSERT_GT(::read(pipeFds[0], line, sizeof line - 1), 0);
    EXPECT_STREQ(line, "torvane-nodesim: ready\n");
    int fd = morvex::connectTcp(0x7F000002, port);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(morvex::receiveExactly(fd, 39).size(), 39u);  // the greeting
    morvex::closeSocket(fd);
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    ::close(pipeFds[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace torvane::sim
