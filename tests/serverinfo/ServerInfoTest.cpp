/*
 * Checks how TServerInfo reads the server-list document and how its containers behave.
 * LoadFromStringNEW is fed pipe-separated server lines, optional [SERVER] and [CONFIG] headers and
 * an interval line. The tests check the parsed TServerItem fields, the timer value written back
 * through the reference argument, and which bad numbers raise EConvertError. Further tests cover
 * construction defaults, Clear, the update-item counters, TServerItem::AssignTo, an XML round
 * trip, and the compressed, enciphered protected-file list that TSecurityFiles writes. Each test
 * builds its own TServerInfo, so no state passes between tests.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "launcher/serverlist/ServerInfo.h"
#include "launcher/ui/ObjectXml.h"
#include "launcher/ui/Zlib.h"

namespace torvane {
namespace {

// Two CRLF-ended sections: one server line with all eight fields, and a [CONFIG] line whose key
// sets the timer. The tests expect the space inside the password to be kept and the resource field
// 'res' to come back as 'res/'.
constexpr const char* kSample =
    "[SERVER]\r\n"
    "s1=East|East 1|S1|10.0.0.5|7000|1|res|pass word\r\n"
    "[CONFIG]\r\n"
    "刷新间隔=60\r\n";

TEST(ServerDocument, ReadsTheSample) {
    TServerInfo info;
    // Starts at 300 so the test can tell whether the [CONFIG] line overwrote it; every case that
    // reads no interval line still expects 300 afterwards.
    int timer = 300;
    info.LoadFromStringNEW(kSample, timer);
    ASSERT_EQ(info.ServerList.Count(), 1);
    const TServerItem& server = info.ServerList.Items(0);
    EXPECT_EQ(server.GroupName, "East");
    EXPECT_EQ(server.DisplayName, "East 1");
    EXPECT_EQ(server.ServerName, "S1");
    EXPECT_EQ(server.Host, "10.0.0.5");
    EXPECT_EQ(server.Port, 7000);
    EXPECT_TRUE(server.MiniFlag);
    EXPECT_EQ(server.MiniUrl, "res/");
    EXPECT_EQ(server.MiniPassW, "pass word");
    // The line names no image or key, yet the test expects image index 1 and an empty Key.
    EXPECT_EQ(server.ImageIndex(), 1);
    EXPECT_TRUE(server.Active);
    EXPECT_TRUE(server.Key.empty());
    EXPECT_EQ(timer, 60);
}

// One grammar case: the document, the number of servers it should yield, and the timer expected
// after parsing starts from 300.
struct DocumentCase {
    const char* name;
    std::string document;
    int servers;
    int timer;
};

class ServerDocumentGrammar : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(ServerDocumentGrammar, YieldsServersAndTimer) {
    TServerInfo info;
    int timer = 300;
    info.LoadFromStringNEW(GetParam().document, timer);
    EXPECT_EQ(info.ServerList.Count(), GetParam().servers);
    EXPECT_EQ(timer, GetParam().timer);
}

// Builds count lines that all use the key 's', each with its index as the port. With 300 lines the
// test expects all 300 kept, so a repeated key does not replace an earlier server.
std::string ManyServers(int count) {
    std::string document;
    for (int i = 0; i < count; ++i) document += "s=G|D|N|h|" + std::to_string(i) + "|0||\n";
    return document;
}

// Rules these cases pin down: headers match in any case, a ';' line is skipped, lines may end in a
// bare CR and need no header, and once [CONFIG] starts, later server lines and a later [SERVER]
// are ignored. Any config line containing the interval key counts and the last one wins (90), and
// unknown config lines leave the timer at 300. The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerDocumentGrammar,
    ::testing::Values(
        DocumentCase{"Empty", "", 0, 300},
        DocumentCase{"LowerCaseHeader", "[server]\ns=A|B|C|D|1|0|x|y\n", 1, 300},
        DocumentCase{"CommentedConfig", ";[CONFIG]\ns=A|B|C|D|1|0|x|y\n", 1, 300},
        DocumentCase{"NoHeaderNeeded", "s=A|B|C|D|1|0|x|y\rt=A|B|C|D|2|0|x|y", 2, 300},
        DocumentCase{"ServerAfterConfigIgnored", "[CONFIG]\n[SERVER]\ns=A|B|C|D|1|0|x|y\n", 0, 300},
        DocumentCase{"LastIntervalWins", "[config]\n刷新间隔=60\nx刷新间隔y=90\n", 0, 90},
        DocumentCase{"UnknownConfigLines", "[CONFIG]\nwhatever=1\n", 0, 300},
        DocumentCase{"ThreeHundredServers", ManyServers(300), 300, 300}),
    [](const auto& info) { return info.param.name; });

// A ninth field is dropped, so MiniPassW takes only the eighth, 'y'.
TEST(ServerDocument, IgnoresFieldsAfterTheEighth) {
    TServerInfo info;
    int timer = 300;
    info.LoadFromStringNEW("s=A|B|C|D|7000|0|x|y|extra", timer);
    EXPECT_EQ(info.ServerList.Items(0).MiniPassW, "y");
}

// Only the exact text '1' turns MiniFlag on; 'true' leaves it off.
TEST(ServerDocument, OnlyExactlyOneSwitchesTheMicroClientOn) {
    TServerInfo info;
    int timer = 300;
    info.LoadFromStringNEW("s=A|B|C|D|7000|true|x|y", timer);
    EXPECT_FALSE(info.ServerList.Items(0).MiniFlag);
}

// A line with no 'key=' part and only five fields still loads. The whole line is read as the field
// list, and the absent resource field becomes '/', just as 'res' became 'res/'.
TEST(ServerDocument, ShortLinesReadMissingFieldsAsEmpty) {
    TServerInfo info;
    int timer = 300;
    info.LoadFromStringNEW("A|B|C|D|7000", timer);
    const TServerItem& server = info.ServerList.Items(0);
    EXPECT_EQ(server.GroupName, "A");
    EXPECT_EQ(server.Port, 7000);
    EXPECT_EQ(server.MiniUrl, "/");
}

// One bad-number case: the document, the exact EConvertError text expected, and how many servers
// were added before the throw.
struct BadNumberCase {
    const char* name;
    std::string document;
    const char* error;
    int serversKept;
};

class ServerDocumentBadNumber : public ::testing::TestWithParam<BadNumberCase> {};

// After the throw, servers parsed before the bad line stay in the list and the timer is still 300.
TEST_P(ServerDocumentBadNumber, RaisesAndKeepsEarlierServers) {
    TServerInfo info;
    int timer = 300;
    try {
        info.LoadFromStringNEW(GetParam().document, timer);
        FAIL() << "accepted";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), GetParam().error);
    }
    EXPECT_EQ(info.ServerList.Count(), GetParam().serversKept);
    EXPECT_EQ(timer, 300);
}

// PortWord keeps only the first server, so parsing stops at the throw. A four-field line reads its
// port as '', and 4294967296 is rejected as too large for 32 bits. An interval key with no '=' is
// read whole as the number text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerDocumentBadNumber,
    ::testing::Values(
        BadNumberCase{"PortWord", "s=A|B|C|D|1|0|x|y\ns=A|B|C|D|port|0|x|y\ns=A|B|C|D|2|0|x|y",
                      "'port' is not a valid integer value", 1},
        BadNumberCase{"PortTooShort", "s=A|B|C|D", "'' is not a valid integer value", 0},
        BadNumberCase{"PortOverflow", "s=A|B|C|D|4294967296|0|x|y",
                      "'4294967296' is not a valid integer value", 0},
        BadNumberCase{"IntervalWord", "[CONFIG]\n刷新间隔=soon",
                      "'soon' is not a valid integer value", 0},
        BadNumberCase{"IntervalWithoutEquals", "[CONFIG]\n刷新间隔",
                      "'刷新间隔' is not a valid integer value", 0}),
    [](const auto& info) { return info.param.name; });

// The values a TServerInfo holds straight after construction, before any document is read.
TEST(ServerInfo, StartsWithTheDocumentedValues) {
    TServerInfo info;
    EXPECT_TRUE(info.ClassicsUI);
    EXPECT_FALSE(info.EnabledMini);
    EXPECT_EQ(info.LoginVerKind, dkHttp);
    EXPECT_TRUE(info.AutoClientType);
    EXPECT_TRUE(info.CreateShortCut);
    EXPECT_TRUE(info.IDShowName);
    EXPECT_FALSE(info.IDLetterNum);
    EXPECT_TRUE(info.IDShowMail);
}

// Clear resets the flags and the micro-client URL and password, and empties the update items and
// servers, but the SecurityFiles entry survives.
TEST(ServerInfo, ClearResetsTheSelectionButKeepsProtectedFiles) {
    TServerInfo info;
    info.EnabledMini = true;
    info.ClassicsUI = false;
    info.MiniURL = "u";
    info.MiniPwd = "p";
    info.SecurityFiles.Add().FileName = "a.wil";
    info.UpdateItems.Add();
    info.ServerList.Add();
    info.Clear();
    EXPECT_FALSE(info.EnabledMini);
    EXPECT_TRUE(info.ClassicsUI);
    EXPECT_TRUE(info.MiniURL.empty());
    EXPECT_TRUE(info.MiniPwd.empty());
    EXPECT_EQ(info.SecurityFiles.Count(), 1);
    EXPECT_EQ(info.UpdateItems.Count(), 0);
    EXPECT_EQ(info.ServerList.Count(), 0);
}

// Enable is set for every type except dtSystem, yet the counts still include the disabled system
// items: 2 + 1 + 2 = 5, and the three per-type counts add up to FileCount.
TEST(ServerInfo, CountsUpdateItemsByTypeWhateverTheirEnableFlag) {
    TServerInfo info;
    for (TutDownType type : {dtSystem, dtSystem, dtBackground, dtDownIfNeed, dtDownIfNeed}) {
        TUpdateItem& item = info.UpdateItems.Add();
        item.DownType = type;
        item.SetEnable(type != dtSystem);
    }
    EXPECT_EQ(info.FileCount(), 5);
    EXPECT_EQ(info.SysFileCount(), 2);
    EXPECT_EQ(info.BgFileCount(), 1);
    EXPECT_EQ(info.DownIfNeedFileCount(), 2);
    EXPECT_EQ(info.SysFileCount() + info.BgFileCount() + info.DownIfNeedFileCount(),
              info.FileCount());
}

// AssignTo copies name, port, host, key and image index. The source has Active false and MiniFlag
// true, while dest ends with the reverse, so those two fields are not copied.
TEST(ServerItem, AssignCopiesAddressAndNamesButNotActiveOrMicroClient) {
    TServerList list(nullptr);
    TServerItem& source = list.Add();
    source.SetName("n");
    source.Port = 7000;
    source.Host = "h";
    source.Key = "k";
    source.SetImageIndex(4);
    source.Active = false;
    source.MiniFlag = true;
    TServerItem& dest = list.Add();
    source.AssignTo(dest);
    EXPECT_EQ(dest.Name(), "n");
    EXPECT_EQ(dest.Port, 7000);
    EXPECT_EQ(dest.Host, "h");
    EXPECT_EQ(dest.Key, "k");
    EXPECT_EQ(dest.ImageIndex(), 4);
    EXPECT_TRUE(dest.Active);
    EXPECT_FALSE(dest.MiniFlag);
}

// Each checked value differs from its default (update kind, type, Zip, and IDShowMail flipped), so
// an assertion can only pass if the value really went through the XML.
TEST(ServerInfo, RoundTripsThroughXml) {
    TServerInfo source;
    int timer = 300;
    source.LoadFromStringNEW(kSample, timer);
    TUpdateItem& update = source.UpdateItems.Add();
    update.Url = "http://127.0.0.1/x.zip";
    update.DownKind = dkFtp;
    update.DownType = dtDownIfNeed;
    update.Zip = true;
    source.IDShowMail = false;

    TServerInfo loaded;
    ObjectFromXml(loaded, ObjectToXml(source));
    ASSERT_EQ(loaded.ServerList.Count(), 1);
    EXPECT_EQ(loaded.ServerList.Items(0).Port, 7000);
    EXPECT_EQ(loaded.ServerList.Items(0).ImageIndex(), 1);
    ASSERT_EQ(loaded.UpdateItems.Count(), 1);
    EXPECT_EQ(loaded.UpdateItems.Items(0).DownKind, dkFtp);
    EXPECT_EQ(loaded.UpdateItems.Items(0).DownType, dtDownIfNeed);
    EXPECT_TRUE(loaded.UpdateItems.Items(0).Zip);
    EXPECT_FALSE(loaded.IDShowMail);
}

// Inflates a zlib stream into a 64 KiB buffer. A larger result or corrupt data makes uncompress
// return something other than Z_OK, which fails the expectation. The string is then cut to the
// size uncompress reports.
std::string Inflate(const std::vector<std::uint8_t>& compressed) {
    std::string out(64 * 1024, '\0');
    uLongf size = out.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size, compressed.data(),
                         compressed.size()),
              Z_OK);
    out.resize(size);
    return out;
}

// Inside the compressed list: the root element is present and the password is kept as UTF-8 text.
// There is no Name element, no empty Password element for the second entry, and entries appear in
// insertion order. The XML then parses back to two entries.
TEST(SecurityFiles, CompressedXmlListsEachEntryWithoutEmptyElements) {
    TSecurityFiles files(nullptr);
    TSecurityFile& first = files.Add();
    first.FileName = "Data\\Prguse.wil";
    first.Password = "口令";
    files.Add().FileName = "Data\\Objects.wil";
    std::string xml = Inflate(CompressSecurityFilesXml(files));
    EXPECT_NE(xml.find("<TSecurityFiles>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Password>口令</Password>"), std::string::npos);
    EXPECT_EQ(xml.find("<Name"), std::string::npos);
    EXPECT_EQ(xml.find("<Password />"), std::string::npos);
    EXPECT_LT(xml.find("Prguse"), xml.find("Objects"));

    TSecurityFiles loaded(nullptr);
    ObjectFromXml(loaded, xml);
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.Items(0).Password, "口令");
}

TEST(SecurityFiles, SaveToFileEnciphersTheCompressedListAndReplacesTheFile) {
    TSecurityFiles files(nullptr);
    TSecurityFile& entry = files.Add();
    entry.FileName = "Data\\Prguse.wil";
    entry.Password = "口令";
    auto path = std::filesystem::temp_directory_path() / "security-files-test.dat";
    // Fills the file with 10,000 bytes, far more than the list. The size check below therefore
    // shows that SaveToFile replaced the old content instead of writing over its start.
    std::ofstream(path) << std::string(10000, 'x');
    files.SaveToFile(path);

    std::vector<std::uint8_t> cipher;
    {
        // Closed before the file is removed: Windows keeps an open file.
        std::ifstream in(path, std::ios::binary);
        cipher.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::uint8_t> compressed = CompressSecurityFilesXml(files);
    // The enciphered file is exactly eight bytes longer than the compressed list it carries.
    EXPECT_EQ(cipher.size(), compressed.size() + 8);
    std::vector<std::uint8_t> plain =
        DecryptStreamWith(cipher, DecodeProtectedText(protected_text::kSecurityFilePassword));
    EXPECT_EQ(plain, compressed);
    std::vector<std::uint8_t> xml = ZlibDecompress(plain);
    EXPECT_NE(std::string(xml.begin(), xml.end()).find("<Password>口令</Password>"),
              std::string::npos);
    std::filesystem::remove(path);
}

// Saving into a folder that does not exist throws std::runtime_error rather than failing silently.
TEST(SecurityFiles, SaveToFileReportsAFolderThatCannotTakeIt) {
    TSecurityFiles files(nullptr);
    EXPECT_THROW(files.SaveToFile("/nonexistent folder/x.dat"), std::runtime_error);
}

}  // namespace
}  // namespace torvane
