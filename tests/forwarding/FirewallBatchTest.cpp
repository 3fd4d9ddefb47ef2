// The firewall batch's file: its name, its one line in the ANSI code page, and
// which paths the shell may open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forwarding/diag/FirewallBatch.h"
#include "forwarding/util/FileIO.h"
#include "platform/CodePage.h"
#include "tests/forwarding/TempFolder.h"

namespace morvex {
namespace {

// The line in code page 936, written out by hand: the rule name 允许本地连接
// is D4CA D0ED B1BE B5D8 C1AC BDD3; no line end follows.
std::vector<uint8_t> batchIn936() {
    const std::string head = "netsh advfirewall firewall add rule name=\"";
    const std::vector<uint8_t> ruleName = {0xD4, 0xCA, 0xD0, 0xED, 0xB1, 0xBE,
                                           0xB5, 0xD8, 0xC1, 0xAC, 0xBD, 0xD3};
    const std::string tail =
        "\" dir=in action=allow protocol=TCP localport=any localip=\"127.0.0.0/8\" remoteip=any "
        "profile=any";
    std::vector<uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), ruleName.begin(), ruleName.end());
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

TEST(FirewallBatch, IsOneLineInTheAnsiCodePageReplacingAnOldFile) {
    ASSERT_EQ(platform::AnsiCodePage(), "GBK") << "the tests run with the players' code page, 936";
    TempFolder folder;
    const std::string stale(400, 'x');
    const std::string expectedPath = folder.path() + "/pelvoradi.bat";
    ASSERT_TRUE(
        writeFile(expectedPath, reinterpret_cast<const uint8_t*>(stale.data()), stale.size(), false)
            .ok);
    std::string path;
    ASSERT_TRUE(writeFirewallBatch(folder.path(), path).ok);
    EXPECT_EQ(readWholeFile(path), batchIn936());
    EXPECT_EQ(readWholeFile(expectedPath), batchIn936());
}

TEST(FirewallBatch, OnlyExeAndBatExtensionsInOneCaseAreLaunchable) {
    const struct {
        const char* path;
        bool launchable;
    } cases[] = {{"C:\\game\\pelvoradi.bat", true},
                 {"a.BAT", true},
                 {"a.exe", true},
                 {"a.EXE", true},
                 {"a.Bat", false},
                 {"a.eXe", false},
                 {"a.cmd", false},
                 {"bat", false},
                 {"a.bat.txt", false}};
    for (const auto& c : cases) EXPECT_EQ(isLaunchable(c.path), c.launchable) << c.path;
}

}  // namespace
}  // namespace morvex
