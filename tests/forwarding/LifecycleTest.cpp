// The lifecycle's parts, linked directly: status table, status callback,
// repeated starts, the self-test decision and the diagnostic service.
#include <gtest/gtest.h>

#include <thread>

#include "forwarding/api/Lifecycle.h"
#include "forwarding/diag/DiagnosticService.h"
#include "forwarding/diag/FirewallCheck.h"
#include "forwarding/util/Alert.h"
#include "forwarding/util/LibraryState.h"
#include "forwarding/util/SocketOptions.h"
#include "tests/forwarding/ChildProcess.h"
#include "tests/forwarding/LoopbackServer.h"

namespace morvex {
namespace {

TEST(BuiltInStatusTable, DeciphersWithTheCodesTheLifecycleNeeds) {
    const StatusTable table = builtInStatusTable();
    // Eighteen entries; code 150 marks readiness and 170 failure, the two codes the status
    // callback below acts on.
    EXPECT_EQ(table.size(), 18u);
    EXPECT_EQ(table.lookup(status::kMainAccepted).code, 150);
    EXPECT_EQ(table.lookup(status::kStartFailed).code, 170);
    EXPECT_EQ(table.lookup(status::kLoginRefusedWithText).code, 170);
    // Every link status text carries the marker "A01".
    for (int32_t id :
         {status::kLinkCreating, status::kLinkConnected, status::kLinkConnectFailed,
          status::kLinkClosed, status::kLinkClosedByMonitor, status::kLinkTimedOutByMonitor})
        EXPECT_NE(table.text(id).find("A01"), std::string::npos) << id;
    // An unknown id looks up as code 0.
    EXPECT_EQ(table.lookup(12345).code, 0);
}

std::vector<std::string> gAlerts;
void collect(const char* caption, const char* text, void*) {
    // Alerts are stored as "caption: text", the form the status test compares against.
    gAlerts.push_back(std::string(caption) + ": " + text);
}

TEST(StatusCallback, ActsByCode) {
    const int code = runInChild([] {
        setAlertHandler(collect, nullptr);
        LibraryState& state = libraryState();
        onStatusReport({100, "progress", "", ""});
        // Codes 100 and 0 neither change startStatus nor alert.
        onStatusReport({0, "", "", ""});
        if (state.startStatus != 0 || !gAlerts.empty()) return 1;
        onStatusReport({190, "warned", "why", ""});
        // Code 190 alerts with the text and reason joined but leaves startStatus alone.
        if (state.startStatus != 0 || gAlerts.back() != "错误提示: warned。why") return 2;
        onStatusReport({150, "ready", "", ""});
        // Code 150 sets startStatus and raises no alert.
        if (state.startStatus != 150 || gAlerts.size() != 1) return 3;
        onStatusReport({170, "failed", "reason", ""});
        if (state.startStatus != 170 || gAlerts.back() != "错误提示: failed。reason") return 4;
        onStatusReport({185, "odd", "", ""});
        // Code 185 neither alerts nor changes anything checked here, so two alerts remain.
        return gAlerts.size() == 2 ? 0 : 5;
    });
    EXPECT_EQ(code, 0);
}

TEST(StartLibrary, RepeatedStartAnswersReadyWhileReadyAndRefusedAfterStop) {
    const int code = runInChild([] {
        LibraryState& state = libraryState();
        // State is set by hand with no real start: while 150 a repeated start answers 150, at 170
        // it answers 1000, and after a stop 1000 even at 150.
        state.started = true;
        state.startStatus = 150;
        if (startLibrary("") != 150) return 1;
        state.startStatus = 170;
        if (startLibrary("") != 1000) return 2;
        state.startStatus = 150;
        stopLibrary();
        return startLibrary("") == 1000 ? 0 : 3;
    });
    EXPECT_EQ(code, 0);
}

// A library stopped before it was ever started never starts: no thread,
// no engine, and the answer for every call after the stop.
TEST(StartLibrary, AfterAStopWithoutAStartAnswersRefusedAndStartsNothing) {
    const int code = runInChild([] {
        stopLibrary();
        if (startLibrary("") != 1000) return 1;
        // The refused start must not have set started.
        return libraryState().started ? 2 : 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(FirewallCheck, ListeningServiceSucceedsWithoutTheFix) {
    LoopbackServer service([](int) {});
    // The self-test result lands here: 1 when the port accepts, 2 when it does not, as the two
    // tests show.
    static std::atomic<int32_t> selfTest{0};
    int fixes = 0;
    // Arguments: port to probe, whether the fix may run, and the fix itself.
    const auto outcome = firewallCheck(selfTest, {service.port(), true, [&] {
                                                      ++fixes;
                                                      return Result::success();
                                                  }});
    EXPECT_EQ(outcome.selfTest, 1);
    EXPECT_FALSE(outcome.fixRun);
    EXPECT_EQ(fixes, 0);
}

TEST(FirewallCheck, FailedSelfTestRunsTheFixOnlyWhenAllowed) {
    static std::atomic<int32_t> selfTest{0};
    for (bool allowed : {true, false}) {
        int fixes = 0;
        // An unused port fails the self-test; the fix runs only when allowed.
        const auto outcome = firewallCheck(selfTest, {LoopbackServer::unusedPort(), allowed, [&] {
                                                          ++fixes;
                                                          return Result::success();
                                                      }});
        EXPECT_EQ(outcome.selfTest, 2);
        EXPECT_EQ(outcome.fixRun, allowed);
        EXPECT_EQ(fixes, allowed ? 1 : 0);
    }
}

bool eventually(const std::function<bool()>& done) {
    // Polls up to 1000 times at 10 ms, about ten seconds.
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(DiagnosticService, ClosesEachConnectionAndGoesOnAccepting) {
    const uint16_t port = LoopbackServer::unusedPort();
    DiagnosticService service(port);
    service.start();
    ASSERT_TRUE(eventually([&] { return service.listening(); }));
    for (const char* text : {"", "anything"}) {
        SocketHandle fd = connectTcp(0x7F000001, port);
        ASSERT_NE(fd, kNoSocket);
        if (*text)
            sendAll(fd, text, strlen(text));
        else
            ::shutdown(fd, kStopSending);  // the self-test sends nothing and leaves
        // Whether the peer sent text or nothing, the service closes, so no byte arrives.
        EXPECT_TRUE(receiveExactly(fd, 1).empty()) << text;  // closed by the service
        closeSocket(fd);
    }
    service.close();
    EXPECT_TRUE(eventually([&] { return !service.listening(); }));
    // Once closed, the port refuses connections.
    EXPECT_EQ(connectTcp(0x7F000001, port), kNoSocket);
}

TEST(DiagnosticService, ASecondInstanceRetriesItsBindUntilThePortIsFree) {
    const uint16_t port = LoopbackServer::unusedPort();
    DiagnosticService first(port);
    DiagnosticService second(port);
    first.start();
    ASSERT_TRUE(eventually([&] { return first.listening(); }));
    second.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The first instance still holds the port, so the second cannot be listening yet.
    EXPECT_FALSE(second.listening());
    first.close();
    // Closing the first frees the port, and the second's retried bind then succeeds.
    EXPECT_TRUE(eventually([&] { return second.listening(); }));
    second.close();
    EXPECT_TRUE(eventually([&] { return !second.listening(); }));
}

TEST(DiagnosticTimestamp, HasDateTimeAndClockWithoutLeadingZeros) {
    const std::string stamp = diagnosticTimestamp();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    long long clock = -1;
    ASSERT_EQ(sscanf(stamp.c_str(), "%d-%d-%d %d:%d:%d %lld", &year, &month, &day, &hour, &minute,
                     &second, &clock),
              7)
        << stamp;
    // No "-0" means month and day carry no leading zero: month 3 is written 3, not 03.
    EXPECT_EQ(stamp.find("-0"), std::string::npos);
    EXPECT_GE(clock, 0);
}

}  // namespace
}  // namespace morvex
