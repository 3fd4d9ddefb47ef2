// The HTTP tool's cycle against a loopback site: freshness check, download, MD5 check and
// installation, plain and archived, with the failures that must leave the old file intact.
#include "launcher/update/HttpClient.h"
#include "tests/platform/EntryNames.h"
#include "tests/platform/KeptMode.h"
#include "tests/update/ToolFixture.h"

namespace torvane {
namespace {

using test::ReadFile;
using test::WriteFile;

class HttpToolTest : public test::ToolFixture {
protected:
    // Hands each tool to Record before any call, so the fixture sees the tool from its first step.
    std::unique_ptr<TUpdateTool> Tool(TUpdateItem& item) {
        auto tool = TUpdateTool::CreateTool(item);
        Record(*tool);
        return tool;
    }
    // Path uses backslash separators and Target builds the same place with real folders, so every
    // test also checks that the tool maps "Data\\Sub" to game/Data/Sub.
    void Item(TUpdateItem& item, const std::string& path, bool zip = false) {
        item.Url = site.Url(path);
        item.Path = "Data\\Sub";
        item.FileName = "a.bin";
        item.Zip = zip;
    }
    std::filesystem::path Target(const std::string& name = "a.bin") const {
        return game / "Data" / "Sub" / name;
    }
};

TEST_F(HttpToolTest, DownloadsInstallsAndReportsEachBlock) {
    // 300 KiB, which is 307200 bytes, filled with a pattern that changes from byte to byte, so a
    // lost or reordered block changes the digest and the content check.
    std::string body(300 * 1024, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 31 + 7);
    site.Put("/a.bin", body);
    TUpdateItem item;
    Item(item, "/a.bin");
    item.Code = Md5Of(body);
    {
        auto tool = Tool(item);
        EXPECT_TRUE(tool->Download());
        EXPECT_EQ(tool->GetTotalSize(), static_cast<std::int64_t>(body.size()));
    }
    EXPECT_EQ(ReadFile(Target()), body);
    // A new game file is readable by all, not private like the temporary download.
    EXPECT_EQ(std::filesystem::status(Target()).permissions(),
              test::KeptMode(std::filesystem::perms(0644)));
    // Exactly three print events in order: checking, updating and done, each naming the file.
    EXPECT_EQ(events, (std::vector<std::string>{"print 正在检查：a.bin", "print 正在更新：a.bin",
                                                "print 更新完成：a.bin"}));
    ASSERT_FALSE(progress.empty());
    // Every progress report carries the full size as its total, and the done count rises strictly.
    // The last report below must reach 307200.
    for (std::size_t i = 0; i < progress.size(); ++i) {
        EXPECT_EQ(progress[i].first, static_cast<std::int64_t>(body.size()));
        if (i > 0) {
            EXPECT_GT(progress[i].second, progress[i - 1].second);
        }
    }
    EXPECT_EQ(progress.back().second, static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(site.LastUserAgent(), kUpdateUserAgent);
    // The temporary download must be gone after a successful install.
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(HttpToolTest, ReplacedFileKeepsItsMode) {
    site.Put("/a.bin", "new");
    WriteFile(Target(), "old");
    // An existing target with mode 0750 must keep that mode when its content is replaced, unlike a
    // new file, which gets 0644 above.
    std::filesystem::permissions(Target(), std::filesystem::perms(0750));
    TUpdateItem item;
    Item(item, "/a.bin");
    item.Code = Md5Of("new");
    EXPECT_TRUE(Tool(item)->Download());
    EXPECT_EQ(ReadFile(Target()), "new");
    EXPECT_EQ(std::filesystem::status(Target()).permissions(),
              test::KeptMode(std::filesystem::perms(0750)));
}

TEST_F(HttpToolTest, FreshnessCheck) {
    struct Case {
        const char* Name;
        const char* Present;  // content of the target, or null for none
        std::string Code;
        bool Need;
    };
    // A missing file always needs an update. A present file needs one only when a digest is given
    // and differs. With no digest, a present file counts as fresh.
    const Case cases[] = {
        {"missing file", nullptr, "", true},
        {"digest in lower case matches", "old", Md5Of("old"), false},
        {"digest differs", "old", Md5Of("new"), true},
        {"no digest, file present", "old", "", false},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty Data folder, so no earlier case's file remains.
        std::filesystem::remove_all(game / "Data");
        if (c.Present) WriteFile(Target(), c.Present);
        TUpdateItem item;
        Item(item, "/none");
        item.Code = c.Code;
        // The digest is lowered so the comparison is tested against lower-case text.
        for (char& ch : item.Code) ch = static_cast<char>(std::tolower(ch));
        EXPECT_EQ(Tool(item)->CheckNeedUpdate(), c.Need) << c.Name;
    }
    TUpdateItem item;
    Item(item, "/none");
    auto tool = Tool(item);
    // The hook forces need to true, so a present file with no digest, which is fresh by the table
    // above, now needs an update.
    tool->CheckUpdateEvent = [](TUpdateItem&, bool& need) { need = true; };
    WriteFile(Target(), "present");
    EXPECT_TRUE(tool->CheckNeedUpdate());
}

TEST_F(HttpToolTest, FailedDownloadsLeaveTheOldFile) {
    // 200000 bytes announced, and only 100000 arrive before the connection closes.
    site.PutTruncated("/cut.bin", std::string(200000, 'c'));
    site.Put("/empty.bin", "");
    site.Put("/wrong.bin", "not what the digest names");
    struct Case {
        const char* Name;
        const char* Path;
    };
    const Case cases[] = {
        {"not found", "/missing.bin"},
        {"closed mid-body", "/cut.bin"},
        {"empty body", "/empty.bin"},
        {"digest differs", "/wrong.bin"},
    };
    for (const Case& c : cases) {
        // Each case rewrites "old" and clears events, so the checks see only this case's effect
        // and last message.
        WriteFile(Target(), "old");
        events.clear();
        TUpdateItem item;
        Item(item, c.Path);
        // The digest names "new" and no site body is "new", so even a complete body fails the
        // check.
        item.Code = Md5Of("new");
        EXPECT_FALSE(Tool(item)->Download()) << c.Name;
        EXPECT_EQ(ReadFile(Target()), "old") << c.Name;
        // Every failure kind must end with the failure print for the file.
        EXPECT_EQ(events.back(), "print 更新失败：a.bin") << c.Name;
    }
    // Failed downloads leave no temporary files behind either.
    EXPECT_TRUE(TempLeftovers().empty());
}

// The HTTP tool digests the body as it writes it; the check after the download uses that
// digest, which must equal the digest of the file on disk.
TEST_F(HttpToolTest, DigestTakenWhileStreamingDecidesTheInstall) {
    std::string body(300 * 1024, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 13 + 5);
    site.Put("/a.bin", body);
    struct Case {
        const char* Name;
        std::string Code;
        bool Installed;
    };
    // The same body is served twice. Only the expected digest changes, so any difference in
    // outcome comes from the digest check.
    const Case cases[] = {
        {"digest matches", Md5Of(body), true},
        {"digest differs", Md5Of(body + "x"), false},
    };
    for (const Case& c : cases) {
        WriteFile(Target(), "old");
        TUpdateItem item;
        Item(item, "/a.bin");
        item.Code = c.Code;
        auto tool = Tool(item);
        // DoDownload only fetches, so the digest and temporary file can be inspected before
        // Download decides on the install.
        ASSERT_TRUE(tool->DoDownload()) << c.Name;
        ASSERT_TRUE(tool->DownloadMD5().has_value()) << c.Name;
        EXPECT_EQ(*tool->DownloadMD5(), Md5Of(body)) << c.Name;
        // The streamed digest must equal a fresh digest of the temporary file on disk.
        EXPECT_EQ(*tool->DownloadMD5(), FileMD5Text(tool->TempFileName())) << c.Name;
        EXPECT_EQ(tool->Download(), c.Installed) << c.Name;
        EXPECT_EQ(ReadFile(Target()), c.Installed ? body : "old") << c.Name;
    }
}

TEST_F(HttpToolTest, UnreachableSiteFails) {
    TUpdateItem item;
    Item(item, "/a.bin");
    // Port 1 on loopback is expected to have no listener, so the connection fails.
    item.Url = "http://127.0.0.1:1/a.bin";
    EXPECT_FALSE(Tool(item)->Download());
    // A non-HTTP scheme must also fail, and neither attempt may create the target.
    item.Url = "file:///etc/passwd";
    EXPECT_FALSE(Tool(item)->Download());
    EXPECT_FALSE(std::filesystem::exists(Target()));
}

TEST_F(HttpToolTest, RarArchiveUnpacksIntoTheTargetFolder) {
    // Archive entry names use backslashes; the second entry lands in the maps subfolder of the
    // target folder.
    site.Put("/p.rar", test::MakeRar4({{"a.bin", "alpha"}, {"maps\\b.map", "beta"}}));
    WriteFile(Target(), "old alpha");
    TUpdateItem item;
    Item(item, "/p.rar", true);
    // The digest is that of the a.bin entry, not of the archive. The next test shows an archive
    // without a matching entry is refused.
    item.Code = Md5Of("alpha");
    {
        auto tool = Tool(item);
        EXPECT_TRUE(tool->Download());
        // FileList reports entries with forward slashes, whatever separator the archive used.
        EXPECT_EQ(tool->FileList(), (std::vector<std::string>{"a.bin", "maps/b.map"}));
    }
    EXPECT_EQ(ReadFile(Target()), "alpha");
    EXPECT_EQ(ReadFile(Target("maps/b.map")), "beta");
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(HttpToolTest, ArchiveNotCarryingTheDigestIsNotInstalled) {
    site.Put("/p.zip", test::MakeZip({{"a.bin", "alpha"}}));
    TUpdateItem item;
    Item(item, "/p.zip", true);
    // No entry has this digest, so nothing is installed and the temporary files are still removed.
    item.Code = Md5Of("something else");
    EXPECT_FALSE(Tool(item)->Download());
    EXPECT_FALSE(std::filesystem::exists(Target()));
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(HttpToolTest, HostileArchiveEntriesAreSkipped) {
    // Entries that climb out with "..", use an absolute path, or form a link to the game folder's
    // parent must not be written. The plain a.bin entry must still install.
    site.Put("/evil.zip", test::MakeZip({{"../escaped.txt", "x"},
                                         {"/tmp/absolute-from-test.txt", "x"},
                                         {"link", "", game.path().parent_path().string()},
                                         {"a.bin", "kept"}}));
    TUpdateItem item;
    Item(item, "/evil.zip", true);
    EXPECT_TRUE(Tool(item)->Download());
    EXPECT_EQ(ReadFile(Target()), "kept");
    EXPECT_FALSE(std::filesystem::exists(game / "Data" / "escaped.txt"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/absolute-from-test.txt"));
    // The link entry may not exist as a symlink inside the target folder.
    EXPECT_FALSE(std::filesystem::is_symlink(Target("link")));
}

TEST_F(HttpToolTest, ArchiveThatDoesNotOpenInstallsNothing) {
    site.Put("/bad.rar", "this is no archive");
    TUpdateItem item;
    Item(item, "/bad.rar", true);
    // With no digest set, an archive that will not open still counts as a completed update, but
    // nothing is installed.
    EXPECT_TRUE(Tool(item)->Download());
    EXPECT_EQ(events.back(), "print 更新完成：a.bin");
    EXPECT_FALSE(std::filesystem::exists(Target()));
}

TEST_F(HttpToolTest, UnsafeTargetsAreRefused) {
    TUpdateItem item;
    Item(item, "/a.bin");
    // Unsafe Path or FileName values make Download throw std::runtime_error instead of returning
    // false.
    item.Path = "..\\..";
    EXPECT_THROW(Tool(item)->Download(), std::runtime_error);
    item.Path = "Data";
    item.FileName = "..\\a.bin";
    EXPECT_THROW(Tool(item)->Download(), std::runtime_error);
}

TEST_F(HttpToolTest, NamesWithFoldersInstallInsideTheGameFolder) {
    site.Put("/a.bin", "new");
    // The game already has a lower-case data folder; the tool must reuse it for "Data\\Hum.wzl"
    // rather than create a second folder.
    std::filesystem::create_directories(game / "data");  // the installation's own spelling
    TUpdateItem item;
    Item(item, "/a.bin");
    // A Path of "\\" leaves the folder part to FileName.
    item.Path = "\\";
    item.FileName = "Data\\Hum.wzl";
    item.Code = Md5Of("new");
    EXPECT_TRUE(Tool(item)->Download());
    EXPECT_EQ(ReadFile(game / "data" / "Hum.wzl"), "new");
    // Only the existing data folder may exist at the top of the game folder afterwards.
    EXPECT_EQ(test::EntryNames(game.path()), std::set<std::string>{"data"});
    // Names that climb out, start at the root, carry a drive, or climb out after a folder are all
    // refused.
    for (const char* name : {"..\\a.bin", "\\etc\\a.bin", "C:\\a.bin", "Data\\..\\..\\a.bin"}) {
        item.FileName = name;
        EXPECT_THROW(Tool(item)->Download(), std::runtime_error) << name;
    }
}

TEST_F(HttpToolTest, ExtractFilesKeepsTheDownload) {
    site.Put("/p.zip", test::MakeZip({{"new.exe", "launcher"}, {"res/x.dat", "x"}}));
    TUpdateItem item;
    Item(item, "/p.zip", true);
    std::vector<std::string> files;
    auto tool = Tool(item);
    ASSERT_TRUE(tool->DoDownload());
    // ExtractFiles fills files with the extracted paths under ExtractPath(), in archive order.
    tool->ExtractFiles(files);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], tool->ExtractPath() + "new.exe");
    EXPECT_EQ(ReadFile(files[1]), "x");
    // Extracting does not install; the target folder stays without the archive's files.
    EXPECT_FALSE(std::filesystem::exists(Target("new.exe")));
}

}  // namespace
}  // namespace torvane
