// The exported interface, through the built shared library.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "forwarding/api/morvexAPI.h"
#include "forwarding/config/ConfigWriter.h"
#include "tests/forwarding/ChildProcess.h"
#include "tests/forwarding/ConfigSamples.h"
#include "tests/forwarding/LoopbackServer.h"
#include "tests/forwarding/TempFolder.h"

namespace morvex {
namespace {

TEST(MorvexExports, OnlyTheInterfaceFunctionsAreExported) {
    FILE* pipe = popen(("nm -D --defined-only " + std::string(MORVEX_LIBRARY)).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> symbols;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type >> name;
        symbols.insert(name);
    }
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(symbols, (std::set<std::string>{"morvexStart", "morvexStop", "getListenState",
                                              "setIPWriteLocalFile", "setPortConflictAlert",
                                              "morvexSetAlertHandler"}));
}

// The library loaded by path, as the host does it.
struct Library {
    void* handle = dlopen(MORVEX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    template <typename F>
    F* get(const char* name) {
        return reinterpret_cast<F*>(dlsym(handle, name));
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

size_t threadCount() {
    size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++count;
        closedir(tasks);
    }
    return count;
}

// Waits up to 10 s for the library's detached threads to end.
bool threadsEnded() {
    for (int i = 0; i < 1000 && threadCount() > 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return threadCount() == 1;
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
            setenv("APPDATA", folder.path().c_str(), 1);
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
        const auto began = std::chrono::steady_clock::now();
        const int32_t result = library.start(data);
        const auto took = std::chrono::steady_clock::now() - began;
        if (result != 170 || took > std::chrono::seconds(20) || library.listenState() != 0)
            return 1;
        if (library.stop() != 0) return 2;
        return threadsEnded() ? 0 : 3;
    });
    EXPECT_EQ(code, 0);
    EXPECT_NE(alerts().find("错误提示: 加速服务启动失败。创建加速信道失败。"), std::string::npos);
}

struct LocalFileMode : ExportedStart,
                       ::testing::WithParamInterface<std::pair<int32_t, const char*>> {};

TEST_P(LocalFileMode, DecidesWhetherTheLocalIpFileIsUsed) {
    const auto [mode, alert] = GetParam();
    const auto saved = wrapIPData(sampleNodes(), ipKeyOf(sampleConfig()));
    std::filesystem::create_directories(folder.path() + "/qpxip");
    std::ofstream(folder.path() + "/qpxip/nimbra4242.ip", std::ios::binary)
        .write(reinterpret_cast<const char*>(saved.data()), std::streamsize(saved.size()));
    const std::string data = unreachableData({});
    const int code = inChild([&](Library& library) {
        library.setLocalFile(mode);
        return library.start(data) == 170 ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_NE(alerts().find(alert), std::string::npos) << alerts();
}

// With the file: mode 1 and an unknown mode (defaults kept) read it and get as
// far as the channel links; modes 0 and 2 ignore it.
INSTANTIATE_TEST_SUITE_P(Modes, LocalFileMode,
                         ::testing::Values(std::make_pair(1, "创建加速信道失败"),
                                           std::make_pair(0, "没有可用的IP配置数据"),
                                           std::make_pair(2, "没有可用的IP配置数据"),
                                           std::make_pair(3, "创建加速信道失败")),
                         [](const auto& info) {
                             return "mode" + std::to_string(info.param.first);
                         });

}  // namespace
}  // namespace morvex
