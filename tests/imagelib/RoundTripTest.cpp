// A library cut into parts by the site builder and merged back, part by part in a shuffled
// order, into an empty game folder reads back exactly like the original.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <sstream>

#include "launcher/imagelib/ImageKeyLibrary.h"
#include "launcher/imagelib/WzlMerge.h"
#include "launcher/microclient/MiniVerPackage.h"
#include "tests/imagelib/ImageLibTestSupport.h"
#include "tools/miniver/SiteBuilder.h"
#include "tools/mklib/LibraryWriter.h"

namespace torvane {
namespace {

constexpr const char* kPakPassword = "pak-pw";

struct TKindCase {
    const char* name;
    TWZLDATAFormat format;
    const char* extension;
};

class RoundTripTest : public testing::TestWithParam<TKindCase> {
protected:
    // Runs after each kind so that the pak password added below and any bound image key library do
    // not carry into the next kind.
    void TearDown() override {
        FreePakPasswordTable();
        UnbindImageKeyLibrary();
    }
    test::TTempDir m_Dir;
};

TEST_P(RoundTripTest, MergedLibraryReadsLikeTheOriginal) {
    const auto& kind = GetParam();
    const std::string name = std::string("Data\\lib") + kind.extension;
    const auto original = m_Dir / ("client/Data/lib" + std::string(kind.extension));
    // Only the pak kind is written with a password; the others use an empty one.
    const std::string password = kind.format == wPak ? kPakPassword : "";
    mklib::WriteLibrary(original, mklib::MakeSampleImages(37, 5), kind.format, password);

    miniver::TSiteOptions options;
    options.ClientDir = m_Dir / "client";
    options.OutDir = m_Dir / "site";
    options.Password = "mini";
    // 37 images at 5 per part give ceil(37/5) = 8 parts, which the summary check below expects.
    options.ImagesPerPart = 5;
    // The entry pairs the library's backslash name with its password, separated by '|'.
    options.PakList = {name + "|" + kPakPassword};
    const auto summary = miniver::BuildSite(options);
    EXPECT_EQ(summary.Libraries, 1);
    EXPECT_EQ(summary.Parts, 8);

    TMiniResFilePackage package;
    package.LoadPackageFromFile((options.OutDir / "MiniVer.dat").string(), "mini");
    ASSERT_TRUE(package.Inited());
    TImageFilePartInfo* table = nullptr;
    // The table is looked up by the same backslash name that was given to PakList.
    ASSERT_TRUE(package.TryGetImagePartInfo(name, table));
    ASSERT_EQ(table->Format(), kind.format);

    const auto merged = m_Dir / ("game/Data/lib" + std::string(kind.extension));
    // Registers the password under the merged file's path before any part is merged; TearDown
    // frees it.
    AddPakPassword(merged.string(), kPakPassword);
    std::vector<int> order(table->PartCount());
    std::iota(order.begin(), order.end(), 0);
    // A fixed seed keeps the shuffled order the same on every run.
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    // Merges one part. It fetches the part's first and last image index and writes the format's
    // header into a stream (nothing for wzl). It then loads the part file from the site and passes
    // both to MergeImagePart with the total image count.
    auto mergePart = [&](int part) {
        std::int32_t first = 0, last = 0;
        EXPECT_TRUE(table->GetPartIndex(part, first, last));
        std::stringstream head;
        if (kind.format == wDATA) table->writeDataHeader(head);
        if (kind.format == wPak) table->writePakHeader(head);
        const auto bytes = test::ReadBytes(options.OutDir / miniver::PartPath(name, part));
        std::istringstream stream(std::string(bytes.begin(), bytes.end()));
        return MergeImagePart(merged.string(), first, last, &head, stream, table->Format(),
                              table->ImageCount());
    };
    for (int part : order) ASSERT_TRUE(mergePart(part)) << part;

    // Both files are read with the same password. They are compared record by record, so a
    // mismatch names its index.
    const auto expected = test::ReadLibraryContent(original, kind.format, password);
    const auto actual = test::ReadLibraryContent(merged, kind.format, password);
    ASSERT_EQ(actual.Records.size(), expected.Records.size());
    for (std::size_t i = 0; i < expected.Records.size(); ++i)
        EXPECT_EQ(actual.Records[i], expected.Records[i]) << i;
    EXPECT_EQ(actual.Pixels, expected.Pixels);
    EXPECT_EQ(actual.Offsets, expected.Offsets);

    // Merging a part that is already in the file is refused, and every byte of the file stays as
    // it was.
    const auto before = test::ReadBytes(merged);
    EXPECT_FALSE(mergePart(order.front()));
    EXPECT_EQ(test::ReadBytes(merged), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RoundTripTest,
                         testing::Values(TKindCase{"Wzl", wWZL, ".wzl"},
                                         TKindCase{"Data", wDATA, ".data"},
                                         TKindCase{"Pak", wPak, ".pak"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty file and a three-byte file both count as other files. Each is written under its name
// with a .z suffix and begins with the tag TVZ1.
TEST(SiteBuilderTest, OtherFilesArePackedAndListed) {
    test::TTempDir dir;
    std::filesystem::create_directories(dir / "client/Wav");
    test::WriteBytes(dir / "client/readme.txt", {});
    test::WriteBytes(dir / "client/Wav/hit.ogg", {1, 2, 3});
    miniver::TSiteOptions options;
    options.ClientDir = dir / "client";
    options.OutDir = dir / "site";
    options.Password = "pw";
    const auto summary = miniver::BuildSite(options);
    EXPECT_EQ(summary.Files, 2);
    const auto packed = test::ReadBytes(dir / "site/Wav/hit.ogg.z");
    ASSERT_GT(packed.size(), 36u);
    EXPECT_EQ(std::string(packed.begin(), packed.begin() + 4), "TVZ1");
    TMiniResFilePackage package;
    package.LoadPackageFromFile((dir / "site/MiniVer.dat").string(), "pw");
    ASSERT_TRUE(package.Inited());
    // Lookup ignores case in both the folder and the file name. A request for a .wav finds the
    // .ogg of the same name.
    EXPECT_TRUE(package.IncludeFile("wav\\HIT.ogg"));
    EXPECT_EQ(package.IncludeSoundFile("Wav\\hit.wav"), sfOgg);
}

// An output folder inside the client folder is refused with std::runtime_error.
TEST(SiteBuilderTest, RefusesAnOutputFolderInsideTheClientFolder) {
    test::TTempDir dir;
    std::filesystem::create_directories(dir / "client");
    miniver::TSiteOptions options;
    options.ClientDir = dir / "client";
    options.OutDir = dir / "client/site";
    EXPECT_THROW(miniver::BuildSite(options), std::runtime_error);
}

// A part lives in a folder named after the library's stem, inside the library's own folder, with
// the part number appended to the file name. For example, Data\X.wzl part 3 is Data/X/X.wzl3.
TEST(SiteBuilderTest, PartPathsFollowTheDownloadLayout) {
    EXPECT_EQ(miniver::PartPath("Data\\X.wzl", 3), std::filesystem::path("Data/X/X.wzl3"));
    EXPECT_EQ(miniver::PartPath("X.pak", 0), std::filesystem::path("X/X.pak0"));
}

}  // namespace
}  // namespace torvane
