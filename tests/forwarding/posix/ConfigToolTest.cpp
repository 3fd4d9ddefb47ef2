// The operator tool morvex-config, a program of the build machine, read back
// through the library's readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "forwarding/config/ConfigWriter.h"
#include "forwarding/config/IPData.h"
#include "forwarding/config/LinkConfig.h"
#include "tests/forwarding/ConfigSamples.h"
#include "tests/forwarding/TempFolder.h"

namespace morvex {
namespace {

// Runs the tool through a shell with `popen`, so arguments may carry redirections such as "2>&1".
// It reads stdout to the end, and `pclose` waits for the tool to exit.
std::string runTool(const std::string& arguments) {
    FILE* pipe = popen((std::string(MORVEX_CONFIG_TOOL) + " " + arguments).c_str(), "r");
    std::string out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
    return out;
}

TEST(MorvexConfigTool, DescriptionRoundTripsThroughTheLibraryReaders) {
    TempFolder folder;
    const std::string description = folder.path() + "/shield.txt";
    // The description uses key = value lines and '#' comments, and defines three nodes.
    std::ofstream(description) << "# forwarding for the test server\n"
                                  "InstanceInfoID = 4242\nlinkCustomerVer = 7\n"
                                  "secretkey = secret-of-the-operator\n"
                                  "ipconfigSecretKey = IpKey-0123456789\n"
                                  "ipconfigSecretVI = IpVec-9876543210\n"
                                  "clientFileName = 客户端.exe\n"
                                  "clientFileMD5 = 0123456789ABCDEF0123456789ABCDEF\n"
                                  "cDataTopMD5 = FEDCBA\nuserAppDirRule = rule\n"
                                  "configServerIP = 127.0.0.1\n"
                                  "node = 1 127.0.0.2 0\nnode = 1 127.0.0.3 15\n"
                                  "node = 2 127.0.0.4 0\n";
    LinkConfig parsed;
    // The "data" output must parse with the built-in key and equal the sample configuration field
    // by field.
    ASSERT_TRUE(parseConfig(runTool("data " + description), builtInConfigKey(), parsed).ok);
    expectSameConfig(parsed, sampleConfig());

    // "ipdata" writes the node file. It is loaded with the IP key taken from the parsed
    // configuration, and its three node lines give three entries.
    runTool("ipdata " + description + " " + folder.path() + "/answer.ip");
    std::ifstream in(folder.path() + "/answer.ip", std::ios::binary);
    const std::vector<uint8_t> wrapped{std::istreambuf_iterator<char>(in), {}};
    IPData nodes;
    ASSERT_TRUE(nodes.load(wrapped.data(), wrapped.size(), ipKeyOf(parsed)).ok);
    EXPECT_EQ(nodes.size(), 3u);
}

TEST(MorvexConfigTool, RejectsABadDescriptionLine) {
    TempFolder folder;
    const std::string description = folder.path() + "/bad.txt";
    std::ofstream(description) << "InstanceInfoID = 1\nnode = 1 not-an-address 0\n";
    EXPECT_EQ(runTool("data " + description + " 2>&1"),
              "morvex-config: " + description + ": line 2: not a dotted address: not-an-address\n");
}

}  // namespace
}  // namespace morvex
