#include <gtest/gtest.h>

#include <QTimer>
#include <stdexcept>
#include <string>
#include <vector>

#include "launcher/app/ReportingApplication.h"

namespace torvane {
namespace {

// Whatever escapes a handler on the GUI thread ends up reported, and the event loop goes
// on: the launcher keeps running instead of aborting.
TEST(ReportingApplication, AFailureEscapingAnEventHandlerIsReportedAndTheLoopRunsOn) {
    static int argc = 1;
    static char name[] = "reporting-application-test";
    static char* argv[] = {name, nullptr};
    TReportingApplication app(argc, argv);
    std::vector<std::string> reports;
    app.report = [&](std::string_view reason) { reports.emplace_back(reason); };
    bool ranAfter = false;
    QTimer::singleShot(0, [] { throw std::runtime_error("MiniVer.dat cannot be deleted"); });
    QTimer::singleShot(0, [] { throw 42; });
    QTimer::singleShot(20, [&] {
        ranAfter = true;
        QCoreApplication::quit();
    });
    EXPECT_EQ(app.exec(), 0);
    EXPECT_TRUE(ranAfter);
    EXPECT_EQ(reports,
              (std::vector<std::string>{"MiniVer.dat cannot be deleted", "unknown error"}));
}

}  // namespace
}  // namespace torvane
