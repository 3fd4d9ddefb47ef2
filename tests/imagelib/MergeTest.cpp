/*
 * Checks MergeImagePart, which writes one part stream of consecutive image records into a WZL,
 * DATA or PAK library and builds the library from a head stream when it does not exist yet.
 * MergeTest runs each case for all three formats against sub/lib.* in a temporary folder, binding
 * the built-in image keys for every test. Entries reads the 30-entry index back from wherever the
 * format keeps it, and Snapshot captures every byte, including the .wzx index for WZL, so refused
 * or failed merges can be shown to change nothing. Failed writes are forced by running the merge
 * in a forked child under RLIMIT_FSIZE. MergeLayoutTest adds format-specific checks on header
 * fields, on where DATA records and the index end up, and on damaged or oversized libraries.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <sstream>

#include "launcher/imagelib/ImageKeyLibrary.h"
#include "launcher/imagelib/StreamIO.h"
#include "launcher/imagelib/WMPackageImages.h"
#include "launcher/imagelib/WzlMerge.h"
#include "tests/imagelib/ImageLibTestSupport.h"
#include "tools/miniver/MiniVerBuilder.h"
#include "tools/mklib/LibraryWriter.h"

namespace torvane {
namespace {

using test::TBytes;

// Every head stream and every Entries read uses this count, so index positions 0 to 29 exist.
constexpr std::int32_t kCount = 30;

TBytes Record(int image, std::size_t size = 40) {
    TBytes record(size);
    // Each byte depends on both the image and its position, which lets tests tell records apart;
    // for example, image 2 byte 3 is 2*31+3 = 65, truncated to 8 bits.
    for (std::size_t i = 0; i < size; ++i) record[i] = static_cast<std::uint8_t>(image * 31 + i);
    return record;
}

std::string PartStream(std::int32_t first, std::int32_t last) {
    std::vector<TBytes> records;
    // Record i is 20+i bytes long, so part 10..19 holds records of 30 to 39 bytes, 345 bytes in
    // all.
    for (int i = first; i <= last; ++i) records.push_back(Record(i, 20 + i));
    const TBytes bytes = miniver::BuildPartStream(records);
    return {bytes.begin(), bytes.end()};
}

std::string HeadStream(TWZLDATAFormat format, std::int32_t count = kCount) {
    return mklib::NewLibraryHead(format, count);
}

// These values are the child's exit codes; MergeUnderFileSizeLimit returns -1 if the child did not
// exit normally.
enum TChildOutcome { kMerged = 0, kRefused = 1, kThrew = 2 };

// Runs `merge` in a child process whose files cannot grow beyond `limit` bytes.
int MergeUnderFileSizeLimit(rlim_t limit, const std::function<bool()>& merge) {
    // Forking confines the file-size limit and any crash to the child, so the test process and its
    // later merges are unaffected.
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails with EFBIG instead
        const rlimit fileSize{limit, limit};
        // Both the soft and the hard limit are set, so the child cannot raise its own limit again.
        setrlimit(RLIMIT_FSIZE, &fileSize);
        // Starting at kThrew means a std::exception from merge() leaves this outcome unchanged.
        int outcome = kThrew;
        try {
            outcome = merge() ? kMerged : kRefused;
        } catch (const std::exception&) {
        }
        // _exit skips atexit handlers and the child's destructors, so the child does not delete
        // the shared temporary folder or run the test framework's exit steps.
        _exit(outcome);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class MergeTest : public testing::TestWithParam<TWZLDATAFormat> {
protected:
    void SetUp() override { mklib::BindBuiltInImageKeys(); }
    void TearDown() override { UnbindImageKeyLibrary(); }

    std::filesystem::path Library(TWZLDATAFormat format) const {
        // Nothing here creates the sub folder, so a successful first merge shows MergeImagePart
        // creates it.
        return m_Dir / (format == wWZL    ? "sub/lib.wzl"
                        : format == wDATA ? "sub/lib.data"
                                          : "sub/lib.pak");
    }
    bool Merge(TWZLDATAFormat format, std::int32_t first, std::int32_t last,
               const std::string& part) {
        // Each call builds a fresh head for kCount images, and MergeImagePart receives that head
        // by pointer.
        std::istringstream head(HeadStream(format));
        std::istringstream stream(part);
        return MergeImagePart(Library(format).string(), first, last, &head, stream, format, kCount);
    }
    // The whole index as the merge sees it.
    std::vector<std::int32_t> Entries(TWZLDATAFormat format) const {
        // WZL keeps its index in the .wzx file beside the library, starting at offset 48.
        const auto file = format == wWZL
                              ? std::filesystem::path(Library(format)).replace_extension(".wzx")
                              : Library(format);
        std::ifstream in(file, std::ios::binary);
        std::int64_t at = 48;
        // DATA stores the index position in its file header, while PAK uses the fixed
        // kPakIndexOffset.
        if (format == wDATA) at = TWMPackageImages::ReadFileHeader(in).IndexOffSet;
        if (format == wPak) at = kPakIndexOffset;
        std::vector<std::int32_t> entries(kCount);
        in.seekg(at);
        in.read(reinterpret_cast<char*>(entries.data()), 4 * kCount);
        // PAK index entries are enciphered on disk; these merges pass no password, so the empty
        // one is used to decipher them.
        if (format == wPak) DecryptIndexInfo(entries.data(), kCount, "");
        return entries;
    }
    TBytes Snapshot(TWZLDATAFormat format) const {
        TBytes all = test::ReadBytes(Library(format));
        // For WZL the .wzx bytes are appended, so a change to either file shows up in the
        // comparison.
        if (format == wWZL) {
            const TBytes index =
                test::ReadBytes(std::filesystem::path(Library(format)).replace_extension(".wzx"));
            all.insert(all.end(), index.begin(), index.end());
        }
        return all;
    }

    test::TTempDir m_Dir;
};

TEST_P(MergeTest, NewLibraryHoldsThePartAndMinusOneElsewhere) {
    const auto format = GetParam();
    ASSERT_TRUE(Merge(format, 10, 19, PartStream(10, 19)));
    const auto entries = Entries(format);
    for (int i = 0; i < kCount; ++i) {
        // Positions outside the merged range 10..19 must still read -1, meaning no record.
        if (i < 10 || i > 19) {
            EXPECT_EQ(entries[i], -1) << i;
            continue;
        }
        const TBytes stored = test::ReadBytes(Library(format));
        const TBytes expected = Record(i, 20 + i);
        // Bounds check first, so the comparison below cannot read past the end of the file.
        ASSERT_LE(entries[i] + expected.size(), stored.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), stored.begin() + entries[i])) << i;
    }
}

TEST_P(MergeTest, MergingAPartTwiceIsRefusedAndChangesNoByte) {
    const auto format = GetParam();
    ASSERT_TRUE(Merge(format, 0, 9, PartStream(0, 9)));
    const TBytes before = Snapshot(format);
    // Merging the same range again is refused, and so is the overlapping range 5..12.
    EXPECT_FALSE(Merge(format, 0, 9, PartStream(0, 9)));
    EXPECT_FALSE(Merge(format, 5, 12, PartStream(5, 12)));
    EXPECT_EQ(Snapshot(format), before);
}

TEST_P(MergeTest, RangesOutsideTheLibraryAreRefusedWithoutAFile) {
    const auto format = GetParam();
    // Range 25..30 passes the last index 29, -1 is negative, and 5..4 is reversed; all three are
    // refused before any file is created.
    EXPECT_FALSE(Merge(format, 25, 30, PartStream(25, 30)));
    EXPECT_FALSE(Merge(format, -1, 3, PartStream(0, 3)));
    EXPECT_FALSE(Merge(format, 5, 4, PartStream(5, 5)));
    EXPECT_FALSE(std::filesystem::exists(Library(format)));
}

TEST_P(MergeTest, WrongSignatureIsRefusedBeforeAnyFileExists) {
    const auto format = GetParam();
    std::string part = PartStream(0, 9);
    // Damaging the first byte of the part must make the merge throw before the library file is
    // created.
    part[0] = 'X';
    try {
        Merge(format, 0, 9, part);
        FAIL();
    } catch (const TMergeError& error) {
        EXPECT_STREQ(error.what(), "校验失败 Part !");
    }
    EXPECT_FALSE(std::filesystem::exists(Library(format)));
    // A good part merges afterwards, which shows the refused merge left nothing behind.
    EXPECT_TRUE(Merge(format, 0, 9, PartStream(0, 9)));
}

TEST_P(MergeTest, EmptyImagesAndAnEarlyEndGiveEntryZero) {
    const auto format = GetParam();
    std::string part = PartStream(0, 2);
    const std::int32_t zero = 0;
    // Records 0..2 are followed by a zero length for image 3 and then two bytes of a cut length
    // for image 4.
    part.append(reinterpret_cast<const char*>(&zero), 4);  // image 3 is empty
    part.append("\x05\x00", 2);                            // image 4: a cut length field
    ASSERT_TRUE(Merge(format, 0, 6, part));
    const auto entries = Entries(format);
    EXPECT_GT(entries[2], 0);
    EXPECT_EQ(entries[3], 0);
    EXPECT_EQ(entries[4], 0);
    // Images 3 to 6 are in range but have no data, so they get entry 0; image 7 is outside the
    // range and stays -1.
    EXPECT_EQ(entries[6], 0);
    EXPECT_EQ(entries[7], -1);
}

TEST_P(MergeTest, TruncatedRecordLeavesTheLibraryAsItWas) {
    const auto format = GetParam();
    ASSERT_TRUE(Merge(format, 0, 9, PartStream(0, 9)));
    const TBytes before = Snapshot(format);
    std::string part = PartStream(10, 19);
    // Removing 5 bytes cuts the last record, so the read error comes mid-part, after earlier
    // records of the part have been read.
    part.resize(part.size() - 5);
    try {
        Merge(format, 10, 19, part);
        FAIL();
    } catch (const TStreamReadError& error) {
        EXPECT_NE(std::string(error.what()).find("Stream read error: part data of"),
                  std::string::npos);
    }
    EXPECT_EQ(Snapshot(format), before);
    // The same range can still be merged, so the failed attempt did not mark it as present.
    EXPECT_TRUE(Merge(format, 10, 19, PartStream(10, 19)));
}

TEST_P(MergeTest, TruncatedFirstPartLeavesANewLibraryMergeable) {
    const auto format = GetParam();
    std::string part = PartStream(0, 9);
    part.resize(part.size() - 5);
    // A failed first merge must not leave a half-made library that would refuse the retry.
    EXPECT_THROW(Merge(format, 0, 9, part), TStreamReadError);
    ASSERT_TRUE(Merge(format, 0, 9, PartStream(0, 9)));
    const auto entries = Entries(format);
    EXPECT_GT(entries[9], 0);
    EXPECT_EQ(entries[10], -1);
}

TEST_P(MergeTest, NegativeRecordLengthIsAnError) {
    const auto format = GetParam();
    // Keeps the leading four bytes of a valid part and follows them with a record length of -8.
    std::string part = PartStream(0, 0).substr(0, 4);
    const std::int32_t negative = -8;
    part.append(reinterpret_cast<const char*>(&negative), 4);
    EXPECT_THROW(Merge(format, 0, 0, part), TMergeError);
}

TEST_P(MergeTest, FailedWriteLeavesTheLibraryAsItWas) {
    const auto format = GetParam();
    ASSERT_TRUE(Merge(format, 0, 9, PartStream(0, 9)));
    const TBytes before = Snapshot(format);
    // With only 50 bytes of room, part 10..19 (345 record bytes) cannot fit, so a write in the
    // child fails with EFBIG.
    const auto limit = std::filesystem::file_size(Library(format)) + 50;
    EXPECT_EQ(
        MergeUnderFileSizeLimit(limit, [&] { return Merge(format, 10, 19, PartStream(10, 19)); }),
        kThrew);
    EXPECT_EQ(Snapshot(format), before);
    ASSERT_TRUE(Merge(format, 10, 19, PartStream(10, 19)));
    EXPECT_GT(Entries(format)[19], 0);
}

TEST_P(MergeTest, FailedWriteOfTheFirstPartLeavesNoLibrary) {
    const auto format = GetParam();
    // A 300-byte limit stops the new library partway; afterwards neither the library nor its .wzx
    // may exist.
    EXPECT_EQ(MergeUnderFileSizeLimit(300, [&] { return Merge(format, 0, 9, PartStream(0, 9)); }),
              kThrew);
    EXPECT_FALSE(std::filesystem::exists(Library(format)));
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(Library(format)).replace_extension(".wzx")));
    ASSERT_TRUE(Merge(format, 0, 9, PartStream(0, 9)));
    // After the retry, only 0..9 are filled, so entry 10 reads -1.
    EXPECT_EQ(Entries(format)[10], -1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MergeTest, testing::Values(wWZL, wDATA, wPak), [](const auto& info) {
        return std::string(info.param == wWZL ? "Wzl" : info.param == wDATA ? "Data" : "Pak");
    });

// Reuses the fixture without the format parameter, so each test names its format explicitly.
class MergeLayoutTest : public MergeTest {};

TEST_F(MergeLayoutTest, NewWzlHeadCarriesTheTitleAndCount) {
    ASSERT_TRUE(Merge(wWZL, 0, 0, PartStream(0, 0)));
    const TBytes bytes = test::ReadBytes(Library(wWZL));
    TWZLImageHeader head{};
    std::memcpy(&head, bytes.data(), sizeof(head));
    // Title[0] holds the length 24, and the 24 title characters follow it.
    EXPECT_EQ(head.Title[0], 24);
    EXPECT_EQ(std::string(head.Title + 1, 24), "Q7GameEngineMiniResource");
    // The unary plus yields a plain value, so EXPECT_EQ does not bind a reference to the header
    // field itself.
    EXPECT_EQ(+head.IndexCount, kCount);
    EXPECT_EQ(+head.ColorCount + head.VerFlag1, 0);
}

TEST_F(MergeLayoutTest, DataPartTwoBeforePartOne) {
    ASSERT_TRUE(Merge(wDATA, 10, 19, PartStream(10, 19)));
    const auto size1 = std::filesystem::file_size(Library(wDATA));
    std::int32_t indexOffset = 0;
    {
        std::ifstream in(Library(wDATA), std::ios::binary);
        indexOffset = TWMPackageImages::ReadFileHeader(in).IndexOffSet;
    }
    // In a new DATA library the index is the last thing in the file: its offset plus 30 four-byte
    // entries equals the file size.
    EXPECT_EQ(indexOffset + 4 * kCount, static_cast<std::int64_t>(size1));
    ASSERT_TRUE(Merge(wDATA, 0, 9, PartStream(0, 9)));
    std::ifstream in(Library(wDATA), std::ios::binary);
    // The second merge leaves the index where it was and puts part 0..9 after it.
    EXPECT_EQ(+TWMPackageImages::ReadFileHeader(in).IndexOffSet, indexOffset);
    const auto entries = Entries(wDATA);
    // Image 0 starts exactly at the old end of the file, and image 10 stays before the index.
    EXPECT_EQ(entries[0], static_cast<std::int32_t>(size1));  // after the index
    EXPECT_LT(entries[10], indexOffset);
}

TEST_F(MergeLayoutTest, ShortDataIndexResetsTheLibrary) {
    ASSERT_TRUE(Merge(wDATA, 0, 9, PartStream(0, 9)));
    // Cutting 4 bytes leaves the DATA index one entry short, and the next merge then starts the
    // library over.
    std::filesystem::resize_file(Library(wDATA), std::filesystem::file_size(Library(wDATA)) - 4);
    ASSERT_TRUE(Merge(wDATA, 10, 19, PartStream(10, 19)));
    const auto entries = Entries(wDATA);
    // After the reset, the earlier part 0..9 is no longer indexed.
    EXPECT_EQ(entries[0], -1);
    EXPECT_EQ(entries[10], 68);
}

TEST_F(MergeLayoutTest, ShortPakIndexResetsTheLibrary) {
    ASSERT_TRUE(Merge(wPak, 0, 9, PartStream(0, 9)));
    // Only two PAK index entries survive the cut, and the merge then rebuilds the library.
    std::filesystem::resize_file(Library(wPak), kPakIndexOffset + 8);
    ASSERT_TRUE(Merge(wPak, 10, 19, PartStream(10, 19)));
    const auto entries = Entries(wPak);
    EXPECT_EQ(entries[0], -1);
    // The new record 10 follows a full 30-entry index, at kPakIndexOffset + 120.
    EXPECT_EQ(entries[10], kPakIndexOffset + 4 * kCount);
}

TEST_F(MergeLayoutTest, DataIndexOffsetZeroIsTheIndexAfterTheHeader) {
    // Header, index, one record; the header leaves IndexOffSet 0 as the readers allow.
    const auto file = Library(wDATA);
    std::filesystem::create_directories(file.parent_path());
    TPackDataHeader head{};
    head.ImageCount = kCount;
    std::vector<std::int32_t> entries(kCount, -1);
    // Record 0 sits right after the header and the 30-entry index.
    entries[0] = sizeof(head) + 4 * kCount;
    const TBytes record = Record(0, 20);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&head), sizeof(head));
        out.write(reinterpret_cast<const char*>(entries.data()), 4 * kCount);
        out.write(reinterpret_cast<const char*>(record.data()), record.size());
    }
    ASSERT_TRUE(Merge(wDATA, 10, 19, PartStream(10, 19)));
    // The launcher's reader must still find record 0 where the hand-written index put it, with the
    // new part added.
    const auto library = test::OpenLibrary<TWMPackageImages>(file);
    EXPECT_EQ(library->GetIndex(0), entries[0]);
    EXPECT_EQ(library->GetIndex(1), -1);
    const TBytes stored = test::ReadBytes(file);
    for (int i : {0, 10, 19}) {
        const TBytes expected = i == 0 ? record : Record(i, 20 + i);
        const std::int32_t at = library->GetIndex(i);
        ASSERT_GT(at, 0) << i;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), stored.begin() + at)) << i;
    }
}

TEST_F(MergeLayoutTest, DataLibraryCountingFewerImagesGrowsWithoutOverwritingRecords) {
    // A library of 10 images whose records also follow its index: part 5-9, then 0-4.
    const auto merge = [&](std::int32_t first, std::int32_t last, std::int32_t count) {
        // The head and the merge both use the image count of each call, so a library first made
        // for 10 images is later merged with count 30.
        std::istringstream head(HeadStream(wDATA, count));
        std::istringstream part(PartStream(first, last));
        return MergeImagePart(Library(wDATA).string(), first, last, &head, part, wDATA, count);
    };
    ASSERT_TRUE(merge(5, 9, 10));
    ASSERT_TRUE(merge(0, 4, 10));
    ASSERT_TRUE(merge(10, 19, kCount));
    const auto library = test::OpenLibrary<TWMPackageImages>(Library(wDATA));
    // The third merge grows the library to the full 30 images.
    EXPECT_EQ(library->ImageCount(), kCount);
    const TBytes stored = test::ReadBytes(Library(wDATA));
    for (int i = 0; i < 20; ++i) {
        const TBytes expected = Record(i, 20 + i);
        const std::int32_t at = library->GetIndex(i);
        ASSERT_GT(at, 0) << i;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), stored.begin() + at)) << i;
    }
    // Image 20 is still absent, and 20..29 can still be merged into the grown library.
    EXPECT_EQ(library->GetIndex(20), -1);
    EXPECT_TRUE(merge(20, 29, kCount));
}

TEST_F(MergeLayoutTest, PakLibraryCountingFewerImagesIsRefusedUnchanged) {
    std::istringstream head(HeadStream(wPak, 10));
    std::istringstream part(PartStream(0, 9));
    // This PAK library is made for 10 images; merging with count 30 must throw and change no byte.
    ASSERT_TRUE(MergeImagePart(Library(wPak).string(), 0, 9, &head, part, wPak, 10));
    const TBytes before = Snapshot(wPak);
    EXPECT_THROW(Merge(wPak, 10, 19, PartStream(10, 19)), TMergeError);
    EXPECT_EQ(Snapshot(wPak), before);
}

TEST_F(MergeLayoutTest, PakMergeWithoutKeyLibraryFailsBeforeWriting) {
    // With the key library unbound, the PAK index cannot be enciphered, so the merge throws before
    // anything is written.
    UnbindImageKeyLibrary();
    try {
        Merge(wPak, 0, 9, PartStream(0, 9));
        FAIL();
    } catch (const TImageKeyError& error) {
        EXPECT_STREQ(error.what(), "image key library: DecryptIndexInfo is not available");
    }
    EXPECT_FALSE(std::filesystem::exists(Library(wPak)));
}

TEST_F(MergeLayoutTest, ShortHeadOfANewDataLibraryCreatesNoFile) {
    // A 20-byte head is too short for a DATA header, so reading it throws before the file is
    // created.
    std::istringstream head(std::string(20, 'h'));
    std::istringstream part(PartStream(0, 0));
    EXPECT_THROW(MergeImagePart(Library(wDATA).string(), 0, 0, &head, part, wDATA, kCount),
                 TStreamReadError);
    EXPECT_FALSE(std::filesystem::exists(Library(wDATA)));
}

TEST_F(MergeLayoutTest, LibraryCannotGrowPast2GiB) {
    // A sparse DATA library whose index sits just below 2 GiB.
    const auto file = Library(wDATA);
    std::filesystem::create_directories(file.parent_path());
    TPackDataHeader head{};
    head.ImageCount = kCount;
    // 0x7FFFFF00 is 256 bytes below 2 GiB; seekp past the header leaves a gap, so the file is
    // large on paper but takes little space.
    head.IndexOffSet = 0x7FFFFF00;
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&head), sizeof(head));
        const std::vector<std::int32_t> missing(kCount, -1);
        out.seekp(head.IndexOffSet);
        out.write(reinterpret_cast<const char*>(missing.data()), 4 * kCount);
    }
    const auto size = std::filesystem::file_size(file);
    try {
        // The 120-byte index ends 136 bytes below 2 GiB, and part 0..9 carries 245 record bytes,
        // so the library would cross the limit.
        Merge(wDATA, 0, 9, PartStream(0, 9));
        FAIL();
    } catch (const TMergeError& error) {
        EXPECT_NE(std::string(error.what()).find("Image library would grow past 2 GiB"),
                  std::string::npos);
    }
    // The refusal leaves the file size and the empty index entry as they were.
    EXPECT_EQ(std::filesystem::file_size(file), size);
    EXPECT_EQ(Entries(wDATA)[0], -1);
}

}  // namespace
}  // namespace torvane
