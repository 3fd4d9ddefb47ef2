/*
 * Checks MD5 digests as upper-case hex text. MD5Text is checked against known input and digest
 * pairs, and TMD5Context is fed in pieces and reused after FinalText. FileMD5Text runs on written
 * files, including one larger than a single read, a missing path and a folder. The file cases
 * share one path in the temporary folder, named after the process number and removed after each
 * test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/MD5.h"
#include "platform/ProcessNumber.h"

namespace {

namespace fs = std::filesystem;

// Views the string's bytes without copying. The span is only valid while the string lives, so each
// caller uses it within the same expression.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct Vector {
    std::string input;
    const char* digest;
};

// The test suite of RFC 1321.
const Vector kVectors[] = {
    {"", "D41D8CD98F00B204E9800998ECF8427E"},
    {"a", "0CC175B9C0F1B6A831C399E269772661"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57EDF4A22BE3C955AC49DA2E2107B67A"},
};

class MD5File : public ::testing::Test {
protected:
    void SetUp() override {
        path_ =
            fs::temp_directory_path() / ("md5_test_" + std::to_string(platform::ProcessNumber()));
    }
    void TearDown() override { fs::remove(path_); }
    void Write(const std::string& content) { std::ofstream(path_, std::ios::binary) << content; }

    fs::path path_;
};

TEST(MD5, MatchesReferenceDigests) {
    for (const Vector& vector : kVectors) {
        EXPECT_EQ(torvane::MD5Text(Bytes(vector.input)), vector.digest) << vector.input;
    }
}

TEST(MD5, PiecesGiveTheDigestOfTheWhole) {
    const std::string text = kVectors[5].input;
    struct Split {
        const char* Name;
        std::vector<std::size_t> Cuts;  // where a piece ends, ascending
    };
    // Cuts are piece ends in ascending order. The loop feeds text[start, cut) and then the rest,
    // so {63, 65} gives pieces of 63, 2 and 15 bytes across the 64-byte block edge.
    const Split splits[] = {
        {"one piece", {}},
        {"empty piece first", {0}},
        {"single bytes at both ends", {1, 79}},
        {"at the 64-byte block boundary", {64}},
        {"around the block boundary", {63, 65}},
        {"empty pieces in between", {10, 10, 10, 70}},
        {"whole then empty", {80}},
    };
    for (const Split& split : splits) {
        torvane::TMD5Context md5;
        std::size_t start = 0;
        for (std::size_t cut : split.Cuts) {
            md5.Update(Bytes(text).subspan(start, cut - start));
            start = cut;
        }
        md5.Update(Bytes(text).subspan(start));
        EXPECT_EQ(md5.FinalText(), kVectors[5].digest) << split.Name;
    }
}

// FinalText starts the context afresh. After abc, the next digest covers only a, and a third call
// with nothing added gives the digest of empty input.
TEST(MD5, ContextStartsAfreshAfterItsDigest) {
    torvane::TMD5Context md5;
    md5.Update(Bytes("abc"));
    EXPECT_EQ(md5.FinalText(), kVectors[2].digest);
    md5.Update(Bytes("a"));
    EXPECT_EQ(md5.FinalText(), kVectors[1].digest);
    EXPECT_EQ(md5.FinalText(), kVectors[0].digest);
}

TEST_F(MD5File, FileDigestEqualsBufferDigest) {
    for (const Vector& vector : kVectors) {
        Write(vector.input);
        EXPECT_EQ(torvane::FileMD5Text(path_), vector.digest) << vector.input;
    }
}

TEST_F(MD5File, FileLargerThanOneReadIsDigestedWhole) {
    std::string content;
    // i * 7 narrowed to char gives 300000 bytes of varying value. The file digest must equal the
    // one-shot digest of the same bytes.
    for (int i = 0; i < 300000; ++i) content.push_back(static_cast<char>(i * 7));
    Write(content);
    EXPECT_EQ(torvane::FileMD5Text(path_), torvane::MD5Text(Bytes(content)));
}

TEST_F(MD5File, MissingFileIsReportedByName) {
    try {
        torvane::FileMD5Text(path_);
        ADD_FAILURE() << "no error raised";
    } catch (const std::runtime_error& error) {
        // The message must name the path in exactly this form.
        EXPECT_EQ(std::string(error.what()),
                  "cannot open " + path_.string() + " for its MD5 digest");
    }
}

TEST_F(MD5File, FolderIsReportedByName) {
    fs::create_directory(path_);
    try {
        torvane::FileMD5Text(path_);
        ADD_FAILURE() << "no error raised";
    } catch (const std::runtime_error& error) {
        // A folder must also raise runtime_error, and its text must at least contain the path.
        EXPECT_NE(std::string(error.what()).find(path_.string()), std::string::npos);
    }
}

}  // namespace
