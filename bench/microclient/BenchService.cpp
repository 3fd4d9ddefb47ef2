/*
 * Runs a sample site on loopback with a download manager over it, plus two helpers for the
 * microclient benchmarks: a wait that keeps the event loop running, and a percentile. The
 * constructor builds the sample files, starts the site, gives the manager the site's URL, password
 * and game folder, loads the version package, then starts the workers and the socket. The
 * destructor drops the manager before the site.
 */
#include "bench/microclient/BenchService.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

#include "tests/usocket/EventLoopWait.h"

namespace torvane::bench {

TBenchService::TBenchService(const test::TSampleSiteOptions& options) {
    test::TestApplication();
    Sample = std::make_unique<test::TSampleSite>(options);
    Site = std::make_unique<sim::ResourceSite>(Sample->SiteDir);
    Site->Start();
    Manager = std::make_unique<TDownLoaderManager>();
    Manager->m_sResSite = Site->BaseUrl();
    Manager->m_Password = test::kMicroPassword;
    Manager->m_GameDir = Sample->GameDir;
    Manager->m_wListenPort = 0;
    Manager->LoadResVerPackFromFile(Sample->SiteDir / "MiniVer.dat");
    Manager->StartWork(12, 4);
    Manager->StartSocekt();
}

TBenchService::~TBenchService() {
    Manager.reset();
    Site.reset();
}

void RunEventLoopUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) loop.quit();
    });
    poll.start(20);
    if (!done()) loop.exec();
}

double Percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    // Rounds to the nearest index. For 0.99 of 101 samples, 0.99 × 100 + 0.5 = 99.5, which
    // truncates to index 99.
    const auto at =
        static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(at, samples.size() - 1)];
}

}  // namespace torvane::bench
