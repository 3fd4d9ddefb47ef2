/*
 * Tests reading DATA-form image libraries through TWMPackageImages: the fixture writes kImages
 * sample images into a temporary folder, and each test opens them and checks index lookups, record
 * sizes, decoded pixels, password protection and on-demand filling. A parameterised suite breaks a
 * valid library in one named way per case and expects either an error text from Initialize or a
 * stated degraded result. Later tests cover reloading after a merge, the process-wide memory
 * counter and decoding from a second thread. Tests that change the TWMImageLibManager singleton's
 * password list, part tables or download callback undo those changes before they end, so other
 * tests do not see them.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <thread>

#include "common/GameFolderNames.h"
#include "launcher/imagelib/ImageLibManager.h"
#include "launcher/imagelib/StreamIO.h"
#include "launcher/imagelib/WMPackageImages.h"
#include "launcher/imagelib/WzlMerge.h"
#include "tests/imagelib/ImageLibTestSupport.h"
#include "tests/platform/SystemPath.h"
#include "tools/mklib/LibraryWriter.h"

namespace torvane {
namespace {

using test::TBytes;

constexpr int kImages = 14;  // two rounds of every sample form; 6 and 13 are empty

class DataLibraryTest : public testing::Test {
protected:
    // Every test starts from a freshly written, unprotected library at m_File; tests that need
    // another layout overwrite that same file.
    void SetUp() override {
        m_File = m_Dir / "lib.data";
        m_Images = mklib::MakeSampleImages(kImages, 7);
        mklib::WriteLibrary(m_File, m_Images, wDATA);
    }
    // The corruption cases call this before they patch the file, so they work from the offsets of
    // the valid file.
    TPackDataHeader Header() {
        std::ifstream in(m_File, std::ios::binary);
        return TWMPackageImages::ReadFileHeader(in);
    }
    // An empty name opens the fixture's file; a different spelling lets a test check how the
    // reader stores the name.
    std::unique_ptr<TWMPackageImages> Open(const std::string& name = {}) {
        return test::OpenLibrary<TWMPackageImages>(name.empty() ? m_File.string() : name);
    }

    test::TTempDir m_Dir;
    std::filesystem::path m_File;
    std::vector<mklib::TSampleImage> m_Images;
};

TEST_F(DataLibraryTest, ReadsEveryImageAndItsSize) {
    auto library = Open();
    ASSERT_TRUE(library->Initialized());
    EXPECT_EQ(library->ImageCount(), kImages);
    // Out-of-range numbers (-1 and kImages) and the empty slot 6 all give 0, and an empty slot has
    // no size and no cached image.
    EXPECT_EQ(library->GetIndex(-1), 0);
    EXPECT_EQ(library->GetIndex(kImages), 0);
    EXPECT_EQ(library->GetIndex(6), 0);
    EXPECT_EQ(library->GetImgDataSize(6), 0);
    EXPECT_EQ(library->GetCachedImage(6), nullptr);
    // In an unprotected library, a record's size is the distance from its index entry to the next
    // entry.
    EXPECT_EQ(library->GetImgDataSize(1), library->GetIndex(2) - library->GetIndex(1));

    const TDXImage* bits32 = library->GetCachedImage(4);
    ASSERT_NE(bits32, nullptr);
    ASSERT_NE(bits32->Surface, nullptr);
    EXPECT_EQ(bits32->nPx, m_Images[4].Px);
    // Image 4 has 32-bit pixels, so its stored bytes, read as words in host order, must equal the
    // decoded surface unchanged.
    std::vector<std::uint32_t> stored(m_Images[4].Data.size() / 4);
    std::memcpy(stored.data(), m_Images[4].Data.data(), m_Images[4].Data.size());
    EXPECT_EQ(bits32->Surface->Pixels, stored);

    int width = 0, height = 0, px = 0, py = 0;
    // This takes a file offset, the index entry, rather than an image number.
    library->ReadImageSizeAndOffset(library->GetIndex(2), width, height, px, py);
    EXPECT_EQ(width, m_Images[2].Width);
    EXPECT_EQ(py, m_Images[2].Py);
}

TEST_F(DataLibraryTest, FileNameWithDoubledDelimiterIsStoredWithOne) {
    auto library = Open(m_Dir.Path().string() + "//lib.data");
    EXPECT_EQ(library->FileName(), m_File.string());
    EXPECT_TRUE(library->Initialized());
}

// IndexOffSet stays 0, yet the two entries placed right after the 68-byte header are the ones read
// back.
TEST_F(DataLibraryTest, IndexOffsetZeroIsReadAt68) {
    // One empty-slot library: header, then its index right after it.
    TPackDataHeader head{};
    head.ImageCount = 2;
    TBytes bytes(sizeof(head));
    std::memcpy(bytes.data(), &head, sizeof(head));
    // Entry 1 comes back as 123 although the whole file is only 76 bytes long.
    const std::int32_t entries[2] = {0, 123};
    bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(entries),
                 reinterpret_cast<const std::uint8_t*>(entries) + 8);
    test::WriteBytes(m_File, bytes);
    auto library = Open();
    ASSERT_TRUE(library->Initialized());
    EXPECT_EQ(library->GetIndex(1), 123);
}

// Passwords are keyed by the upper-cased full path. The key is erased first so a value left by
// another test cannot open the file. Without a key, the library stays uninitialised and reports -1
// images.
TEST_F(DataLibraryTest, ProtectedLibraryOpensOnlyWithItsPassword) {
    mklib::WriteLibrary(m_File, m_Images, wDATA, "secret");
    auto& passwords = TWMImageLibManager::Instance().FPassWordList;
    passwords.erase(UpperCaseAscii(m_File.string()));
    EXPECT_FALSE(Open()->Initialized());
    EXPECT_EQ(Open()->ImageCount(), -1);
    passwords[UpperCaseAscii(m_File.string())] = "secret";
    auto library = Open();
    ASSERT_TRUE(library->Initialized());
    // Protected libraries measure records by the distance to the next one, the greatest
    // entry to the end of the file.
    EXPECT_EQ(library->GetImgDataSize(1), library->GetIndex(2) - library->GetIndex(1));
    // Image 13 is empty, so image 12 holds the greatest entry, and its size runs to the end of the
    // file.
    const std::int32_t last = library->GetIndex(kImages - 2);
    EXPECT_EQ(library->GetImgDataSize(kImages - 2),
              static_cast<std::int64_t>(std::filesystem::file_size(m_File)) - last);
    // Removing the key leaves the singleton as this test found it.
    passwords.erase(UpperCaseAscii(m_File.string()));
}

TEST_F(DataLibraryTest, MissingFileAsksForImageZeroWhenFilledOnDemand) {
    std::vector<std::string> asked;
    auto& manager = TWMImageLibManager::Instance();
    // Records each request as "name#index" so the test can compare the requests with what it
    // expects.
    manager.FAddDownloadImage = [&](const std::string& name, std::int32_t index, bool) {
        asked.push_back(name + "#" + std::to_string(index));
    };
    TImageFilePartInfoLite table;
    const std::string name = (m_Dir / "absent.data").string();
    // The singleton keeps the address of this local table, so FPartInfo is cleared before the
    // table goes out of scope.
    manager.FPartInfo[UpperCaseAscii(name)] = &table;
    TWMPackageImages library(nullptr);
    library.SetFileName(name);
    library.m_boMiniCreate = true;
    library.Initialize();
    EXPECT_FALSE(library.Initialized());
    // The file is missing, so initialising fails, but exactly one request goes out, for image 0 of
    // that name.
    EXPECT_EQ(asked, std::vector<std::string>{name + "#0"});
    manager.FPartInfo.clear();
    manager.FAddDownloadImage = nullptr;
}

// The base class refuses to start without a file name and with a missing file; the expected path
// text is given in the system's spelling.
TEST(WMImagesTest, BaseChecksRaiseTheirTexts) {
    TWMImages library(nullptr);
    try {
        library.Initialize();
        FAIL();
    } catch (const TImageLibError& error) {
        EXPECT_STREQ(error.what(), "FileName not assigned..");
    }
    library.SetFileName("/nonexistent/lib.wzl");
    try {
        library.Initialize();
        FAIL();
    } catch (const TImageLibError& error) {
        EXPECT_EQ(error.what(), "File not found:" + test::SystemPath("/nonexistent/lib.wzl"));
    }
    TWMPackageImages onDemand(nullptr);
    onDemand.SetFileName("/nonexistent/lib.data");
    // Here no part table is registered under this name, and on-demand creation still throws.
    onDemand.m_boMiniCreate = true;
    EXPECT_THROW(onDemand.Initialize(), TImageLibError);
}

TEST(WMImagesTest, MemoryCounterFollowsSlots) {
    test::TTempDir dir;
    const auto file = dir / "m.data";
    mklib::WriteLibrary(file, mklib::MakeSampleImages(10, 3), wDATA);
    // MemSize is shared by every open library, so the test compares differences from this starting
    // value.
    const std::int64_t before = TWMImages::MemSize();
    {
        auto library = test::OpenLibrary<TWMPackageImages>(file);
        // Opening counts 4 bytes for each of the 10 slots, 40 in all; decoding one image adds one
        // image record.
        EXPECT_EQ(TWMImages::MemSize() - before, 4 * 10);
        library->GetCachedImage(0);
        EXPECT_EQ(TWMImages::MemSize() - before, 4 * 10 + kDXImageRecordSize);
    }
    // Destroying the library gives back everything it counted.
    EXPECT_EQ(TWMImages::MemSize(), before);
}

TEST(DataDecodeTest, Rgb24WithoutAlphaPlaneIsOpaqueExceptBlack) {
    test::TTempDir dir;
    // Two 3-byte pixels: black, then 9, 8, 7. The last two bytes lie beyond the six that the
    // pixels need.
    mklib::TSampleImage image{mklib::TSampleForm::Bits24, 2, 1, 0, 0, {0, 0, 0, 9, 8, 7, 0, 0}};
    const auto file = test::WriteOneImageLibrary(dir / "a.data", image, wDATA);
    const auto library = test::OpenLibrary<TWMPackageImages>(file);
    const TDXImage* decoded = library->GetCachedImage(0);
    ASSERT_TRUE(decoded && decoded->Surface);
    // Black becomes fully transparent 0. The bytes 9, 8, 7 become 0xFF070809, with the first byte
    // lowest and the alpha set to opaque.
    EXPECT_EQ(decoded->Surface->Pixels, (std::vector<std::uint32_t>{0, 0xFF070809u}));
}

TEST(DataDecodeTest, PngWithoutAlphaChannelIsOpaque) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = 2;
    png.height = 1;
    // Blue, green, red byte order with no alpha channel.
    png.format = PNG_FORMAT_BGR;
    const std::uint8_t pixels[6] = {1, 2, 3, 0, 0, 0};
    // png_image_write_to_memory shrinks size to the bytes it actually wrote, and the resize below
    // trims the buffer to that.
    png_alloc_size_t size = 1024;
    TBytes stream(size);
    ASSERT_TRUE(png_image_write_to_memory(&png, stream.data(), &size, 0, pixels, 0, nullptr));
    stream.resize(size);
    test::TTempDir dir;
    mklib::TSampleImage image{mklib::TSampleForm::Png, 2, 1, 0, 0, stream};
    const auto file = test::WriteOneImageLibrary(dir / "p.data", image, wDATA);
    const auto library = test::OpenLibrary<TWMPackageImages>(file);
    const TDXImage* decoded = library->GetCachedImage(0);
    ASSERT_TRUE(decoded && decoded->Surface);
    // Unlike the 24-bit form, the black PNG pixel stays opaque (0xFF000000), and 1, 2, 3 in BGR
    // order become 0xFF030201.
    EXPECT_EQ(decoded->Surface->Pixels, (std::vector<std::uint32_t>{0xFF030201u, 0xFF000000u}));
}

// One named corruption of a valid library per case.
struct TDataCorruption {
    const char* name;
    // Receives the path and the unpatched header, so it can patch at offsets taken from the valid
    // file.
    std::function<void(const std::filesystem::path&, const TPackDataHeader&)> corrupt;
    const char* error;  // expected exception text from Initialize, or null
    // Runs only when error is null, after Initialize has returned.
    std::function<void(TWMPackageImages&, const TPackDataHeader&)> check;
};

class DataCorruptionTest : public DataLibraryTest,
                           public testing::WithParamInterface<TDataCorruption> {};

TEST_P(DataCorruptionTest, GivesItsOutcome) {
    const auto& c = GetParam();
    // The header is read before the patch, so the patch and the check see the original offsets.
    const TPackDataHeader header = Header();
    c.corrupt(m_File, header);
    TWMPackageImages library(nullptr);
    library.SetFileName(m_File.string());
    if (c.error != nullptr) {
        try {
            library.Initialize();
            FAIL() << "no error";
        } catch (const std::exception& error) {
            // The expected text only has to appear somewhere in what(), and any std::exception is
            // accepted.
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
        return;
    }
    library.Initialize();
    c.check(library, header);
}

// Reads the file offset stored in index entry number index, found through the original header's
// IndexOffSet.
std::int32_t EntryAt(const std::filesystem::path& file, const TPackDataHeader& h, int index) {
    std::int32_t entry = 0;
    std::ifstream in(file, std::ios::binary);
    in.seekg(h.IndexOffSet + 4 * index);
    in.read(reinterpret_cast<char*>(&entry), 4);
    return entry;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataCorruptionTest,
    testing::Values(
        TDataCorruption{"ShortHeader",
                        [](const auto& f, const auto&) { std::filesystem::resize_file(f, 60); },
                        "Stream read error: DATA header", nullptr},
        TDataCorruption{
            "NegativeImageCount",
            [](const auto& f, const auto&) { test::PatchFile(f, 41, std::int32_t{-5}); },
            "Image count -5 out of range", nullptr},
        TDataCorruption{
            "ImageCountBeyond2GiB",
            [](const auto& f, const auto&) { test::PatchFile(f, 41, std::int32_t{0x7FFFFFFF}); },
            "Image count 2147483647 out of range", nullptr},
        TDataCorruption{"CutTail",
                        [](const auto& f, const auto& h) {
                            // Only entries 0 to 9 are left. Entry 9 still points at data, and
                            // every entry past the cut reads 0.
                            std::filesystem::resize_file(f, h.IndexOffSet + 4 * 10);
                        },
                        nullptr,
                        [](TWMPackageImages& l, const auto&) {
                            EXPECT_TRUE(l.Initialized());
                            EXPECT_NE(l.GetIndex(9), 0);
                            EXPECT_EQ(l.GetIndex(10), 0);
                            EXPECT_EQ(l.GetIndex(12), 0);
                        }},
        TDataCorruption{
            "IndexOffsetBeyondFile",
            [](const auto& f, const auto&) { test::PatchFile(f, 45, std::int32_t{0x7FFFFFF0}); },
            nullptr,
            [](TWMPackageImages& l, const auto&) {
                EXPECT_TRUE(l.Initialized());
                EXPECT_EQ(l.GetIndex(0), 0);
            }},
        TDataCorruption{"LyingDataSize",
                        [](const auto& f, const auto& h) {
                            // Image 0's record gets a huge value 9 bytes in. Its size then reads
                            // 0, and it decodes to a surface whose pixels are all zero.
                            test::PatchFile(f, EntryAt(f, h, 0) + 9, std::int32_t{0x7FFFFFF0});
                        },
                        nullptr,
                        [](TWMPackageImages& l, const auto&) {
                            EXPECT_EQ(l.GetImgDataSize(0), 0);
                            const TDXImage* image = l.GetCachedImage(0);
                            ASSERT_TRUE(image && image->Surface);
                            EXPECT_EQ(std::count(image->Surface->Pixels.begin(),
                                                 image->Surface->Pixels.end(), 0u),
                                      static_cast<long>(image->Surface->Pixels.size()));
                        }},
        TDataCorruption{"GarbageImageData",
                        [](const auto& f, const auto& h) {
                            // Eight bytes of 0xFF land 14 bytes into image 1's record. The check
                            // asks only that a surface still comes out.
                            test::PatchFile(f, EntryAt(f, h, 1) + 14, std::uint64_t{~0ull});
                        },
                        nullptr,
                        [](TWMPackageImages& l, const auto&) {
                            const TDXImage* image = l.GetCachedImage(1);
                            ASSERT_TRUE(image && image->Surface);
                        }},
        TDataCorruption{"EntryOutsideFile",
                        [](const auto& f, const auto& h) {
                            // Index entry 0 points far past the end of the file.
                            test::PatchFile(f, h.IndexOffSet + 0, std::int32_t{0x7FFFFF00});
                        },
                        nullptr,
                        [](TWMPackageImages& l, const auto&) {
                            // Both start at 1, so a sum of 0 proves that the reader set both to 0.
                            int w = 1, h = 1;
                            l.ReadImageSize(l.GetIndex(0), w, h);
                            EXPECT_EQ(w + h, 0);
                            EXPECT_EQ(l.GetImgDataSize(0), 0);
                            const TDXImage* image = l.GetCachedImage(0);
                            ASSERT_NE(image, nullptr);
                            // A record is still cached, so the slot is filled, but it has no
                            // surface.
                            EXPECT_EQ(image->Surface, nullptr);
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvane

namespace torvane {
namespace {

TEST(DataReloadTest, ReloadSeesImagesMergedMeanwhile) {
    test::TTempDir dir;
    const auto file = dir / "grow.data";
    TPackDataHeader head{};
    head.ImageCount = 4;
    // The 4-byte part passed to both merges; the second merge appends to it.
    std::string part("\xDD\xEE\xFF\xCC", 4);
    {
        std::istringstream headStream(
            std::string(reinterpret_cast<const char*>(&head), sizeof(head)));
        std::istringstream empty(part);
        ASSERT_TRUE(MergeImagePart(file.string(), 0, 0, &headStream, empty, wDATA, 4));
    }
    auto library = test::OpenLibrary<TWMPackageImages>(file);
    ASSERT_TRUE(library->Initialized());
    // After the first merge, slot 2 reads -1 rather than 0.
    EXPECT_EQ(library->GetIndex(2), -1);
    const std::int32_t length = 3;
    // The second part is the same four bytes followed by a 32-bit length of 3 and three bytes of
    // data, merged with the arguments 2, 2.
    part.append(reinterpret_cast<const char*>(&length), 4).append("abc");
    std::istringstream headStream(std::string(reinterpret_cast<const char*>(&head), sizeof(head)));
    std::istringstream stream(part);
    ASSERT_TRUE(MergeImagePart(file.string(), 2, 2, &headStream, stream, wDATA, 4));
    // ReLoad rereads the index, so the already open library now sees a positive entry for slot 2.
    library->ReLoad();
    EXPECT_GT(library->GetIndex(2), 0);
}

TEST(DataDecodeThreadTest, OnlyTheFirstDecodingThreadDecodes) {
    test::TTempDir dir;
    const auto file = dir / "t.data";
    mklib::WriteLibrary(file, mklib::MakeSampleImages(2, 1), wDATA);
    // A separate, temporary library decodes image 0 here, on the main thread.
    test::OpenLibrary<TWMPackageImages>(file)->GetCachedImage(0);  // this thread decodes first
    const TDXImage* elsewhere = nullptr;
    auto library = test::OpenLibrary<TWMPackageImages>(file);
    // join() runs before the assertions, so elsewhere has been written by then. The second thread
    // gets a record but no surface.
    std::thread([&] { elsewhere = library->GetCachedImage(0); }).join();
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_EQ(elsewhere->Surface, nullptr);
}

}  // namespace
}  // namespace torvane
