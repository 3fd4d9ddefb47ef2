// Updating 200 files of 1 MiB from a loopback site with the update manager (download,
// installation, and with argument 1 the MD5 check), next to two baselines measured in the
// same run: libcurl fetching the same files into a folder one after another, and that
// followed by md5sum over the fetched files. Goals: unchecked within 1.2 times curl, checked
// within 1.2 times curl then md5sum.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/MD5.h"
#include "launcher/update/UpdateManager.h"
#include "tests/update/UpdateSite.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 200;
constexpr std::size_t kFileSize = 1 << 20;

struct Bench {
    Bench() {
        body.resize(kFileSize);
        for (std::size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>(i * 2654435761u >> 13);
        for (int i = 0; i < kFiles; ++i) site.Put("/f" + std::to_string(i), body);
        folder = fs::temp_directory_path() / ("update bench " + std::to_string(getpid()));
        setenv("TMPDIR", (folder / "tmp").c_str(), 1);
    }
    ~Bench() { fs::remove_all(folder); }
    void Reset() {
        fs::remove_all(folder);
        fs::create_directories(folder / "tmp");
        fs::create_directories(folder / "game");
    }
    std::string body;
    torvane::test::UpdateSite site;
    fs::path folder;
};

Bench& Shared() {
    static Bench bench;
    return bench;
}

std::size_t WriteToFile(char* data, std::size_t size, std::size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

void FetchAllWithCurl(Bench& bench, benchmark::State& state) {
    for (int i = 0; i < kFiles; ++i) {
        std::FILE* file =
            std::fopen((bench.folder / "game" / ("f" + std::to_string(i))).c_str(), "wb");
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, bench.site.Url("/f" + std::to_string(i)).c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
        if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("curl failed");
        curl_easy_cleanup(curl);
        std::fclose(file);
    }
}

// Argument 1: md5sum reads every fetched file afterwards, as a check after the transfer would.
void BM_CurlOneAfterAnother(benchmark::State& state) {
    Bench& bench = Shared();
    const std::string md5sum = "md5sum '" + (bench.folder / "game").string() + "'/* > /dev/null";
    for (auto _ : state) {
        state.PauseTiming();
        bench.Reset();
        state.ResumeTiming();
        FetchAllWithCurl(bench, state);
        if (state.range(0) != 0 && std::system(md5sum.c_str()) != 0)
            state.SkipWithError("md5sum failed");
    }
    state.SetBytesProcessed(state.iterations() * kFiles * static_cast<std::int64_t>(kFileSize));
}

void BM_UpdateManager(benchmark::State& state) {
    Bench& bench = Shared();
    const std::string code = torvane::MD5Text(
        {reinterpret_cast<const std::uint8_t*>(bench.body.data()), bench.body.size()});
    torvane::TServerInfo info;
    for (int i = 0; i < kFiles; ++i) {
        torvane::TUpdateItem& item = info.UpdateItems.Add();
        item.Url = bench.site.Url("/f" + std::to_string(i));
        item.FileName = "f" + std::to_string(i);
        item.Path = "\\";
        if (state.range(0) != 0) item.Code = code;
    }
    for (auto _ : state) {
        state.PauseTiming();
        bench.Reset();
        state.ResumeTiming();
        torvane::TUpdateManager manager(info);
        manager.HomePath = (bench.folder / "game").string();
        manager.DownloadBy(torvane::dtSystem);
    }
    if (!fs::exists(bench.folder / "game" / ("f" + std::to_string(kFiles - 1))))
        state.SkipWithError("files were not installed");
    state.SetBytesProcessed(state.iterations() * kFiles * static_cast<std::int64_t>(kFileSize));
}

BENCHMARK(BM_CurlOneAfterAnother)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
// Argument 1: the items carry their MD5, so every download is checked before it is installed.
BENCHMARK(BM_UpdateManager)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
