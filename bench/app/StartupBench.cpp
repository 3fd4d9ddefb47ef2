// Time from process start to the main window shown, for a launcher packed with the default
// skin, under the offscreen platform. The launcher listens on its instance socket right after
// its window is shown, so the first successful connection marks the moment. Baseline: the
// same program without a configuration record, from start to exit.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/app/PackedLauncher.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kRoot =
    fs::temp_directory_path() / ("torvane-startup-bench-" + std::to_string(getpid()));
const fs::path kRuntime = kRoot / "runtime";
const fs::path kGame = kRoot / "游戏";
fs::path gLauncher;

pid_t Start(const fs::path& program) {
    pid_t child = fork();
    if (child == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_RUNTIME_DIR", kRuntime.c_str(), 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

bool Connects(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

void BM_StartToMainWindow(benchmark::State& state) {
    const std::string socket = (kRuntime / "_Q7_LOGIN_启动计时.sock").string();
    for (auto _ : state) {
        fs::remove(socket);
        auto start = Clock::now();
        pid_t launcher = Start(gLauncher);
        while (!Connects(socket)) usleep(500);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        kill(launcher, SIGKILL);
        waitpid(launcher, nullptr, 0);
    }
}

void BM_BaselineStartAndExit(benchmark::State& state) {
    for (auto _ : state) {
        auto start = Clock::now();
        waitpid(Start(kGame / "unpacked"), nullptr, 0);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

BENCHMARK(BM_BaselineStartAndExit)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StartToMainWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    fs::create_directories(kRuntime);
    fs::permissions(kRuntime, fs::perms::owner_all);  // as a runtime folder must be
    gLauncher = torvane::test::PackLauncher(kGame, "启动计时");
    fs::copy_file(TORVANE_LAUNCHER, kGame / "unpacked", fs::copy_options::overwrite_existing);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(kRoot);
    return 0;
}
