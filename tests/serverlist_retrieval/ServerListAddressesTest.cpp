#include <gtest/gtest.h>

#include "launcher/serverlist/retrieval/ServerListAddresses.h"

namespace torvane {
namespace {

TEST(ServerListAddresses, DeriveFromTheListAddress) {
    const struct {
        std::string list, folder, config, pak, items;
    } cases[] = {
        {"http://a.example/list.txt", "http://a.example/", "http://a.example/Config/c.ini",
         "http://a.example/Config/pak.txt", "http://a.example/Config/"},
        {"http://a.example:8080/x/y/z/list.txt", "http://a.example:8080/x/y/z/",
         "http://a.example:8080/x/y/z/Config/c.ini", "http://a.example:8080/x/y/z/Config/pak.txt",
         "http://a.example:8080/Config/"},
        {"http://a.example", "http://", "http://Config/c.ini", "http://Config/pak.txt",
         "http://a.example/Config/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(ServerListFolder(c.list), c.folder);
        EXPECT_EQ(ClientConfigUrlOf(c.list, "c.ini"), c.config);
        EXPECT_EQ(PakListUrlOf(c.list), c.pak);
        EXPECT_EQ(ItemFileFolderOf(c.list), c.items);
    }
}

}  // namespace
}  // namespace torvane
