// The tools of the sharing services and the album against pages of our own making on a
// loopback site, the FTP kind, and the manager's run over a list of items.
#include "launcher/serverlist/ServerInfo.h"
#include "launcher/update/AlbumUpdateTool.h"
#include "launcher/update/PageText.h"
#include "launcher/update/UpdateManager.h"
#include "launcher/update/UpdateSites.h"
#include "tests/update/ToolFixture.h"

namespace torvane {
namespace {

using test::ReadFile;

// Both service bases point at the loopback site, so the tools' service requests reach pages the
// tests put there.
class ServiceToolTest : public test::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        UpdateSites().Disk360 = site.Base();
        UpdateSites().BaiduAlbum = site.Base();
    }
    // The address as the services write it inside their pages: every '/' escaped.
    std::string Escaped(const std::string& url, const std::string& escape) {
        std::string result;
        for (char c : url) result += c == '/' ? escape + "/" : std::string(1, c);
        return result;
    }
    // The tool is chosen from the item's DownKind; Record hooks its events and sets HomePath, and
    // the result is Download's return value.
    bool Run(TUpdateItem& item) {
        auto tool = TUpdateTool::CreateTool(item);
        Record(*tool);
        return tool->Download();
    }
    void Item(TUpdateItem& item, TupDownKind kind, const std::string& page) {
        item.DownKind = kind;
        item.Url = site.Url(page);
        // The path is written in the Windows style; Target expects the file at game/Disk/f.dat, so
        // the tool resolves ".\Disk" against HomePath.
        item.Path = ".\\Disk";
        item.FileName = "f.dat";
    }
    std::filesystem::path Target() const { return game / "Disk" / "f.dat"; }
};

// The loop runs once with no title and once with a UTF-8 title, so the marker must be found in
// both. Inside the page the link is JSON text with \" and \/ escapes.
TEST_F(ServiceToolTest, BaiduShareResolvesTheDirectLink) {
    site.Put("/files/f.dat", "from the disk");
    // Share pages are UTF-8 today: text that is not the code page's surrounds the marker.
    for (const std::string title : {"", "<title>分享的</title>"}) {
        // The address runs up to the next quote, so the backslash escaping that quote stays
        // with it; the page puts it into a query value here.
        site.Put("/s/1abc", title + "<script>var x={\\\"dlink\\\":\\\"" +
                                Escaped(site.Url("/files/f.dat?x="), "\\\\") +
                                "\\\",\\\"size\\\":13}</script>");
        TUpdateItem item;
        Item(item, dkBAIDUNetDisk, "/s/1abc");
        EXPECT_TRUE(Run(item)) << title;
        EXPECT_EQ(ReadFile(Target()), "from the disk") << title;
        // The resolved link replaces item.Url and keeps the trailing backslash, because the
        // address runs to the next quote and that backslash escaped it.
        EXPECT_EQ(item.Url, site.Url("/files/f.dat?x=\\")) << title;
        std::filesystem::remove(Target());
    }
    // A stray byte that starts no valid character comes out as '?', and the text around it is
    // kept.
    EXPECT_EQ(DecodePageText("a\x84<b"), "a?<b");
}

// A page without the marker and a page the site does not have end the same way: four status prints
// (checking, updating, download failed, update failed) and no begin or end event.
TEST_F(ServiceToolTest, BaiduPageWithoutTheMarkerFails) {
    site.Put("/s/1abc", "<html>share removed</html>");
    for (const char* page : {"/s/1abc", "/s/missing"}) {
        // events is shared by the fixture, so it is cleared to compare each page's prints alone.
        events.clear();
        TUpdateItem item;
        Item(item, dkBAIDUNetDisk, page);
        EXPECT_FALSE(Run(item)) << page;
        EXPECT_EQ(events,
                  (std::vector<std::string>{"print 正在检查：f.dat", "print 正在更新：f.dat",
                                            "print f.dat下载失败", "print 更新失败：f.dat"}));
    }
}

// The tool reads surl and nid from the share page's conf object, then asks the download service
// with nid and shorturl, and takes the JSON-escaped downloadurl from a reply whose errno is 0.
TEST_F(ServiceToolTest, Disk360AsksTheDownloadService) {
    site.Put("/files/f.dat", "from 360");
    site.Put("/x/share", "var conf = { surl : 'Q7abc', nid : '1234', other : 'x' };");
    site.Put("/share/downloadfile", R"({"errno":0,"data":{"downloadurl":")" +
                                        Escaped(site.Url("/files/f.dat"), "\\") + R"("}})");
    TUpdateItem item;
    Item(item, dt360NetDisk, "/x/share");
    EXPECT_TRUE(Run(item));
    EXPECT_EQ(ReadFile(Target()), "from 360");
    // Unlike the Baidu tool, this one leaves item.Url at the share page.
    EXPECT_EQ(item.Url, site.Url("/x/share"));
    const std::vector<std::string> asked = site.Requests();
    // The first request was the share page; the second is the service query built from its fields.
    EXPECT_EQ(asked[1], "/share/downloadfile?nid=1234&shorturl=Q7abc");
}

// An empty nid stops the tool after the share page: the site saw one request, so the download
// service was never asked.
TEST_F(ServiceToolTest, Disk360PageMissingAFieldFails) {
    site.Put("/x/share", "var conf = { surl : 'Q7abc', nid : '' };");
    TUpdateItem item;
    Item(item, dt360NetDisk, "/x/share");
    EXPECT_FALSE(Run(item));
    EXPECT_EQ(site.Requests().size(), 1u);
}

// PutAlbum serves an album page carrying picSign "S1gn", a detail page at /picture/detail/S1gn
// listing names and picture addresses, and one bitmap per name holding its part of the file. With
// dropLastUrl the last name gets no img_src_ac.
class AlbumToolTest : public ServiceToolTest {
protected:
    // An album page whose detail page lists pictures by name, each carrying a part.
    void PutAlbum(const std::vector<std::pair<std::string, std::string>>& pictures,
                  bool dropLastUrl = false) {
        site.Put("/album/9", "<script>var album = { picSign: 'S1gn', x: 1 };</script>");
        std::string detail = "{\"data\":[";
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const auto& [name, part] = pictures[i];
            site.Put("/pic/" + name + ".bmp", test::MakePayloadBitmap(part, 5));
            detail += R"({"picture_name":")" + name + "\"";
            if (!(dropLastUrl && i + 1 == pictures.size()))
                detail +=
                    R"(,"img_src_ac":")" + Escaped(site.Url("/pic/" + name + ".bmp"), "\\") + "\"";
            // The list keeps a trailing comma before ']', and the tools still read it.
            detail += "},";
        }
        site.Put("/picture/detail/S1gn", detail + "]}");
    }
};

// Pictures are served in the order b, a, c but joined by name as a, b, c. Progress reports the
// picture count with the number done: 3 with 1, 2, then 3. No temporary file is left afterwards.
TEST_F(AlbumToolTest, PicturesAssembleInNameOrder) {
    PutAlbum({{"b", "second part, "}, {"a", "first part, "}, {"c", "third part"}});
    TUpdateItem item;
    Item(item, dkAlbum, "/album/9");
    EXPECT_TRUE(Run(item));
    EXPECT_EQ(ReadFile(Target()), "first part, second part, third part");
    EXPECT_EQ(progress,
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{3, 1}, {3, 2}, {3, 3}}));
    EXPECT_NE(std::find(events.begin(), events.end(), "begin"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "end"), events.end());
    EXPECT_TRUE(TempLeftovers().empty());
}

// Three names but two picture addresses: the whole download fails and no target file is written.
TEST_F(AlbumToolTest, UnpairedNamesTakeNoPictures) {
    PutAlbum({{"a", "one"}, {"b", "two"}, {"c", "three"}}, true);
    TUpdateItem item;
    Item(item, dkAlbum, "/album/9");
    EXPECT_FALSE(Run(item));
    EXPECT_FALSE(std::filesystem::exists(Target()));
}

// The picture is replaced by one whose stated length does not fit its payload; the download fails,
// writes no target, and leaves no temporary file behind.
TEST_F(AlbumToolTest, APictureWithALyingLengthFails) {
    PutAlbum({{"a", "one"}});
    site.Put("/pic/a.bmp", test::MakePayloadBitmap("one", 5, 100000));
    TUpdateItem item;
    Item(item, dkAlbum, "/album/9");
    EXPECT_FALSE(Run(item));
    EXPECT_FALSE(std::filesystem::exists(Target()));
    EXPECT_TRUE(TempLeftovers().empty());
}

// The FTP kind downloads nothing; Download returns false and the last print is the failure line.
TEST_F(ServiceToolTest, FtpAlwaysFails) {
    TUpdateItem item;
    Item(item, dkFtp, "/f.dat");
    EXPECT_FALSE(Run(item));
    EXPECT_EQ(events.back(), "print 更新失败：f.dat");
}

// Only enabled dtSystem items run, in list order: bg.dat (background) and off.dat (disabled) print
// nothing. The ".." name is checked but never updated, yet still gets its file end. 2.dat fails on
// a missing page and the run goes on to 3.dat. "active?" never appears, so no item is active when
// a file begins, and "item begin" never appears for these plain downloads.
TEST_F(ServiceToolTest, ManagerRunsEnabledItemsOfOneTypeInOrder) {
    site.Put("/1.dat", "one");
    site.Put("/3.dat", "three");
    TServerInfo info;
    auto add = [&](const std::string& name, TutDownType type, bool enable,
                   const std::string& path) {
        // The "$Sound" folder resolves to ResourcePath/Sound under HomePath, here game/Data/Sound.
        AddItem(info, name, path, "$Sound", type).SetEnable(enable);
    };
    add("1.dat", dtSystem, true, "/1.dat");
    add("bg.dat", dtBackground, true, "/1.dat");
    add("off.dat", dtSystem, false, "/1.dat");
    add("2.dat", dtSystem, true, "/missing");
    add("..", dtSystem, true, "/1.dat");
    add("3.dat", dtSystem, true, "/3.dat");
    TUpdateManager manager(info);
    manager.HomePath = Home();
    manager.ResourcePath = "Data";
    std::vector<std::string> log;
    manager.OnFileBegin = [&](TUpdateManager& m) {
        log.push_back(m.ActiveItem() ? "active?" : "file begin");
    };
    manager.OnFileEnd = [&](TUpdateManager&) { log.push_back("file end"); };
    manager.OnPrint = [&](TUpdateItem&, const std::string& text) { log.push_back(text); };
    manager.OnBeginUpdateItem = [&](TUpdateItem&, std::int64_t) { log.push_back("item begin"); };
    manager.DownloadBy(dtSystem);
    EXPECT_EQ(log,
              (std::vector<std::string>{
                  "file begin", "正在检查：1.dat", "正在更新：1.dat", "更新完成：1.dat", "file end",
                  "file begin", "正在检查：2.dat", "正在更新：2.dat", "更新失败：2.dat", "file end",
                  "file begin", "正在检查：..", "file end", "file begin", "正在检查：3.dat",
                  "正在更新：3.dat", "更新完成：3.dat", "file end"}));
    EXPECT_EQ(ReadFile(game / "Data" / "Sound" / "1.dat"), "one");
    EXPECT_EQ(ReadFile(game / "Data" / "Sound" / "3.dat"), "three");
    EXPECT_FALSE(std::filesystem::exists(game / "Data" / "Sound" / "bg.dat"));
    EXPECT_TRUE(TempLeftovers().empty());
}

}  // namespace
}  // namespace torvane
