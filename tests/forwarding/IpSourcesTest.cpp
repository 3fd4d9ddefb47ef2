/*
 * Tests how node data is obtained: from a configuration server over loopback, from a local file
 * saved from an earlier answer, or from the config's built-in data. It also covers connectAny's
 * walk over a host list. ConfigServer plays the server on a LoopbackServer port, and the IpSources
 * fixture puts the local file in a temporary folder. createIPDataWithServer exercises the server
 * alone, and createIPData the whole fallback chain.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "forwarding/config/ConnectAny.h"
#include "forwarding/config/IpDataSources.h"
#include "forwarding/util/ByteOrder.h"
#include "forwarding/util/FileIO.h"
#include "tests/forwarding/ConfigSamples.h"
#include "tests/forwarding/LoopbackServer.h"
#include "tests/forwarding/TempFolder.h"

namespace morvex {
namespace {

std::vector<IPDataEntry> serverNodes() {
    // Two nodes against sampleNodes' three, so a count of 2 or 3 tells which source was loaded.
    return {{5, 0x7F000009, 0, 0}, {6, 0x7F00000A, 0, 0}};
}

// A configuration server that reads the 10-byte request and sends `answer`.
class ConfigServer {
public:
    explicit ConfigServer(std::vector<uint8_t> answer)
        : answer_(std::move(answer)), server_([this](SocketHandle connection) {
              // The request is recorded before the answer is sent, so it is set by the time the
              // client has the answer.
              request_ = receiveExactly(connection, 10);
              sendAll(connection, answer_);
          }) {}
    uint16_t port() const { return server_.port(); }
    const std::vector<uint8_t>& request() const { return request_; }

private:
    std::vector<uint8_t> answer_;
    std::vector<uint8_t> request_;
    // Declared last, so answer_ and request_ are constructed before the server starts and its
    // handler can touch them.
    LoopbackServer server_;
};

struct IpSources : ::testing::Test {
    TempFolder folder;
    LinkConfig config = sampleConfig();
    IpSourceOptions options;
    IPData data;

    IpSources() {
        options.localIpFile = folder.path() + "/qpxip/nimbra4242.ip";
        // Bounds each connect attempt to 1000 ms.
        options.connectDeadlineMs = 1000;
    }
    // Wrapped under the config's IP key; these are also the bytes the local file must end up
    // holding.
    std::vector<uint8_t> goodAnswer() const { return wrapIPData(serverNodes(), ipKeyOf(config)); }
};

TEST_F(IpSources, ServerAnswerIsLoadedAndKeptInTheLocalFile) {
    ConfigServer server(goodAnswer());
    options.configServerPort = server.port();
    ASSERT_TRUE(createIPDataWithServer(config, options, data).ok);
    EXPECT_EQ(data.size(), 2u);
    // The request's first four bytes are a little-endian 6, the count of bytes that follow.
    EXPECT_EQ(server.request(), (std::vector<uint8_t>{6, 0, 0, 0, 7, 2, 0x92, 0x10, 0, 0}));
    EXPECT_EQ(readWholeFile(options.localIpFile), goodAnswer());
}

TEST_F(IpSources, WithoutTheLocalFileSettingTheFileIsNeitherWrittenNorRead) {
    ConfigServer server(goodAnswer());
    options.configServerPort = server.port();
    options.useLocalIpFile = false;
    ASSERT_TRUE(createIPDataWithServer(config, options, data).ok);
    // With the setting off, a successful server load leaves no file behind.
    EXPECT_TRUE(readWholeFile(options.localIpFile).empty());

    const auto saved = goodAnswer();
    ASSERT_TRUE(writeFile(options.localIpFile, saved.data(), saved.size(), false).ok);
    // The server is now unreachable, so createIPData falls back, skips the saved file and loads
    // the three built-in nodes.
    options.configServerPort = LoopbackServer::unusedPort();
    ASSERT_TRUE(createIPData(config, options, data).ok);
    EXPECT_EQ(data.size(), 3u);  // the built-in nodes, not the file's two
}

// The field claims n bytes and `bytes` filler follows; lengthThen(100, 40) sends 44 bytes while
// the total claimed is 104.
std::vector<uint8_t> lengthThen(int32_t n, size_t bytes) {
    std::vector<uint8_t> answer;
    appendLe32(answer, n);
    answer.resize(4 + bytes, 0x5A);
    return answer;
}

// Totals in the reasons are the length field plus 4: 100 gives 104, 8189 gives 8193, -5 gives -1.
TEST_F(IpSources, BadAnswersFailWithTheirReasons) {
    struct Case {
        const char* name;
        std::vector<uint8_t> answer;
        const char* reason;
    } cases[] = {
        {"closes at once", {}, "对方关闭了连接"},
        {"two bytes", {1, 2}, "数据小于4字节。size:2"},
        {"short body", lengthThen(100, 40),
         "对方未发完成数据就已关闭了连接。totalSize:104 receiveOverSize:44"},
        {"longer than the buffer", lengthThen(8189, 0), "数据长度不合法。totalSize:8193"},
        {"negative length", lengthThen(-5, 0), "数据长度不合法。totalSize:-1"},
        {"garbage", lengthThen(32, 32), "frame length field"},
    };
    for (const auto& c : cases) {
        ConfigServer server(c.answer);
        options.configServerPort = server.port();
        const Result r = createIPDataWithServer(config, options, data);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.name << ": " << r.reason;
        // A rejected answer is never saved to the local file.
        EXPECT_TRUE(readWholeFile(options.localIpFile).empty()) << c.name;
    }
}

TEST_F(IpSources, UnreachableServerFallsBackToTheLocalFileThenTheBuiltInData) {
    options.configServerPort = LoopbackServer::unusedPort();
    EXPECT_EQ(createIPDataWithServer(config, options, data).reason, "INVALID_SOCKET");

    // Order of sources: server, then local file, then built-in data; with no file yet, the
    // built-in three load.
    ASSERT_TRUE(createIPData(config, options, data).ok);  // no file yet: built-in
    EXPECT_EQ(data.size(), 3u);

    const auto saved = goodAnswer();
    ASSERT_TRUE(writeFile(options.localIpFile, saved.data(), saved.size(), false).ok);
    ASSERT_TRUE(createIPData(config, options, data).ok);
    EXPECT_EQ(data.size(), 2u);

    config.defIPData.clear();
    options.useLocalIpFile = false;
    const Result none = createIPData(config, options, data);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.reason, "程序没有IP配置数据");
    // The failure also empties the two nodes the previous call loaded.
    EXPECT_EQ(data.size(), 0u);
}

TEST_F(IpSources, LocalFilePathLiesUnderTheApplicationDataFolder) {
    ScopedEnvironment appData("APPDATA", "/data/user");
    // The path is APPDATA, then qpxip, then nimbra followed by the number and .ip.
    EXPECT_EQ(localIpFilePath(77), "/data/user/qpxip/nimbra77.ip");
}

TEST(ConnectAny, ReturnsTheHostThatAnswersAmongRefusingOnes) {
    std::atomic<int> accepted{0};
    LoopbackServer server([&](SocketHandle) { ++accepted; });
    // The first two hosts refuse, so connectAny moves on and returns the socket to 127.0.0.1.
    SocketHandle socket = connectAny("127.0.0.2,127.0.0.3,127.0.0.1", server.port(), 8, 4000);
    ASSERT_NE(socket, kNoSocket);
    closeSocket(socket);
}

TEST(ConnectAny, GivesUpWhenEveryHostRefuses) {
    EXPECT_EQ(connectAny("127.0.0.1,127.0.0.2", LoopbackServer::unusedPort(), 8, 4000), kNoSocket);
    // An empty host list yields no socket.
    EXPECT_EQ(connectAny("", 1, 8, 4000), kNoSocket);
}

}  // namespace
}  // namespace morvex
