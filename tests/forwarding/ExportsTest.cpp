// The exported interface, through the built shared library.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "forwarding/api/morvexAPI.h"
#include "forwarding/config/ConfigWriter.h"
#include "platform/DynamicLibrary.h"
#include "platform/Environment.h"
#include "tests/forwarding/ChildProcess.h"
#include "tests/forwarding/ConfigSamples.h"
#include "tests/forwarding/LoopbackServer.h"
#include "tests/forwarding/SystemProbe.h"
#include "tests/forwarding/TempFolder.h"

namespace morvex {
namespace {

// The library loaded by path, as the host does it.
struct Library {
    void* handle = platform::LoadSharedLibrary(MORVEX_LIBRARY);
    template <typename F>
    F* get(const char* name) {
        return reinterpret_cast<F*>(platform::FindLibrarySymbol(handle, name));
    }
    int32_t start(const std::string& data) {
        return get<int32_t(const char*)>("morvexStart")(data.c_str());
    }
    int32_t stop() { return get<int32_t()>("morvexStop")(); }
    void setLocalFile(int32_t mode) { get<void(int32_t)>("setIPWriteLocalFile")(mode); }
    int32_t listenState() { return get<int32_t()>("getListenState")(); }
};

// Alerts of the child, appended to a file the parent reads.
std::string gAlertFile;
void recordAlert(const char* caption, const char* text, void*) {
    std::ofstream(gAlertFile, std::ios::app) << caption << ": " << text << "\n";
}

// Waits up to 10 s for the library's detached threads to end: the process
// is back to the threads it had before the start.
bool threadsEnded(size_t before) {
    for (int i = 0; i < 1000 && threadCount() > before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return threadCount() <= before;
}

struct ExportedStart : ::testing::Test {
    TempFolder folder;
    std::string alerts() {
        std::ifstream in(gAlertFile);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Runs `scenario` in a child with the library loaded and alerts recorded.
    int inChild(const std::function<int(Library&)>& scenario) {
        gAlertFile = folder.path() + "/alerts.txt";
        return runInChild([&] {
            platform::SetEnvironment("APPDATA", folder.path());
            Library library;
            if (!library.handle) return 99;
            library.get<void(MorvexAlertHandler, void*)>("morvexSetAlertHandler")(recordAlert,
                                                                                  nullptr);
            return scenario(library);
        });
    }
};

// Configuration data whose servers refuse and whose nodes are `nodes`.
std::string unreachableData(std::vector<IPDataEntry> nodes) {
    LinkConfig config = sampleConfig();
    config.configServerIP = "127.0.0.1";  // nothing listens on the server port
    config.defIPData = nodes.empty() ? std::vector<uint8_t>{} : wrapIPData(nodes, ipKeyOf(config));
    return buildConfigData(configText(config), builtInConfigKey(), 5);
}

struct NamedData {
    const char* name;
    std::string data;
};

void PrintTo(const NamedData& d, std::ostream* out) {
    *out << d.name;
}

struct UnusableData : ExportedStart, ::testing::WithParamInterface<NamedData> {};

TEST_P(UnusableData, EndsInTheNoIpDataFailure) {
    const std::string data = GetParam().data;
    const int code = inChild([&](Library& library) {
        const int32_t first = library.start(data);
        const int32_t again = library.start(data);
        library.stop();
        const int32_t afterStop = library.start(data);
        return first == 170 && again == 1000 && afterStop == 1000 ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(alerts(), "错误提示: 加速服务启动失败。没有可用的IP配置数据\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableData,
    ::testing::Values(NamedData{"empty", ""}, NamedData{"notBase64", "not Base64 at all"},
                      NamedData{"tooShort", "QUJD"},
                      NamedData{"serversRefuseNoBuiltInNodes", unreachableData({})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportedStart, StartAndStopWithNoReachableNodeReturnAndLeaveNoThread) {
    const std::string data = unreachableData(sampleNodes());
    const int code = inChild([&](Library& library) {
        const size_t threadsBefore = threadCount();
        const auto began = std::chrono::steady_clock::now();
        const int32_t result = library.start(data);
        const auto took = std::chrono::steady_clock::now() - began;
        // Nodes that do not answer are retried, which is no start failure:
        // neither readiness nor a failure arrives within the wait.
        if (result != 0 || took > std::chrono::seconds(20) || library.listenState() != 0) return 1;
        if (library.stop() != 0) return 2;
        return threadsEnded(threadsBefore) ? 0 : 3;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(alerts(), "");
}

struct LocalFileMode : ExportedStart,
                       ::testing::WithParamInterface<std::tuple<int32_t, int32_t, const char*>> {};

TEST_P(LocalFileMode, DecidesWhetherTheLocalIpFileIsUsed) {
    const auto [mode, result, alert] = GetParam();
    const auto saved = wrapIPData(sampleNodes(), ipKeyOf(sampleConfig()));
    std::filesystem::create_directories(folder.path() + "/qpxip");
    std::ofstream(folder.path() + "/qpxip/nimbra4242.ip", std::ios::binary)
        .write(reinterpret_cast<const char*>(saved.data()), std::streamsize(saved.size()));
    const std::string data = unreachableData({});
    const int code = inChild([&](Library& library) {
        library.setLocalFile(mode);
        return library.start(data) == result ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(alerts(), alert);
}

// With the file: mode 1 and an unknown mode (defaults kept) read it and start
// links to its nodes, which do not answer (no result, no alert); modes 0 and 2
// ignore it.
INSTANTIATE_TEST_SUITE_P(
    Modes, LocalFileMode,
    ::testing::Values(std::make_tuple(1, 0, ""),
                      std::make_tuple(0, 170, "错误提示: 加速服务启动失败。没有可用的IP配置数据\n"),
                      std::make_tuple(2, 170, "错误提示: 加速服务启动失败。没有可用的IP配置数据\n"),
                      std::make_tuple(3, 0, "")),
    [](const auto& info) { return "mode" + std::to_string(std::get<0>(info.param)); });

}  // namespace
}  // namespace morvex
