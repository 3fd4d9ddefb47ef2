// The export table of the shared library, read with nm.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace morvex {
namespace {

TEST(MorvexExports, OnlyTheInterfaceFunctionsAreExported) {
    FILE* pipe = popen(("nm -D --defined-only " + std::string(MORVEX_LIBRARY)).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> symbols;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type >> name;
        symbols.insert(name);
    }
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(symbols, (std::set<std::string>{"morvexStart", "morvexStop", "getListenState",
                                              "setIPWriteLocalFile", "setPortConflictAlert",
                                              "morvexSetAlertHandler"}));
}

}  // namespace
}  // namespace morvex
