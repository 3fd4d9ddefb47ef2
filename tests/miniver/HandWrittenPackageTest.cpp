// A small version package written byte by byte from the layout tables, so that a wrong
// signature, field order or width in the reader fails here. Nothing of the package builder
// or the reader's constants is used to make it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <sstream>

#include "launcher/microclient/MiniVerPackage.h"

namespace torvane {
namespace {

using TBytes = std::vector<std::uint8_t>;

void Append(TBytes& out, std::initializer_list<std::uint8_t> bytes) {
    out.insert(out.end(), bytes);
}
void Append(TBytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

TBytes HandWrittenPackage() {
    const std::string md5A(32, 'a'), md5B(32, 'b'), md5C(32, 'c');
    TBytes raw;
    Append(raw, {0x02, 0x00, 0x00, 0x00});  // two image libraries
    // 1: "Data\Hum.wzl", a WZL block of 4 + 32 + 4 + 4 + 2 x 4 = 52 bytes.
    Append(raw, {52, 0, 0, 0, 12, 0, 0, 0});
    Append(raw, "Data\\Hum.wzl");
    Append(raw, {0xEE, 0xBB, 0xCC, 0xFF});  // 0xFFCCBBEE
    Append(raw, md5A);
    Append(raw, {10, 0, 0, 0, 2, 0, 0, 0});  // 10 images, 2 parts
    Append(raw, {5, 0, 0, 0, 9, 0, 0, 0});   // parts 0..5 and 6..9
    // 2: "Data\Items.data", a DATA block with its 68-byte header: 4 + 32 + 8 + 68 + 4 = 116.
    Append(raw, {116, 0, 0, 0, 15, 0, 0, 0});
    Append(raw, "Data\\Items.data");
    Append(raw, {0xDD, 0xCC, 0xBB, 0xFF});  // 0xFFBBCCDD
    Append(raw, md5B);
    Append(raw, {3, 0, 0, 0, 1, 0, 0, 0});
    for (int i = 0; i < 68; ++i) raw.push_back(static_cast<std::uint8_t>(i));
    Append(raw, {2, 0, 0, 0});
    // Other files: one, MD5 length first, then the name length.
    Append(raw, {1, 0, 0, 0, 32, 0, 0, 0, 9, 0, 0, 0});
    Append(raw, "Map\\0.map");
    Append(raw, md5C);
    // The digest of "pw": unsigned 16-bit length, lower-case hexadecimal.
    Append(raw, {32, 0});
    Append(raw, "8fe4c11451281c094a6578e6ddbf5eed");
    uLongf size = compressBound(raw.size());
    TBytes packed(size);
    compress(packed.data(), &size, raw.data(), raw.size());
    packed.resize(size);
    return packed;
}

TEST(HandWrittenPackage, EveryFieldLandsWhereTheLayoutPutsIt) {
    TMiniResFilePackage package;
    package.LoadPackageFromBytes(HandWrittenPackage(), "pw");
    ASSERT_TRUE(package.Inited());
    TImageFilePartInfo* wzl = nullptr;
    ASSERT_TRUE(package.TryGetImagePartInfo("Data\\Hum.wzl", wzl));
    EXPECT_EQ(wzl->Format(), wWZL);
    EXPECT_EQ(wzl->MD5(), std::string(32, 'a'));
    EXPECT_EQ(wzl->ImageCount(), 10);
    EXPECT_EQ(wzl->PartCount(), 2);
    EXPECT_EQ(wzl->GetIndexPart(5), 0);
    EXPECT_EQ(wzl->GetIndexPart(6), 1);
    std::int32_t first = 0, last = 0;
    ASSERT_TRUE(wzl->GetPartIndex(1, first, last));
    EXPECT_EQ(first, 6);
    EXPECT_EQ(last, 9);

    TImageFilePartInfo* data = nullptr;
    ASSERT_TRUE(package.TryGetImagePartInfo("Data\\Items.data", data));
    EXPECT_EQ(data->Format(), wDATA);
    EXPECT_EQ(data->ImageCount(), 3);
    EXPECT_EQ(data->PartCount(), 1);
    std::stringstream header;
    data->writeDataHeader(header);
    std::string expected;
    for (int i = 0; i < 68; ++i) expected += static_cast<char>(i);
    EXPECT_EQ(header.str(), expected);

    EXPECT_TRUE(package.IncludeFile("Map\\0.map"));
    EXPECT_EQ(package.FileCount(), 1u);
    EXPECT_EQ(package.ImageLibraryCount(), 2u);
}

TEST(HandWrittenPackage, AnotherPasswordLeavesItUnloaded) {
    TMiniResFilePackage package;
    package.LoadPackageFromBytes(HandWrittenPackage(), "PW");
    EXPECT_FALSE(package.Inited());
    EXPECT_FALSE(package.IncludeFile("Map\\0.map"));
}

}  // namespace
}  // namespace torvane
