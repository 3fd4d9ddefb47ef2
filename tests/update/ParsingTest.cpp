// Target folders, page markers of the sharing services, and the album's picture payloads.
#include <gtest/gtest.h>

#include "common/GameFolderNames.h"
#include "launcher/update/AlbumUpdateTool.h"
#include "launcher/update/HttpUpdateTool.h"
#include "tests/platform/SystemPath.h"
#include "tests/update/Fixtures.h"

namespace torvane {
namespace {

struct FolderCase {
    const char* Path;
    const char* Expected;
};

// A leading '$' means the data folder, "\\", "." and empty mean the game folder itself, and
// doubled separators collapse. Every result ends with a separator; SystemPath gives the expected
// path in the platform's form.
TEST(GamePathsTest, TargetFoldersUnderTheGameFolder) {
    const FolderCase cases[] = {
        {"$Sound", "/game/Data/Sound/"},
        {".\\Map", "/game/Map/"},
        {"\\", "/game/"},
        {"", "/game/"},
        {"Data\\\\Wav", "/game/Data/Wav/"},
        {"$", "/game/Data/"},
        {".", "/game/"},
    };
    for (const FolderCase& c : cases)
        EXPECT_EQ(ResolveGameFolder("/game", "Data", c.Path), test::SystemPath(c.Expected))
            << c.Path;
}

// Any ".." that climbs above the game folder is refused, also after '$' and also when the data
// folder name itself climbs.
TEST(GamePathsTest, FoldersThatClimbOutAreRefused) {
    for (const char* path : {"..", "..\\etc", "Data\\..\\..\\x", "$..\\..", "./../x"})
        EXPECT_THROW(ResolveGameFolder("/game", "Data", path), EUnsafePath) << path;
    EXPECT_THROW(ResolveGameFolder("/game", "..\\up", "$Sound"), EUnsafePath);
}

// Backslashes become '/', and a trailing '/' is kept. An empty name, a leading separator, any
// "..", an empty part and a "." part are each refused.
TEST(GamePathsTest, RelativeNamesInsideAFolder) {
    EXPECT_EQ(SafeRelativeName("a\\b.txt"), "a/b.txt");
    EXPECT_EQ(SafeRelativeName("dir/"), "dir/");
    for (const char* name : {"", "/etc/passwd", "\\x", "../x", "a/../../x", "a//b", "./a"})
        EXPECT_THROW(SafeRelativeName(name), EUnsafePath) << name;
}

TEST(PageMarkersTest, ExtractBetweenNeedsBothMarkers) {
    EXPECT_EQ(ExtractBetween("a surl : 'xyz', b", "surl : '", "',"), "xyz");
    EXPECT_EQ(ExtractBetween("a surl : 'xyz b", "surl : '", "',"), "");
    EXPECT_EQ(ExtractBetween("nothing", "surl : '", "',"), "");
    // The second marker is searched after the first one only.
    EXPECT_EQ(ExtractBetween("', surl : 'q',", "surl : '", "',"), "q");
}

// Only the two-character marker sequence is matched, and backslash pairs in the link are dropped.
TEST(PageMarkersTest, BaiduDirectLink) {
    struct Case {
        std::string Page;
        std::string Link;
    };
    const Case cases[] = {
        // Pairs of backslashes go; the single one before the closing quote stays.
        {R"(x \"dlink\":\"http:\\\\/\\\\/d.example\\\\/f?a=1\", y)", R"(http://d.example/f?a=1\)"},
        {R"(\"dlink\":\"http:\\/\\/h\/f")", R"(http://h\/f)"},
        {"no marker here", ""},
        // Without a closing quote the page's last character is never taken.
        {R"(\"dlink\":\"http://h/abc)", "http://h/ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(BaiduDirectLink(c.Page), c.Link) << c.Page;
}

// JSON "\/" escapes become '/', and a reply without the address key gives an empty link.
TEST(PageMarkersTest, Disk360DirectLink) {
    EXPECT_EQ(Disk360DirectLink(R"({"data":{"downloadurl":"http:\/\/d.example\/f.rar"}})"),
              "http://d.example/f.rar");
    EXPECT_EQ(Disk360DirectLink(R"({"errno":1})"), "");
}

// Names sort without regard to case, so "A" comes before "b".
TEST(AlbumPageTest, PicturesTakenInNameOrder) {
    const std::string detail =
        R"({"picture_name":"b","img_src_ac":"http:\/\/p\/2"},{"picture_name":"A","img_src_ac":"http:\/\/p\/1"},)"
        R"({"picture_name":"c","img_src_ac":"http:\/\/p\/3"})";
    EXPECT_EQ(AlbumPictureUrls(detail),
              (std::vector<std::string>{"http://p/1", "http://p/2", "http://p/3"}));
}

// Because the last name has no address, the whole result is empty, although a and b have
// addresses.
TEST(AlbumPageTest, NamesWithoutAddressesTakeNothing) {
    const std::string detail =
        R"("picture_name":"a","img_src_ac":"u1" "picture_name":"b","img_src_ac":"u2" "picture_name":"c")";
    EXPECT_TRUE(AlbumPictureUrls(detail).empty());
}

TEST(AlbumPageTest, ARepeatedNameTakesItsFirstAddress) {
    const std::string detail =
        R"("picture_name":"a","img_src_ac":"u1" "picture_name":"a","img_src_ac":"u2")";
    // Both entries named a take u1, the first address given for that name.
    EXPECT_EQ(AlbumPictureUrls(detail), (std::vector<std::string>{"u1", "u1"}));
}

// Sorted without regard to case, the names give a, A, B, b, c. Names equal apart from case share
// the first address seen among them: a and A take u2, B and b take u1, and c takes u5.
TEST(AlbumPageTest, NamesDifferingInCaseTakeTheFirstAddressOfTheirName) {
    const std::string detail =
        R"("picture_name":"B","img_src_ac":"u1" "picture_name":"a","img_src_ac":"u2" )"
        R"("picture_name":"A","img_src_ac":"u3" "picture_name":"b","img_src_ac":"u4" )"
        R"("picture_name":"c","img_src_ac":"u5")";
    EXPECT_EQ(AlbumPictureUrls(detail), (std::vector<std::string>{"u2", "u2", "u1", "u1", "u5"}));
}

TEST(PicturePayloadTest, PayloadRunsRowByRowFromByteSix) {
    // 4 pixels wide: 12 bytes a row; 6 from the first row, 4 from the second.
    const std::string payload = "0123456789";
    // The payload must come out the same whether rows are stored bottom-up or top-down.
    for (bool topDown : {false, true}) {
        std::vector<std::uint8_t> decoded =
            DecodePictureData(test::Bytes(test::MakePayloadBitmap(payload, 4, -1, topDown)));
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), payload);
    }
    // Odd widths carry row padding in the file, which is not payload.
    std::string longer(1000, 'x');
    for (std::size_t i = 0; i < longer.size(); ++i) longer[i] = static_cast<char>(i * 7);
    // A row of 7 pixels holds 21 bytes and is padded to 24 in the file; the decoder must skip
    // those 3 bytes on each row.
    std::vector<std::uint8_t> decoded =
        DecodePictureData(test::Bytes(test::MakePayloadBitmap(longer, 7)));
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), longer);
}

TEST(PicturePayloadTest, DamagedPicturesAreRefused) {
    const std::string good = test::MakePayloadBitmap("payload", 4);
    struct Case {
        const char* Name;
        std::string Bitmap;
        const char* Error;
    };
    std::string eightBit = good;
    // Offset 28 of a bitmap header is the bits-per-pixel field, and offset 30 is the compression
    // field.
    eightBit[28] = 8;
    std::string compressed = good;
    compressed[30] = 1;
    const Case cases[] = {
        {"not a bitmap", "PNG....", "not a bitmap file"},
        {"8 bits per pixel", eightBit, "not an uncompressed 24-bit bitmap"},
        {"compressed", compressed, "not an uncompressed 24-bit bitmap"},
        {"cut short", good.substr(0, good.size() - 5), "bitmap pixels cut short"},
        {"lying length", test::MakePayloadBitmap("payload", 4, 1000),
         "payload length beyond the picture"},
        {"one pixel wide", test::MakePayloadBitmap("", 1), "bitmap too small for a payload"},
    };
    for (const Case& c : cases) {
        try {
            DecodePictureData(test::Bytes(c.Bitmap));
            ADD_FAILURE() << c.Name;
        } catch (const EPictureError& error) {
            EXPECT_STREQ(error.what(), c.Error) << c.Name;
        }
    }
}

}  // namespace
}  // namespace torvane
