// The update section of the server information document.
#include <gtest/gtest.h>

#include "launcher/update/UpdateSection.h"

namespace torvane {
namespace {

// Lines end in CRLF and the ';' line is a comment. A File entry reads
// type|kind|path|name|code|zip|url; the URL is the last field and keeps its own '|'
// ("a.wzl?x=1|2"). The second File gives type and kind as numbers, 2 and 4, read as dtDownIfNeed
// and dkAlbum, with an empty code.
const std::string kDocument =
    "[SERVER]\r\n"
    "s1=East|East 1|S1|10.0.0.5|7000|0|res|pw\r\n"
    "[CONFIG]\r\n"
    "刷新间隔=60\r\n"
    "[UPDATE]\r\n"
    "; the launcher itself\r\n"
    "LoginVerURL=http://example.com/new.zip\r\n"
    "LoginVerFile=MyLauncher\r\n"
    "LoginVerMD5=0123456789ABCDEF0123456789ABCDEF\r\n"
    "LoginVerKind=dkHttp\r\n"
    "LoginVerZip=1\r\n"
    "File=dtSystem|dkHttp|Data|a.wzl|00112233445566778899AABBCCDDEEFF|0|http://example.com/"
    "a.wzl?x=1|2\r\n"
    "File=2|4|$Sound|b.wav||1|http://example.com/album/9\r\n"
    "Protect=Data\\c.pak|secret\r\n";

// LoadFromStringNEW reads the server list and CONFIG, where the refresh interval entry replaces
// the timer's 300 with 60. LoadUpdateSection then fills the LoginVer fields, the two items and the
// one Protect entry.
TEST(UpdateSectionTest, EntriesFillTheServerInformation) {
    TServerInfo info;
    int timer = 300;
    info.LoadFromStringNEW(kDocument, timer);
    LoadUpdateSection(info, kDocument);
    EXPECT_EQ(info.ServerList.Count(), 1);
    EXPECT_EQ(timer, 60);
    EXPECT_EQ(info.LoginVerURL, "http://example.com/new.zip");
    EXPECT_EQ(info.LoginVerFile, "MyLauncher");
    EXPECT_EQ(info.LoginVerMD5, "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(info.LoginVerKind, dkHttp);
    EXPECT_TRUE(info.LoginVerZip);
    ASSERT_EQ(info.UpdateItems.Count(), 2);
    const TUpdateItem& a = info.UpdateItems.Items(0);
    EXPECT_EQ(a.DownType, dtSystem);
    EXPECT_EQ(a.DownKind, dkHttp);
    EXPECT_EQ(a.Path, "Data");
    EXPECT_EQ(a.FileName, "a.wzl");
    EXPECT_EQ(a.Code, "00112233445566778899AABBCCDDEEFF");
    EXPECT_FALSE(a.Zip);
    EXPECT_EQ(a.Url, "http://example.com/a.wzl?x=1|2");
    const TUpdateItem& b = info.UpdateItems.Items(1);
    EXPECT_EQ(b.DownType, dtDownIfNeed);
    EXPECT_EQ(b.DownKind, dkAlbum);
    EXPECT_TRUE(b.Zip);
    EXPECT_TRUE(b.Enable());
    ASSERT_EQ(info.SecurityFiles.Count(), 1);
    EXPECT_EQ(info.SecurityFiles.Items(0).FileName, "Data\\c.pak");
    EXPECT_EQ(info.SecurityFiles.Items(0).Password, "secret");
}

// An empty document, one with no [UPDATE], and an [UPDATE] section followed by another section
// leave the earlier values and the one item as they were.
TEST(UpdateSectionTest, DocumentsWithoutTheSectionChangeNothing) {
    TServerInfo info;
    info.LoginVerURL = "kept";
    info.UpdateItems.Add().FileName = "kept.dat";
    for (const char* document :
         {"", "[CONFIG]\nx=1\n", "[UPDATE]\nLoginVerURL=ignored\n[CONFIG]\n"}) {
        LoadUpdateSection(info, document);
        EXPECT_EQ(info.LoginVerURL, "kept") << document;
        EXPECT_EQ(info.UpdateItems.Count(), 1) << document;
    }
}

TEST(UpdateSectionTest, MalformedEntriesChangeNothing) {
    struct Case {
        const char* Line;
        const char* Error;
    };
    const Case cases[] = {
        {"File=dtSystem|dkHttp|Data|a.wzl", "update section, line 3: expected 7 fields"},
        {"File=dtLater|dkHttp|Data|a|b|0|u", "update section, line 3: unknown value \"dtLater\""},
        {"File=0|9|Data|a|b|0|u", "update section, line 3: unknown value \"9\""},
        {"LoginVerZip=yes", "update section, line 3: expected 1 or 0, got \"yes\""},
        {"Version=2", "update section, line 3: unknown entry \"Version\""},
        {"no equals sign", "update section, line 3: expected name=value"},
    };
    for (const Case& c : cases) {
        TServerInfo info;
        info.LoginVerURL = "kept";
        try {
            LoadUpdateSection(info, std::string("[CONFIG]\n[UPDATE]\n") + c.Line + "\n");
            // Reached only when nothing was thrown.
            ADD_FAILURE() << c.Line;
        } catch (const EConvertError& error) {
            EXPECT_STREQ(error.what(), c.Error);
        }
        // The value set before the failed load is still there after the throw.
        EXPECT_EQ(info.LoginVerURL, "kept");
    }
}

}  // namespace
}  // namespace torvane
