/*
 * Checks that TMiniResFilePackage reads packages made by miniver::BuildPackage, or made field by
 * field with TRawPackage and then zlib-compressed. Library gives every entry the same MD5 and adds
 * a head only for wDATA and wPak, so the tests can check that heads come back unchanged. Each test
 * loads through the fixture's Load into one package object, then queries part tables, file lookups
 * and sound lookups. The corruption suite first loads a valid package. Each case must then throw a
 * TMiniVerError whose message contains the expected text, and must leave that package empty and
 * not loaded.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <sstream>

#include "launcher/imagelib/TickCount.h"
#include "launcher/microclient/MiniVerFormat.h"
#include "launcher/microclient/MiniVerPackage.h"
#include "tools/miniver/MiniVerBuilder.h"

namespace torvane {
namespace {

using TBytes = std::vector<std::uint8_t>;
// Thirty-two characters is the width the layout gives an MD5 text. No test here compares digests,
// so every entry shares this one.
const std::string kMD5(32, 'A');

miniver::TLibraryEntry Library(std::string name, TWZLDATAFormat format,
                               std::vector<std::int32_t> ends, std::int32_t count) {
    miniver::TLibraryEntry entry{std::move(name), format, kMD5, count, {}, std::move(ends)};
    // Head starts empty and is filled only for wDATA (68 bytes of 0x44) and wPak (269 bytes of
    // 0x50). These are the sizes and bytes that HeadsAreCarriedForDataAndPak reads back.
    if (format == wDATA) entry.Head.assign(68, 0x44);
    if (format == wPak) entry.Head.assign(269, 0x50);
    return entry;
}

// The inflated package, written field by field so that tests can lie in any of them.
struct TRawPackage {
    TBytes bytes;
    template <typename T>
    TRawPackage& Put(T value) {
        // Put copies the value's bytes in host order. The layout is little-endian, so a package
        // written this way matches it only on a little-endian host.
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof(T));
        return *this;
    }
    TRawPackage& Text(std::string_view text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    TRawPackage& Digest(const std::string& password);
    TBytes Packed() const {
        // compressBound gives room for the worst case. The buffer is then cut to the size that
        // compress reports.
        uLongf size = compressBound(bytes.size());
        TBytes out(size);
        compress(out.data(), &size, bytes.data(), bytes.size());
        out.resize(size);
        return out;
    }
};

TRawPackage& TRawPackage::Digest(const std::string& password) {
    // Taken from a built package so the digest rule lives in one place.
    const TBytes packed = miniver::BuildPackage({}, {}, password);
    // An empty package inflates to 42 bytes: two 4-byte zero counts, a 2-byte digest length and 32
    // hex characters. That fits in 64, and skipping the first 8 bytes leaves only the digest
    // section to append.
    TBytes raw(64);
    uLongf size = raw.size();
    uncompress(raw.data(), &size, packed.data(), packed.size());
    bytes.insert(bytes.end(), raw.begin() + 8, raw.begin() + size);
    return *this;
}

TBytes Block(TWZLDATAFormat format, std::vector<std::int32_t> ends, std::int32_t count) {
    // BuildPartInfoBlock writes the block that follows a library's name. The name given here is
    // not used, because callers write their own name in front of the block.
    return miniver::BuildPartInfoBlock(Library("x.wzl", format, std::move(ends), count));
}

class MiniVerPackageTest : public testing::Test {
protected:
    void Load(const TBytes& packed, const std::string& password = "pw") {
        // Every load goes into the same m_Package. A test that loads twice therefore shows whether
        // the second load replaces the first.
        m_Package.LoadPackageFromBytes(packed, password);
    }
    TMiniResFilePackage m_Package;
};

TEST_F(MiniVerPackageTest, PartEndsMapImagesToParts) {
    // Part ends 99, 199 and 249 make parts 0..99, 100..199 and 200..249. The lookup below finds
    // the library even though the letter case of its name differs.
    Load(miniver::BuildPackage({Library("Data\\X.wzl", wWZL, {99, 199, 249}, 250)}, {}, "pw"));
    ASSERT_TRUE(m_Package.Inited());
    TImageFilePartInfo* table = nullptr;
    ASSERT_TRUE(m_Package.TryGetImagePartInfo("data\\x.WZL", table));
    EXPECT_EQ(table->PartCount(), 3);
    EXPECT_EQ(table->GetIndexPart(150), 1);
    // An index past the last end (300 > 249), or a negative one, falls back to part 0 rather than
    // an error.
    EXPECT_EQ(table->GetIndexPart(300), 0);
    EXPECT_EQ(table->GetIndexPart(249), 2);
    EXPECT_EQ(table->GetIndexPart(-1), 0);
    std::int32_t first = 0, last = 0;
    ASSERT_TRUE(table->GetPartIndex(1, first, last));
    EXPECT_EQ(first, 100);
    EXPECT_EQ(last, 199);
    // Only parts 0 to 2 exist, so asking for part 3 fails.
    EXPECT_FALSE(table->GetPartIndex(3, first, last));
    EXPECT_EQ(table->FileName(), "Data\\X.wzl");
}

TEST_F(MiniVerPackageTest, PartStatesAndRequestTimes) {
    Load(miniver::BuildPackage({Library("a.pak", wPak, {9, 19}, 20)}, {}, "pw"));
    TImageFilePartInfo* table = nullptr;
    // The name of a part file ("a.pak" plus a part number) leads to its library's table. Ends 9
    // and 19 give two parts.
    ASSERT_TRUE(m_Package.TryGetImagePartInfo("a.pak1", table));  // a part file's name
    EXPECT_EQ(table->GetPartState(0), psEmpty);
    EXPECT_EQ(table->GetPartState(-1), psError);
    // With two parts, index 2 is out of range and reads as psError. Setting it on the next lines
    // must still be tolerated.
    EXPECT_EQ(table->GetPartState(2), psError);
    table->SetPartStat(1, PsMerge);
    table->SetPartStat(2, PsOk);
    EXPECT_EQ(table->GetPartState(1), PsMerge);
    // The part number is 16 bits wide, so 65537 wraps to 1 and the time lands on part 1.
    table->SetPartRequestTime(static_cast<std::uint16_t>(65536 + 1), 1234);
    EXPECT_EQ(table->GetPartRequestTime(1), 1234u);
    const std::uint32_t before = TickCount();
    // Part 7 does not exist. Its request time is expected to be no earlier than now, so an unknown
    // part reads as just requested; a part never requested reads 0.
    EXPECT_GE(table->GetPartRequestTime(7), before);
    EXPECT_EQ(table->GetPartRequestTime(0), 0u);
}

TEST_F(MiniVerPackageTest, HeadsAreCarriedForDataAndPak) {
    Load(miniver::BuildPackage({Library("b.data", wDATA, {4}, 5), Library("c.pak", wPak, {4}, 5)},
                               {}, "pw"));
    TImageFilePartInfo* table = nullptr;
    ASSERT_TRUE(m_Package.TryGetImagePartInfo("b.data", table));
    std::stringstream data;
    table->writeDataHeader(data);
    EXPECT_EQ(data.str(), std::string(68, 0x44));
    ASSERT_TRUE(m_Package.TryGetImagePartInfo("c.pak", table));
    std::stringstream pak;
    table->writePakHeader(pak);
    EXPECT_EQ(pak.str(), std::string(269, 0x50));
}

TEST_F(MiniVerPackageTest, DigestOfAnotherPasswordLeavesItEmpty) {
    // A digest made for another password makes the load stop without throwing, and nothing is
    // kept.
    Load(miniver::BuildPackage({Library("x.wzl", wWZL, {9}, 10)}, {{"a.wav", kMD5}}, "other"));
    EXPECT_FALSE(m_Package.Inited());
    TImageFilePartInfo* table = nullptr;
    EXPECT_FALSE(m_Package.TryGetImagePartInfo("x.wzl", table));
    EXPECT_FALSE(m_Package.IncludeFile("a.wav"));
}

TEST_F(MiniVerPackageTest, EmptyPackageWithFittingDigestIsLoaded) {
    // No libraries and no files still count as a loaded package when the digest fits.
    Load(miniver::BuildPackage({}, {}, "pw"));
    EXPECT_TRUE(m_Package.Inited());
    EXPECT_EQ(m_Package.ImageLibraryCount() + m_Package.FileCount(), 0u);
}

TEST_F(MiniVerPackageTest, FilesAndSoundsAreLookedUpByUpperCasedName) {
    Load(miniver::BuildPackage({}, {{"Wav\\Hit.ogg", kMD5}, {"Data\\Map.txt", kMD5}}, "pw"));
    EXPECT_TRUE(m_Package.IncludeFile("DATA\\map.txt"));
    EXPECT_FALSE(m_Package.IncludeFile("Data\\Other.txt"));
    // Asking for a .wav finds the .ogg listed under the same stem and reports sfOgg. A stem with
    // no listed sound gives sfNone.
    EXPECT_EQ(m_Package.IncludeSoundFile("wav\\hit.wav"), sfOgg);
    EXPECT_EQ(m_Package.IncludeSoundFile("wav\\miss.wav"), sfNone);
}

// Libraries are not requestable files; a file that differs from a library only in letter
// case is a file of its own.
TEST_F(MiniVerPackageTest, LibrariesStayOutOfTheFileTable) {
    // The library and the file "data\hum.WZL" differ only in letter case, which is allowed. An
    // exactly equal name is refused, as NameListedTwice shows.
    Load(miniver::BuildPackage({Library("Data\\HUM.WZL", wWZL, {9}, 10)},
                               {{"data\\hum.wzl.txt", kMD5}, {"data\\hum.WZL", kMD5}}, "pw"));
    ASSERT_TRUE(m_Package.Inited());
    TImageFilePartInfo* table = nullptr;
    // A forward slash in the query still finds the library stored with a backslash.
    EXPECT_TRUE(m_Package.TryGetImagePartInfo("data/Hum.wzl", table));
    EXPECT_TRUE(m_Package.IncludeFile("Data\\Hum.wzl"));  // the file, listed as such
    // With the file no longer listed, the library's own name, in any case, is not a requestable
    // file.
    Load(miniver::BuildPackage({Library("Data\\HUM.WZL", wWZL, {9}, 10)}, {}, "pw"));
    ASSERT_TRUE(m_Package.Inited());
    EXPECT_FALSE(m_Package.IncludeFile("Data\\HUM.WZL"));
    EXPECT_FALSE(m_Package.IncludeFile("data\\hum.wzl"));
    EXPECT_EQ(m_Package.FileCount(), 0u);
}

TEST_F(MiniVerPackageTest, UnknownKindGivesAnEmptyTable) {
    TBytes block = Block(wWZL, {9}, 10);
    // Flipping the first byte of the block, which is its format field, makes the format unknown.
    // The library is still accepted, with an empty table.
    block[0] ^= 0xFF;
    TRawPackage raw;
    // Field order: library count, block length, name length (5 for "y.wzl"), then the name, the
    // block, a zero file count and the digest.
    raw.Put<std::int32_t>(1)
        .Put<std::int32_t>(static_cast<std::int32_t>(block.size()))
        .Put<std::int32_t>(5);
    raw.Text("y.wzl").Text({reinterpret_cast<const char*>(block.data()), block.size()});
    raw.Put<std::int32_t>(0).Digest("pw");
    Load(raw.Packed());
    TImageFilePartInfo* table = nullptr;
    ASSERT_TRUE(m_Package.TryGetImagePartInfo("y.wzl", table));
    EXPECT_EQ(table->Format(), wNone);
    EXPECT_EQ(table->PartCount(), 0);
    EXPECT_EQ(table->GetPartState(0), psError);
}

TEST_F(MiniVerPackageTest, MissingFileChangesNothing) {
    Load(miniver::BuildPackage({}, {}, "pw"));
    // A failed open neither throws nor clears the package that is already loaded.
    m_Package.LoadPackageFromFile("/nonexistent/MiniVer.dat", "pw");
    EXPECT_TRUE(m_Package.Inited());
}

// One named corruption of a valid package per case; every one fails the load with an error
// and leaves the package empty and not loaded.
struct TPackageCorruption {
    // The name becomes the suffix of the test's name, through the generator at the end of
    // INSTANTIATE_TEST_SUITE_P.
    const char* name;
    std::function<TBytes()> make;
    // Only a part of the message is given. The check looks for it anywhere in what().
    const char* error;
};

// The length written is claimedLength, whatever the block really holds, so a case can claim more
// bytes than follow. Callers add the file count and digest, or leave them out.
TRawPackage OneLibrary(std::string_view name, const TBytes& block, std::int32_t claimedLength) {
    TRawPackage raw;
    raw.Put<std::int32_t>(1)
        .Put<std::int32_t>(claimedLength)
        .Put<std::int32_t>(static_cast<std::int32_t>(name.size()));
    raw.Text(name).Text({reinterpret_cast<const char*>(block.data()), block.size()});
    return raw;
}

// A valid one-library package in which only the name varies. The path cases use it so that nothing
// but the name can fail.
TBytes WithName(std::string_view name) {
    const TBytes block = Block(wWZL, {9}, 10);
    return OneLibrary(name, block, static_cast<std::int32_t>(block.size()))
        .Put<std::int32_t>(0)
        .Digest("pw")
        .Packed();
}

class PackageCorruptionTest : public MiniVerPackageTest,
                              public testing::WithParamInterface<TPackageCorruption> {};

TEST_P(PackageCorruptionTest, FailsWithItsError) {
    // Loading valid content first lets the checks at the end show that a failed load also drops
    // what was there before.
    Load(miniver::BuildPackage({Library("x.wzl", wWZL, {9}, 10)}, {}, "pw"));
    ASSERT_TRUE(m_Package.Inited());
    try {
        Load(GetParam().make());
        // Reaching FAIL means the load did not throw. FAIL ends the test body here.
        FAIL() << "loaded";
    } catch (const TMiniVerError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().error), std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(m_Package.Inited());
    EXPECT_EQ(m_Package.ImageLibraryCount() + m_Package.FileCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackageCorruptionTest,
    testing::Values(
        TPackageCorruption{"NotZlib", [] { return TBytes{'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'}; },
                           "not a complete zlib stream"},
        TPackageCorruption{"CutTail",
                           [] {
                               TBytes packed = miniver::BuildPackage(
                                   {Library("x.wzl", wWZL, {9}, 10)}, {}, "pw");
                               // Dropping the last 6 bytes cuts off zlib's 4-byte trailing
                               // checksum and 2 bytes of data, so the stream cannot be completed.
                               packed.resize(packed.size() - 6);
                               return packed;
                           },
                           "not a complete zlib stream"},
        TPackageCorruption{
            "SectionsEndEarly",
            [] { return TRawPackage{}.Put<std::int32_t>(0).Put<std::int32_t>(3).Packed(); },
            "ends early: MD5 length"},
        TPackageCorruption{"BlockLengthBeyondData",
                           [] {
                               const TBytes block = Block(wWZL, {9}, 10);
                               // The block is the right size, but 100000 bytes are claimed after
                               // the name, far more than the package holds.
                               return OneLibrary("x.wzl", block, 100000).Packed();
                           },
                           "ends early: part-info block"},
        TPackageCorruption{"NegativeLength",
                           [] { return TRawPackage{}.Put<std::int32_t>(-1).Packed(); },
                           "negative library count"},
        TPackageCorruption{"PartCountBeyondBlock",
                           [] {
                               // In a WZL block the part count follows the 4-byte format, the
                               // 32-byte MD5 and the 4-byte image count, at offset 40. At 4 bytes
                               // per end, 0x10000000 parts would need 1 GiB of ends.
                               TBytes block = Block(wWZL, {9}, 10);
                               const std::int32_t parts = 0x10000000;
                               std::memcpy(block.data() + 40, &parts, 4);
                               return OneLibrary("x.wzl", block,
                                                 static_cast<std::int32_t>(block.size()))
                                   .Put<std::int32_t>(0)
                                   .Digest("pw")
                                   .Packed();
                           },
                           "ends early: part ends"},
        TPackageCorruption{"PartEndsDescending",
                           [] {
                               // The second end (5) is below the first (9).
                               const TBytes block = Block(wWZL, {9, 5}, 10);
                               return OneLibrary("x.wzl", block,
                                                 static_cast<std::int32_t>(block.size()))
                                   .Put<std::int32_t>(0)
                                   .Digest("pw")
                                   .Packed();
                           },
                           "part ends do not ascend"},
        TPackageCorruption{"NameListedTwice",
                           [] {
                               // The library and a file share exactly the same name.
                               return miniver::BuildPackage({Library("x.wzl", wWZL, {9}, 10)},
                                                            {{"x.wzl", kMD5}}, "pw");
                           },
                           "names a file twice: x.wzl"},
        TPackageCorruption{"AbsoluteName", [] { return WithName("\\Windows\\x.wzl"); },
                           "not a relative path"},
        TPackageCorruption{"DriveLetter", [] { return WithName("C:x.wzl"); },
                           "not a relative path"},
        TPackageCorruption{"DotDotElement", [] { return WithName("Data\\..\\..\\x.wzl"); },
                           "not a relative path"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvane
