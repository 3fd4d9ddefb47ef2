/*
 * Checks the server-list view helpers that need no window. Servers loaded from a document are
 * grouped for the tree by name, ignoring letter case. Link buttons and server images pick what
 * they show.
 */
#include <gtest/gtest.h>

#include "launcher/serverlist/ServerInfo.h"
#include "launcher/serverlist/retrieval/ServerListView.h"

namespace torvane {
namespace {

TEST(ServerListView, GroupsServersIgnoringLetterCase) {
    TServerInfo info;
    int timer = 300;
    info.LoadFromStringNEW(
        "a=East|E1|S|h|1|0||\n"
        "b=West|W1|S|h|1|0||\n"
        "c=EAST|E2|S|h|1|0||\n"
        "d=west|W2|S|h|1|0||\n"
        "e=North|N1|S|h|1|0||\n",
        timer);
    // Five servers make three groups. "EAST" joins "East" and "west" joins "West", each group
    // keeping its first spelling. The groups stay in the order their first member appeared, and
    // servers keep document order within a group.
    const std::vector<TServerTreeGroup> groups = BuildServerTree(info.ServerList);
    ASSERT_EQ(groups.size(), 3u);
    const struct {
        std::string group;
        std::vector<std::string> servers;
    } expected[] = {{"East", {"E1", "E2"}}, {"West", {"W1", "W2"}}, {"North", {"N1"}}};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].GroupName, expected[i].group);
        std::vector<std::string> names;
        for (const TServerItem* s : groups[i].Servers) names.push_back(s->DisplayName);
        EXPECT_EQ(names, expected[i].servers);
    }
}

TEST(ServerListView, ChoosesLinkTargetsAndImages) {
    const TLinkPages pages{"home", "pay", ""};
    // Each page kind takes its target from the pages triple. An empty contact page gives an empty
    // target, and ukCustom keeps the button's own URL.
    EXPECT_EQ(LinkTarget(ukHomePage, "own", pages), "home");
    EXPECT_EQ(LinkTarget(ukPayPage, "own", pages), "pay");
    EXPECT_EQ(LinkTarget(ukContactPage, "own", pages), "");
    EXPECT_EQ(LinkTarget(ukCustom, "own", pages), "own");
    // With one image, index 0 is usable. An index equal to the count, or a negative one, is not.
    EXPECT_TRUE(ServerImageIndexUsable(0, 1));
    EXPECT_FALSE(ServerImageIndexUsable(1, 1));
    EXPECT_FALSE(ServerImageIndexUsable(-1, 4));
}

}  // namespace
}  // namespace torvane
