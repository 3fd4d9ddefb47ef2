/*
 * Exercises TPakImages on a PAK library of 14 sample images written with the fixture's password.
 * For every test, SetUp binds the external image-key library named by TORVANE_IMAGEKEY_LIBRARY,
 * writes the file and registers the password in the image-lib manager's shared list under the
 * upper-cased path; TearDown clears that list and unbinds the key library. Tests cover row order
 * when decoding, an undecoded pixel type, wrong passwords, cut files, an out-of-range image count
 * and missing key-library exports. Stand-alone tests cover record-size arithmetic, reading a short
 * header and the round trip of the index cipher.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "common/GameFolderNames.h"
#include "launcher/imagelib/ImageKeyLibrary.h"
#include "launcher/imagelib/ImageLibManager.h"
#include "launcher/imagelib/PakImages.h"
#include "tests/imagelib/ImageLibTestSupport.h"
#include "tools/mklib/LibraryWriter.h"

namespace torvane {
namespace {

constexpr int kImages = 14;
constexpr const char* kPassword = "open sesame";

class PakLibraryTest : public testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp stops the test before any library is written if the key library will
        // not load.
        ASSERT_TRUE(BindImageKeyLibrary(TORVANE_IMAGEKEY_LIBRARY));
        m_File = m_Dir / "lib.pak";
        m_Images = mklib::MakeSampleImages(kImages, 11);
        mklib::WriteLibrary(m_File, m_Images, wPak, kPassword);
        SetPassword(kPassword);
    }
    void TearDown() override {
        TWMImageLibManager::Instance().FPassWordList.clear();
        UnbindImageKeyLibrary();
    }
    void SetPassword(const std::string& password) {
        // Overwrites any earlier entry for this file, so it applies to libraries opened
        // afterwards.
        TWMImageLibManager::Instance().FPassWordList[UpperCaseAscii(m_File.string())] = password;
    }
    std::unique_ptr<TPakImages> Open() { return test::OpenLibrary<TPakImages>(m_File); }

    test::TTempDir m_Dir;
    std::filesystem::path m_File;
    std::vector<mklib::TSampleImage> m_Images;
};

TEST_F(PakLibraryTest, ReadsImagesThroughTheKeyLibrary) {
    auto library = Open();
    ASSERT_TRUE(library->Initialized());
    EXPECT_EQ(library->ImageCount(), kImages);
    EXPECT_EQ(library->GetIndex(6), 0);
    // The 16-bit sample is stored raw: head plus rows.
    EXPECT_EQ(library->GetImgDataSize(1), 16 + static_cast<std::int32_t>(m_Images[1].Data.size()));

    // PAK rows are stored bottom-up: the first stored row is the bottom one.
    const auto& sample = m_Images[4];
    const TDXImage* image = library->GetCachedImage(4);
    ASSERT_TRUE(image && image->Surface);
    std::uint32_t firstStored = 0;
    // The first four bytes of the sample's data are its first stored pixel, which must come out in
    // the bottom row.
    std::memcpy(&firstStored, sample.Data.data(), 4);
    EXPECT_EQ(image->Surface->At(0, sample.Height - 1), firstStored);
    EXPECT_EQ(image->nPy, sample.Py);
}

TEST_F(PakLibraryTest, UnknownPixelTypeIsNotDecoded) {
    auto library = Open();
    const TDXImage* image = library->GetCachedImage(5);  // written with an undecoded type
    ASSERT_NE(image, nullptr);
    // The image entry exists but has no surface, so callers can tell "present but not decoded"
    // apart from "absent".
    EXPECT_EQ(image->Surface, nullptr);
}

TEST_F(PakLibraryTest, WrongPasswordLeavesTheLibraryClosed) {
    SetPassword("guess");
    auto library = Open();
    // A wrong password does not throw; the library stays uninitialized and reports -1 images.
    EXPECT_FALSE(library->Initialized());
    EXPECT_EQ(library->ImageCount(), -1);
}

TEST_F(PakLibraryTest, ShortFileLeavesTheLibraryClosed) {
    std::filesystem::resize_file(m_File, 100);
    EXPECT_FALSE(Open()->Initialized());
}

TEST_F(PakLibraryTest, CutIndexGivesEmptyEntries) {
    // Only the first three index entries survive, so entry 3 reads 0.
    std::filesystem::resize_file(m_File, kPakIndexOffset + 4 * 3);
    auto library = Open();
    ASSERT_TRUE(library->Initialized());
    EXPECT_EQ(library->GetIndex(3), 0);
    EXPECT_EQ(library->GetImgDataSize(0), 0);  // its record is gone with the tail
}

TEST_F(PakLibraryTest, ImageCountBeyond2GiBIsRefused) {
    PAK_INFO info{};
    std::memcpy(info.tag.Title, "x", 1);
    // The header is enciphered with the fixture's password so it deciphers correctly, and only the
    // count is out of range.
    info.FileHead.ImageCount = 0x7FFFFFFF;
    EncryptPakInfo(reinterpret_cast<std::uint8_t*>(&info), kPassword);
    // Writes the new header over the start of the file; Open must then throw rather than return a
    // closed library.
    test::PatchFile(m_File, 0, info);
    try {
        Open();
        FAIL();
    } catch (const TImageLibError& error) {
        EXPECT_NE(std::string(error.what()).find("Image count 2147483647 out of range"),
                  std::string::npos);
    }
}

struct TBinding {
    const char* name;
    const char* library;
    bool loads;
};

// Inherits the fixture, so SetUp has already bound the real key library before each case binds
// another.
class KeyLibraryBindingTest : public PakLibraryTest,
                              public testing::WithParamInterface<TBinding> {};

TEST_P(KeyLibraryBindingTest, AbsentCallsFailWithAnError) {
    // Open must still fail afterwards, so neither binding keeps the functions bound in SetUp.
    EXPECT_EQ(BindImageKeyLibrary(GetParam().library), GetParam().loads);
    try {
        Open();
        FAIL();
    } catch (const TImageKeyError& error) {
        EXPECT_STREQ(error.what(), "image key library: DecryptPakInfo is not available");
    }
    PAK_INFO info{};
    // Calling the key function directly throws the same error type.
    EXPECT_THROW(KeyDecryptPakInfo(info, ""), TImageKeyError);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyLibraryBindingTest,
                         testing::Values(TBinding{"MissingLibrary", "/nonexistent/Config.so",
                                                  false},
                                         TBinding{"LibraryWithoutExports", "libz.so.1", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PakRecordTest, RawSizeCountsTheAlphaPlane) {
    TPakImageInfo head{};
    head.PixelType = 6;
    head.AlphaFlag = 1;
    head.Width = 3;
    head.Height = 2;
    // For a 3x2 image of type 6 with alpha, the raw size is 2*12 + 2*4 = 32 bytes and the record
    // adds a 16-byte head, giving 48.
    EXPECT_EQ(PakRawSize(head), 2 * 12 + 2 * 4);
    EXPECT_EQ(PakRecordSize(head), 16 + 2 * 12 + 2 * 4);
    head.PackedSize = 10;
    // Once PackedSize is set, the record is the head plus the packed bytes: 16 + 10 = 26.
    EXPECT_EQ(PakRecordSize(head), 26);
}

TEST(PakHeadTest, ReadFileHeaderInfoOfAShortStreamIsZero) {
    std::istringstream shortStream(std::string(100, 'x'));
    // 100 bytes are too few for a header, so every field reads zero instead of partly filled.
    const PAK_INFO info = TPakImages::ReadFileHeaderInfo(shortStream);
    const PAK_INFO zero{};
    EXPECT_EQ(std::memcmp(&info, &zero, sizeof(info)), 0);
}

TEST(ImageKeyCipherTest, IndexCiphersAreInverseAndPasswordsDiffer) {
    // The counts include values that are not multiples of 4, and the entries start at -1.
    for (int count : {1, 3, 4, 5, 1000}) {
        std::vector<std::int32_t> entries(count);
        for (int i = 0; i < count; ++i) entries[i] = i * 77 - 1;
        auto enciphered = entries;
        EncryptIndexInfo(enciphered.data(), count, "pw");
        EXPECT_NE(enciphered, entries);
        auto other = enciphered;
        // Deciphering with another password must not restore the entries; only the matching
        // password gives them back.
        DecryptIndexInfo(other.data(), count, "other");
        EXPECT_NE(other, entries);
        DecryptIndexInfo(enciphered.data(), count, "pw");
        EXPECT_EQ(enciphered, entries) << count;
    }
}

}  // namespace
}  // namespace torvane
