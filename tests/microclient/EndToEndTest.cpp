// The service as operators run it (torvane-resd) with two stand-in game clients at once,
// over a site built by the operator's tool and served by the resource site simulator.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "sim/gameclient/ClientScript.h"
#include "sim/resourcesite/ResourceSite.h"
#include "tests/microclient/ChildProcess.h"
#include "tests/microclient/SampleSite.h"

namespace torvane::test {
namespace {

// Every image of every library in an order of its own, then the file and the sound.
void WriteScript(const std::filesystem::path& file, const TSampleSite& sample, std::uint32_t seed) {
    std::ofstream out(file);
    std::vector<sim::TClientRequest> all;
    for (const auto& library : sample.Libraries) {
        // seed++ gives each library its own order, and the seed left after the last library drives
        // the shuffle below. The two clients' seeds therefore yield different interleavings.
        auto images = sim::EveryImageShuffled(library, sample.ImagesPerLibrary, seed++);
        all.insert(all.end(), images.begin(), images.end());
    }
    std::mt19937 shuffle(seed);
    std::shuffle(all.begin(), all.end(), shuffle);
    for (const auto& r : all) out << "image " << r.Name << " " << r.Index << "\n";
    // Lines are kind, name and, for images, an index. The file and the sound always come after
    // every image.
    out << "file " << kPlainFile << "\nsound Wav\\Hit.wav\n";
}

std::vector<std::string> FilesBelow(const std::filesystem::path& dir) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), dir).generic_string());
    // Sorting makes the comparison independent of directory iteration order. generic_string uses
    // forward slashes on every system.
    std::sort(files.begin(), files.end());
    return files;
}

struct EndToEndCase {
    const char* what;
    sim::TResourceSiteFaults faults;
};

// Lets gtest print a case by its description.
void PrintTo(const EndToEndCase& c, std::ostream* out) {
    *out << c.what;
}

class MiniResEndToEnd : public ::testing::TestWithParam<EndToEndCase> {};

TEST_P(MiniResEndToEnd, TwoClientsGetEverythingCorrectAndEveryPartIsMergedOnce) {
    TSampleSite sample;
    sim::ResourceSite site(sample.SiteDir, GetParam().faults);
    // Port 0 asks for any free port.
    site.Start("127.0.0.1", 0);
    const auto pakList = sample.Root / "pak.txt";
    // One pak-list line: library name and password separated by '|'.
    std::ofstream(pakList) << kPakLibrary << "|" << kPakPassword << "\n";

    TChildProcess resd({TORVANE_RESD, "--game", sample.GameDir.string(), "--site", site.BaseUrl(),
                        "--password", kMicroPassword, "--listen", "127.0.0.128:0", "--pak-list",
                        pakList.string(), "--key-library", TORVANE_KEY_LIBRARY});
    // resd's first output line is its listening address, read here to learn the port picked for
    // :0.
    const std::string address = resd.ReadLine();
    ASSERT_EQ(address.rfind("127.0.0.128:", 0), 0u) << address;
    const std::string port = address.substr(address.find(':') + 1);

    std::vector<std::unique_ptr<TChildProcess>> clients;
    // Both clients run at once against the same resd, each with its own script.
    for (std::uint32_t seed : {11u, 29u}) {
        const auto script = sample.Root / ("script" + std::to_string(seed) + ".txt");
        WriteScript(script, sample, seed);
        clients.push_back(std::make_unique<TChildProcess>(std::vector<std::string>{
            TORVANE_GAMECLIENT, "--game", sample.GameDir.string(), "--reference",
            sample.ClientDir.string(), "--script", script.string(), "--port", port, "--pak-list",
            pakList.string(), "--key-library", TORVANE_KEY_LIBRARY, "--timeout-s", "120"}));
    }
    // Each client's output is printed on failure to show what it reported.
    for (auto& client : clients) EXPECT_EQ(client->Wait(), 0) << client->Output();
    // RequestStop asks for an orderly stop, so resd prints its summary and exits with 0.
    resd.RequestStop();
    EXPECT_EQ(resd.Wait(), 0) << resd.Output();
    // Both clients ask for the same parts, yet each part must be merged only once in total. The
    // summary must show 9 merges and no refused merge.
    EXPECT_NE(resd.Output().find("parts merged 9, merges refused 0"), std::string::npos)
        << resd.Output();
    // The game folder must end with exactly these files, nothing extra.
    EXPECT_EQ(FilesBelow(sample.GameDir),
              (std::vector<std::string>{"Data/Hum.wzl", "Data/Hum.wzx", "Data/Items.data",
                                        "Data/Magic.pak", "Map/0.map", "Wav/Hit.ogg"}));
}

// The second case makes the site fail the first two requests of each path with status 500. It
// passes only if the fetches are retried.
INSTANTIATE_TEST_SUITE_P(
    Site, MiniResEndToEnd,
    ::testing::Values(EndToEndCase{"healthy", {}},
                      EndToEndCase{"failing the first two requests of every path",
                                   {.FailFirst = 2, .FailStatus = 500}}),
    [](const auto& info) { return info.index == 0 ? "Healthy" : "FirstTwoRequestsFail"; });

}  // namespace
}  // namespace torvane::test
