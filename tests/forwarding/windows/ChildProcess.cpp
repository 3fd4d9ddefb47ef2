#include "tests/forwarding/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/ProcessNumber.h"
#include "platform/process/ChildProcess.h"

namespace morvex {

namespace {

constexpr char kScenarioVariable[] = "MORVEX_TEST_CHILD_SCENARIO";
constexpr char kParentVariable[] = "MORVEX_TEST_PARENT";

std::string currentTest() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

// Counts calls within the running test; each test starts again at 1.
class CountPerTest {
public:
    int next() {
        const std::string current = currentTest();
        if (current != test_) {
            test_ = current;
            count_ = 0;
        }
        return ++count_;
    }

private:
    std::string test_;
    int count_ = 0;
};

}  // namespace

int runInChild(const std::function<int()>& scenario) {
    static CountPerTest calls;
    const int call = calls.next();
    if (const auto wanted = platform::GetEnvironment(kScenarioVariable)) {
        if (std::stoi(*wanted) != call) return 0;
        std::_Exit(scenario());
    }
    platform::SetEnvironment(kScenarioVariable, std::to_string(call));
    platform::SetEnvironment(kParentVariable, std::to_string(platform::ProcessNumber()));
    const platform::ProcessStart child = platform::StartProcess(
        {platform::ExecutablePath().string(), "--gtest_filter=" + currentTest()}, {});
    platform::SetEnvironment(kScenarioVariable, std::nullopt);
    platform::SetEnvironment(kParentVariable, std::nullopt);
    return child.pid < 0 ? -1 : platform::WaitForProcess(child.pid);
}

// The test's name and the count within it are the same in the child, which
// runs the same test; the process number is the parent's.
std::string scratchName() {
    static CountPerTest names;
    const int name = names.next();
    const std::string parent = platform::GetEnvironment(kParentVariable)
                                   .value_or(std::to_string(platform::ProcessNumber()));
    std::string test = currentTest();
    for (char& c : test)
        if (c == '/' || c == '.') c = '_';
    return "morvex-" + parent + "-" + test + "-" + std::to_string(name);
}

}  // namespace morvex
