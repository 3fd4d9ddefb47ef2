// Libraries whose heads claim more than their files hold: every buffer and texture a reader
// allocates stays within what the file can back.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "launcher/imagelib/ImageKeyLibrary.h"
#include "launcher/imagelib/ImageLibManager.h"
#include "launcher/imagelib/PakImages.h"
#include "launcher/imagelib/WMPackageImages.h"
#include "tests/imagelib/ImageLibTestSupport.h"
#include "tools/mklib/LibraryWriter.h"

namespace torvane {
namespace {

constexpr const char* kPassword = "pw";
constexpr std::int32_t kHugeCount = 0x00FFFFFF;  // 16 Mi images in a file of a few bytes

// Shows how many slots and index entries a library keeps in memory.
template <typename T>
class TSlotProbe : public T {
public:
    using T::T;
    // Exposes the sizes of the protected slot array and index list, to show how much the reader
    // actually allocated.
    std::size_t Slots() const { return this->m_ImgArr.size(); }
    std::size_t Entries() const { return this->m_IndexList.size(); }
};

// Calls Initialize without checking the result; each test asserts Initialized() itself.
template <typename T>
std::unique_ptr<TSlotProbe<T>> OpenProbe(const std::filesystem::path& file) {
    auto library = std::make_unique<TSlotProbe<T>>(nullptr);
    library->SetFileName(file.string());
    library->Initialize();
    return library;
}

mklib::TSampleImage SmallImage() {
    return mklib::MakeSampleImages(1, 5).front();  // an 8-bit image, zlib rows
}

class HostileLibraryTest : public testing::Test {
protected:
    void SetUp() override {
        mklib::BindBuiltInImageKeys();
        // The manager keys passwords by the upper-cased name; the folder is upper-case free.
        std::string key = Pak().string();
        // The cast to unsigned char keeps std::toupper defined for bytes above 127.
        for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        TWMImageLibManager::Instance().FPassWordList[key] = kPassword;
    }
    void TearDown() override {
        // Clears every password, including any that other tests added.
        TWMImageLibManager::Instance().FPassWordList.clear();
        UnbindImageKeyLibrary();
    }
    std::filesystem::path Data() const { return m_Dir / "h.data"; }
    std::filesystem::path Pak() const { return m_Dir / "h.pak"; }

    // Returns the file offset of image 0's record. In a PAK the index entry sits at
    // kPakIndexOffset and is encrypted with the password; in DATA it sits at the header's
    // IndexOffSet.
    std::int32_t FirstEntry(const std::filesystem::path& file) const {
        const test::TBytes bytes = test::ReadBytes(file);
        if (file.extension() == ".pak") {
            std::int32_t entry = 0;
            std::memcpy(&entry, bytes.data() + kPakIndexOffset, 4);
            DecryptIndexInfo(&entry, 1, kPassword);
            return entry;
        }
        TPackDataHeader head{};
        std::memcpy(&head, bytes.data(), sizeof(head));
        std::int32_t entry = 0;
        std::memcpy(&entry, bytes.data() + head.IndexOffSet, 4);
        return entry;
    }
    // Rewrites the size fields of image 0's head.
    void PatchDataHead(std::uint16_t width, std::uint16_t height) {
        const std::int32_t at = FirstEntry(Data());
        // The width goes in the first 16 bits of the record and the height in the next 16.
        test::PatchFile(Data(), at, width);
        test::PatchFile(Data(), at + 2, height);
    }
    // The PAK image head is encrypted, so it is decrypted, edited and encrypted again before it is
    // written back at the same offset.
    void PatchPakHead(std::uint16_t width, std::uint16_t height) {
        const std::int32_t at = FirstEntry(Pak());
        const test::TBytes bytes = test::ReadBytes(Pak());
        TPakImageInfo head{};
        std::memcpy(&head, bytes.data() + at, sizeof(head));
        DecryptImageInfo(reinterpret_cast<std::uint8_t*>(&head), kPassword);
        head.Width = width;
        head.Height = height;
        EncryptImageInfo(reinterpret_cast<std::uint8_t*>(&head), kPassword);
        test::PatchFile(Pak(), at, head);
    }

    test::TTempDir m_Dir;
};

// The 69-byte file is the header plus one byte, too short for even one 4-byte entry. The count is
// still reported as 16 Mi, but nothing is allocated, and the last image reads as absent.
TEST_F(HostileLibraryTest, DataImageCountBeyondTheFileKeepsOnlyTheEntriesItHolds) {
    TPackDataHeader head{};
    head.ImageCount = kHugeCount;
    head.IndexOffSet = sizeof(head);
    test::TBytes bytes(sizeof(head) + 1, 0);
    std::memcpy(bytes.data(), &head, sizeof(head));
    test::WriteBytes(Data(), bytes);  // 69 bytes
    const auto library = OpenProbe<TWMPackageImages>(Data());
    ASSERT_TRUE(library->Initialized());
    EXPECT_EQ(library->ImageCount(), kHugeCount);
    EXPECT_EQ(library->Slots(), 0u);
    EXPECT_EQ(library->Entries(), 0u);
    EXPECT_EQ(library->GetIndex(kHugeCount - 1), 0);
    EXPECT_EQ(library->GetCachedImage(kHugeCount - 1), nullptr);
}

TEST_F(HostileLibraryTest, PakImageCountBeyondTheFileKeepsOnlyTheEntriesItHolds) {
    mklib::WriteLibrary(Pak(), {SmallImage()}, wPak, kPassword);
    PAK_INFO info{};
    const test::TBytes bytes = test::ReadBytes(Pak());
    std::memcpy(&info, bytes.data(), sizeof(info));
    // The PAK file head is encrypted, so the count is changed in decrypted form and the head is
    // then encrypted again in place.
    DecryptPakInfo(reinterpret_cast<std::uint8_t*>(&info), kPassword);
    info.FileHead.ImageCount = kHugeCount;
    EncryptPakInfo(reinterpret_cast<std::uint8_t*>(&info), kPassword);
    test::PatchFile(Pak(), 0, info);
    const auto library = OpenProbe<TPakImages>(Pak());
    ASSERT_TRUE(library->Initialized());
    EXPECT_EQ(library->ImageCount(), kHugeCount);
    // Every 4 bytes after kPakIndexOffset could be an entry, and both the slots and the entries
    // stop at that number instead of at the claimed count.
    const auto held = (std::filesystem::file_size(Pak()) - kPakIndexOffset) / 4;
    EXPECT_EQ(library->Slots(), held);
    EXPECT_EQ(library->Entries(), held);
}

// Heads claiming far more pixels than their few stored bytes can describe; the last case is
// also the largest product of two 16-bit sizes, beyond a signed 32-bit int.
struct TClaim {
    std::uint16_t width;
    std::uint16_t height;
};

class HostileImageHeadTest : public HostileLibraryTest,
                             public testing::WithParamInterface<TClaim> {};

TEST_P(HostileImageHeadTest, DataHeadGetsNoTexture) {
    mklib::WriteLibrary(Data(), {SmallImage()}, wDATA);
    PatchDataHead(GetParam().width, GetParam().height);
    const auto library = test::OpenLibrary<TWMPackageImages>(Data());
    const TDXImage* image = library->GetCachedImage(0);
    ASSERT_NE(image, nullptr);
    // The image record exists but gets no surface, because the claimed size cannot be backed by
    // the stored bytes.
    EXPECT_EQ(image->Surface, nullptr);
}

TEST_P(HostileImageHeadTest, PakHeadGetsNoTexture) {
    mklib::WriteLibrary(Pak(), {SmallImage()}, wPak, kPassword);
    PatchPakHead(GetParam().width, GetParam().height);
    const auto library = test::OpenLibrary<TPakImages>(Pak());
    const TDXImage* image = library->GetCachedImage(0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Surface, nullptr);
}

// 4096 × 4096 is 16,777,216 pixels; 65535 × 65535 is 4,294,836,225 pixels, above the signed 32-bit
// limit of 2,147,483,647.
INSTANTIATE_TEST_SUITE_P(Claims, HostileImageHeadTest,
                         testing::Values(TClaim{4096, 4096}, TClaim{65535, 65535}),
                         [](const auto& info) {
                             // Names each case by its claimed size, such as "4096x4096".
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST(ResourceFreeMemTest, FreesASetPointerAndCountsItsSizeOff) {
    const std::int64_t before = TWMImages::MemSize();
    auto image = std::make_unique<TDXImage>();
    // The size is counted in first, so that freeing it should bring the counter back to its
    // starting value.
    TWMImages::AddMemSize(kDXImageRecordSize);
    // Resets the pointer and subtracts the given size from the shared counter.
    TWMImages::ResourceFreeMem(image, kDXImageRecordSize);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(TWMImages::MemSize(), before);
    TWMImages::ResourceFreeMem(image, kDXImageRecordSize);  // unset: nothing happens
    EXPECT_EQ(TWMImages::MemSize(), before);
}

}  // namespace
}  // namespace torvane
