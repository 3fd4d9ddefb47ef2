#pragma once
// Test support: a running service on 127.0.0.128 (free port) over a sample site served by
// the resource site simulator, with clients on the test's event loop.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "launcher/microclient/uMiniResDownloader.h"
#include "sim/resourcesite/ResourceSite.h"
#include "tests/microclient/NoticeClient.h"
#include "tests/microclient/SampleSite.h"
#include "tests/usocket/EventLoopWait.h"

namespace torvane::test {

class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override { TestApplication(); }
    void TearDown() override {
        clients.clear();
        manager.reset();
        site.reset();
        sample.reset();
    }

    void Start(const TSampleSiteOptions& options = {},
               const sim::TResourceSiteFaults& faults = {}) {
        sample = std::make_unique<TSampleSite>(options);
        site = std::make_unique<sim::ResourceSite>(sample->SiteDir, faults);
        site->Start("127.0.0.1", 0);
        manager = std::make_unique<TDownLoaderManager>();
        manager->m_sResSite = site->BaseUrl();
        manager->m_Password = kMicroPassword;
        manager->m_GameDir = sample->GameDir;
        manager->m_wListenPort = 0;
        if (testClock) manager->SetClock([this] { return now.load(); });
        manager->LoadResVerPackFromFile(sample->SiteDir / "MiniVer.dat");
        ASSERT_TRUE(manager->IsResVerFileRead());
        manager->StartWork(12, 4);
        manager->StartSocekt();
        ASSERT_TRUE(manager->IsSocketWork());
    }

    TNoticeClient& Connect(bool confirmRefreshes = true) {
        const int before = manager->ConnectedClients();
        clients.push_back(
            std::make_unique<TNoticeClient>("127.0.0.128", manager->GetPort(), confirmRefreshes));
        TNoticeClient& client = *clients.back();
        EXPECT_TRUE(RunEventsUntil(
            [&] { return client.Connected() && manager->ConnectedClients() == before + 1; }));
        return client;
    }

    // A client that never confirms a reload; the merge of part 0 of the WZL library locks
    // it, so part 1 (images 100..199), asked for next, waits parked beside the library.
    TNoticeClient& ParkAPartBehindALock() {
        TNoticeClient& slow = Connect(false);
        slow.Request(rtImage, kWzlLibrary, 0);
        EXPECT_TRUE(RunEventsUntil([&] { return slow.Count(MINI_LIB_REFRESH) == 1; }));
        slow.Request(rtImage, kWzlLibrary, 150);
        EXPECT_TRUE(RunEventsUntil([&] { return manager->Stats().Parked == 1; }));
        return slow;
    }

    std::filesystem::path GamePath(const std::string& name) const {
        return TSampleSite::Under(sample->GameDir, name);
    }

    // With testClock set before Start, the service's clock is now: it stands still unless
    // the test moves it.
    bool testClock = false;
    std::atomic<std::uint32_t> now{1000};
    std::unique_ptr<TSampleSite> sample;
    std::unique_ptr<sim::ResourceSite> site;
    std::unique_ptr<TDownLoaderManager> manager;
    std::vector<std::unique_ptr<TNoticeClient>> clients;
};

}  // namespace torvane::test
