#pragma once
// Benchmark support: a sample site served on loopback and a running service over it.

#include <functional>
#include <memory>

#include "launcher/microclient/uMiniResDownloader.h"
#include "sim/resourcesite/ResourceSite.h"
#include "tests/microclient/SampleSite.h"

namespace torvane::bench {

struct TBenchService {
    explicit TBenchService(const test::TSampleSiteOptions& options);
    ~TBenchService();

    std::unique_ptr<test::TSampleSite> Sample;
    std::unique_ptr<sim::ResourceSite> Site;
    std::unique_ptr<TDownLoaderManager> Manager;
};

// Runs this thread's event loop (sleeping in it) until done() holds, looking every 20 ms.
void RunEventLoopUntil(const std::function<bool()>& done);

// Median and 99th percentile of samples, in their unit.
double Percentile(std::vector<double> samples, double fraction);

}  // namespace torvane::bench
