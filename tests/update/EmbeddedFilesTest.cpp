// Releasing the embedded-file block: the record rules, damaged blocks, and a round trip
// through the packaging tool's list, block and packed launcher.
#include <gtest/gtest.h>

#include <sstream>

#include "launcher/ui/Zlib.h"
#include "launcher/update/EmbeddedFileRecord.h"
#include "launcher/update/EmbeddedFiles.h"
#include "tests/chores/TempFolder.h"
#include "tests/platform/EntryNames.h"
#include "tests/update/Fixtures.h"
#include "tools/pack/EmbeddedFileList.h"

namespace torvane {
namespace {

using test::ReadFile;
using test::WriteFile;

// LyingSize, when zero or more, replaces the real data size in the header so that a record can
// claim more bytes than it carries.
struct Record {
    std::string Folder;
    std::string Name;
    std::string Data;
    bool Compressed = false;
    bool Overwrite = false;
    std::int64_t LyingSize = -1;
};

// Each record is its encoded header followed by its data. Compressed data is packed before the
// header is built, so the size written is the packed size.
std::string Block(const std::vector<Record>& records) {
    std::string block;
    for (const Record& r : records) {
        std::string data = r.Data;
        if (r.Compressed) {
            std::vector<std::uint8_t> packed = ZlibCompress(test::Bytes(r.Data));
            data.assign(packed.begin(), packed.end());
        }
        TEmbeddedFileHeader header{
            r.Folder, r.Name, r.Compressed, r.Overwrite,
            static_cast<std::uint32_t>(r.LyingSize < 0 ? data.size() : r.LyingSize)};
        const TEmbeddedHeaderBytes bytes = EncodeEmbeddedFileHeader(header);
        block.append(bytes.begin(), bytes.end());
        block += data;
    }
    return block;
}

class EmbeddedFilesTest : public ::testing::Test {
protected:
    // Releases `block` with some executable bytes before and a configuration block after it.
    void Release(const std::string& block) {
        // "launcher bytes" is 14 characters, so the block starts at offset 14 and ends at 14 +
        // block.size(). Release must stop there and not read into the 2564 trailing bytes.
        std::stringstream exe("launcher bytes" + block + std::string(2564, 'C'));
        exe.seekg(14);
        // The game folder is given with a trailing '/', and "Data" is the folder that a leading
        // '$' stands for.
        ReleaseEmbeddedFiles(exe, 14 + block.size(), {game.path().string() + "/", "Data"});
    }
    test::TempFolder game{"embedded game"};
};

// A record with empty data creates nothing, not even its folder. An existing file is replaced only
// with the overwrite flag. Only the last part of a record's name is used, so x\y\replace.txt lands
// in the game root.
TEST_F(EmbeddedFilesTest, RecordsFollowTheirFlags) {
    WriteFile(game / "keep.txt", "old keep");
    WriteFile(game / "replace.txt", "old replace");
    Release(Block({
        {"Empty", "empty.txt", ""},
        {"\\", "keep.txt", "new keep"},
        {"", "x\\y\\replace.txt", "new replace", false, true},
        {"$Sound", "a.wav", "sound", true},
        {".\\Map", "m.map", "map"},
        // GBK: the second byte of this character is the byte of '\'.
        {"", "dir\\\xB1\x5C.txt", "gbk name"},
    }));
    EXPECT_FALSE(std::filesystem::exists(game / "Empty"));
    EXPECT_EQ(ReadFile(game / "keep.txt"), "old keep");
    EXPECT_EQ(ReadFile(game / "replace.txt"), "new replace");
    EXPECT_EQ(ReadFile(game / "Data" / "Sound" / "a.wav"), "sound");
    EXPECT_EQ(ReadFile(game / "Map" / "m.map"), "map");
    // The '\' byte inside the GBK character does not split the name, and the name is written as
    // UTF-8.
    EXPECT_EQ(ReadFile(game / "盶.txt"), "gbk name");
}

// Existing folders and files are matched without regard to case and keep their spelling. The
// entry-name checks prove that no second, differently spelled entry was created.
TEST_F(EmbeddedFilesTest, FoldersAndFilesTakeTheInstallationsSpelling) {
    std::filesystem::create_directories(game / "data" / "sound");
    WriteFile(game / "data" / "sound" / "A.WAV", "old");
    Release(Block({{"$Sound", "a.wav", "new", false, true}, {"DATA\\Map", "m.map", "map"}}));
    EXPECT_EQ(ReadFile(game / "data" / "sound" / "A.WAV"), "new");
    EXPECT_EQ(ReadFile(game / "data" / "Map" / "m.map"), "map");
    EXPECT_EQ(test::EntryNames(game.path()), std::set<std::string>{"data"});
    EXPECT_EQ(test::EntryNames(game / "data"), (std::set<std::string>{"Map", "sound"}));
    EXPECT_EQ(test::EntryNames(game / "data" / "sound"), std::set<std::string>{"A.WAV"});
}

TEST_F(EmbeddedFilesTest, ReleasedZipUnpacksIntoItsFolder) {
    const std::string zip = test::MakeZip({{"sub/inner.txt", "inner"}, {"../outside.txt", "no"}});
    Release(Block({{"Patch", "patch.zip", zip}, {"zipdocs", "readme.txt", "plain"}}));
    EXPECT_EQ(ReadFile(game / "Patch" / "sub" / "inner.txt"), "inner");
    // The zip entry that climbs out with "../" is not written outside the Patch folder.
    EXPECT_FALSE(std::filesystem::exists(game / "outside.txt"));
    // Handed to the unpacker for the "zip" in its folder's name; it stays as written.
    EXPECT_EQ(ReadFile(game / "zipdocs" / "readme.txt"), "plain");
}

// A record that climbs out, a record named "..", overwriting a path that is a directory, and
// packed data with a flipped byte each fail alone. The following record is still released.
TEST_F(EmbeddedFilesTest, AFailingRecordDoesNotStopTheNext) {
    std::filesystem::create_directories(game / "locked.txt" / "inside");
    std::string damaged = Block({{"", "damaged.bin", "payload payload payload", true}});
    // The offset lands inside the only record's packed data, just past its header.
    damaged[kEmbeddedHeaderSize + 6] ^= 0x55;
    Release(Block({{"..\\..\\escape", "x.txt", "no"},
                   {"", "..", "no"},
                   {"", "locked.txt", "no", false, true}}) +
            damaged + Block({{"", "last.txt", "last"}}));
    EXPECT_FALSE(std::filesystem::exists(game.path().parent_path().parent_path() / "escape"));
    EXPECT_TRUE(std::filesystem::is_directory(game / "locked.txt"));
    EXPECT_FALSE(std::filesystem::exists(game / "damaged.bin"));
    EXPECT_EQ(ReadFile(game / "last.txt"), "last");
}

// Each damaged block begins with a valid first.txt record. Release throws only after writing it,
// so earlier records stay released.
TEST_F(EmbeddedFilesTest, DamagedBlocksStopWithAnError) {
    struct Case {
        const char* Name;
        std::string Block;
        const char* Error;
    };
    std::string longName = Block({{"", "a.txt", "a"}});
    // Byte 201 of the record is read as the file name length, as the expected message shows. 250
    // is above the limit of 200.
    longName[201] = static_cast<char>(250);
    const Case cases[] = {
        {"lying data size", Block({{"", "first.txt", "1"}, {"", "b.txt", "b", false, false, 1000}}),
         "embedded file \"b.txt\" runs past the block"},
        {"header cut short", Block({{"", "first.txt", "1"}}) + std::string(100, '\0'),
         "embedded-file record header runs past the block"},
        {"length byte above 200", Block({{"", "first.txt", "1"}}) + longName,
         "file name length 250 exceeds 200"},
    };
    for (const Case& c : cases) {
        // Removing the file first proves that each case writes it again.
        std::filesystem::remove(game / "first.txt");
        try {
            Release(c.Block);
            ADD_FAILURE() << c.Name;
        } catch (const EEmbeddedFileError& error) {
            EXPECT_STREQ(error.what(), c.Error) << c.Name;
        }
        EXPECT_EQ(ReadFile(game / "first.txt"), "1") << c.Name;
    }
}

// The list columns are folder, file, compressed and overwrite; '#' starts a comment, and file
// paths are relative to the list's folder. The game folder is given here without a trailing '/'.
TEST(EmbeddedFileListTest, ListBecomesTheBlockTheLauncherReleases) {
    test::TempFolder source{"embedded source"};
    WriteFile(source / "files" / "Config.ini", "[main]\nx=1\n");
    WriteFile(source / "files" / "big.dat", std::string(100000, 'z'));
    WriteFile(source / "list.txt",
              "# folder | file | compressed | overwrite\n"
              "\\ | files/Config.ini | 0 | 1\n"
              "$Sound | files/big.dat | 1 | 0\n");
    const std::vector<std::uint8_t> block = ReadEmbeddedFileList(source / "list.txt");
    // 100000 equal bytes compress well, so the block stays far below the file's raw size.
    EXPECT_LT(block.size(), 2 * kEmbeddedHeaderSize + 20000);  // the large file went compressed

    test::TempFolder game{"embedded game"};
    std::stringstream exe(std::string(block.begin(), block.end()) + std::string(2564, 'C'));
    ReleaseEmbeddedFiles(exe, block.size(), {game.path().string(), "Data"});
    EXPECT_EQ(ReadFile(game / "Config.ini"), "[main]\nx=1\n");
    EXPECT_EQ(ReadFile(game / "Data" / "Sound" / "big.dat"), std::string(100000, 'z'));
}

TEST(EmbeddedFileListTest, BadListsAreRefused) {
    test::TempFolder source{"embedded source"};
    WriteFile(source / "a.txt", "a");
    struct Case {
        const char* List;
        const char* Error;
    };
    const Case cases[] = {
        {"\\ | a.txt | 0\n", "line 1: expected \"folder | file | compressed | overwrite\""},
        {"\\ | a.txt | yes | 0\n", "line 1: compressed must be 1 or 0, got \"yes\""},
        {"\n\\ | | 0 | 0\n", "line 2: expected \"folder | file | compressed | overwrite\""},
    };
    for (const Case& c : cases) {
        try {
            ParseEmbeddedFileList(c.List, source.path());
            ADD_FAILURE() << c.List;
        } catch (const TEmbedListError& error) {
            EXPECT_STREQ(error.what(), c.Error);
        }
    }
    // A missing source file and a name over 200 characters parse without error and are refused
    // only when the block is built.
    EXPECT_THROW(
        BuildEmbeddedBlock(ParseEmbeddedFileList("x | missing.txt | 0 | 0", source.path())),
        TEmbedListError);
    EXPECT_THROW(BuildEmbeddedBlock(ParseEmbeddedFileList(
                     std::string(201, 'f') + " | a.txt | 0 | 0", source.path())),
                 TEmbedListError);
}

}  // namespace
}  // namespace torvane
