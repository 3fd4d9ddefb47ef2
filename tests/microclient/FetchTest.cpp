// The workers' HTTP client against the resource site simulator and its faults.

#include <gtest/gtest.h>

#include <fstream>

#include "common/GameFolderNames.h"
#include "common/Guid.h"
#include "launcher/microclient/HttpFetcher.h"
#include "sim/resourcesite/ResourceSite.h"

namespace torvane {
namespace {

// Each test gets its own folder under the temp directory, named by a new GUID, plus a file beside
// it that the site must not serve.
class MiniResFetch : public ::testing::Test {
protected:
    MiniResFetch() : root_(std::filesystem::temp_directory_path() / ("torvane-fetch-" + NewGuidText())) {
        std::filesystem::create_directories(root_ / "Data" / "X");
        // 300003 bytes: 300000 'p' then "end".
        std::ofstream(root_ / "Data" / "X" / "X.wzl3", std::ios::binary) << body_;
        std::filesystem::create_directories(root_ / "Map");
        // The space in the name must be percent-encoded in the URL.
        std::ofstream(root_ / "Map" / "0 a.map.z", std::ios::binary) << "spaced";
        // Placed next to the folder, not inside it, for the outside-the-folder case.
        std::ofstream(root_.parent_path() / (root_.filename().string() + ".secret")) << "outside";
    }
    ~MiniResFetch() override {
        // The sibling file lies outside root_, so it is removed separately.
        std::filesystem::remove_all(root_);
        std::filesystem::remove(root_.parent_path() / (root_.filename().string() + ".secret"));
    }

    std::filesystem::path root_;
    const std::string body_ = std::string(300000, 'p') + "end";
};

TEST_F(MiniResFetch, AnswersAndFaultsOfTheSite) {
    // Each case gives the site faults, the path, whether Get should succeed and a piece its error
    // must contain. The last case reaches for the sibling file through a percent-encoded parent
    // step and must get 404.
    struct Case {
        const char* what;
        sim::TResourceSiteFaults faults;
        std::string path;
        bool ok;
        std::string errorPart;
    } cases[] = {
        {"a part", {}, "Data/X/X.wzl3", true, ""},
        {"an encoded name", {}, SitePathOf("Map/0 a.map.z"), true, ""},
        {"slow", {.Delay = std::chrono::milliseconds(30)}, "Data/X/X.wzl3", true, ""},
        {"missing", {}, "Data/X/X.wzl4", false, "HTTP status 404"},
        {"failing", {.FailFirst = 1, .FailStatus = 500}, "Data/X/X.wzl3", false, "HTTP status 500"},
        {"answering 404",
         {.FailFirst = 1, .FailStatus = 404},
         "Data/X/X.wzl3",
         false,
         "HTTP status 404"},
        {"cut short", {.Truncate = true}, "Data/X/X.wzl3", false, ""},
        {"outside the folder",
         {},
         "%2E%2E/" + root_.filename().string() + ".secret",
         false,
         "HTTP status 404"},
    };
    // A new site per case, so fault counters such as FailFirst start fresh.
    for (const auto& c : cases) {
        sim::ResourceSite site(root_, c.faults);
        site.Start();
        THttpFetcher fetcher;
        std::string body, error;
        EXPECT_EQ(fetcher.Get(site.BaseUrl() + c.path, body, error), c.ok)
            << c.what << ": " << error;
        if (c.ok) {
            // Two bodies are accepted because the cases fetch two different files.
            EXPECT_TRUE(body == body_ || body == "spaced") << c.what;
        }
        // An empty errorPart matches any error text, including none, since finding an empty string
        // returns 0.
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(MiniResFetch, SendsTheRequestHeadersOfTheWorkers) {
    sim::ResourceSite site(root_);
    site.Start();
    THttpFetcher fetcher;
    std::string body, error;
    ASSERT_TRUE(fetcher.Get(site.BaseUrl() + "Data/X/X.wzl3", body, error)) << error;
    // These check the headers of the last request the site received, which is the fetcher's only
    // request.
    EXPECT_EQ(site.LastHeader("User-Agent"),
              "Mozilla/5.0 (Windows NT 5.1; rv:8.0) Gecko/20100101 Firefox/8.0");
    EXPECT_EQ(site.LastHeader("Cache-Control"), "no-cache");
    EXPECT_EQ(site.LastHeader("Pragma"), "no-cache");
}

TEST_F(MiniResFetch, ACancelledFetcherFailsAtOnce) {
    sim::ResourceSite site(root_, {.Delay = std::chrono::milliseconds(200)});
    site.Start();
    THttpFetcher fetcher;
    // Cancelled before any request: Get must fail without reaching the site, which TotalRequests
    // of 0 confirms.
    fetcher.Cancel();
    std::string body, error;
    EXPECT_FALSE(fetcher.Get(site.BaseUrl() + "Data/X/X.wzl3", body, error));
    EXPECT_EQ(error, "cancelled");
    EXPECT_EQ(site.TotalRequests(), 0);
}

TEST(MiniResSiteSimulator, ServesLoopbackOnly) {
    sim::ResourceSite site(std::filesystem::temp_directory_path());
    // Start refuses a non-loopback address by throwing.
    EXPECT_THROW(site.Start("0.0.0.0"), std::runtime_error);
}

TEST(MiniResPercentEncode, KeepsUnreservedCharactersAndSlashes) {
    // Unreserved characters and '/' pass through unchanged; a space becomes %20.
    EXPECT_EQ(SitePathOf("Data/X/X.wzl3"), "Data/X/X.wzl3");
    EXPECT_EQ(SitePathOf("Map/0 a.map"), "Map/0%20a.map");
}

}  // namespace
}  // namespace torvane
