// The digest computed on the hashing thread equals the digest of the whole, however the
// bytes arrive, and an unfinished digest ends without hanging.
#include <gtest/gtest.h>

#include "common/MD5.h"
#include "launcher/update/BackgroundMD5.h"

namespace torvane {
namespace {

std::vector<std::uint8_t> Bytes(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 >> 3);
    return bytes;
}

TEST(BackgroundMD5Test, DigestOfBlocksEqualsTheDigestOfTheWhole) {
    struct Case {
        std::size_t size, block;
    } cases[] = {
        {0, 1},
        {3, 1},
        {TBackgroundMD5::kChunkSize, TBackgroundMD5::kChunkSize},
        {TBackgroundMD5::kChunkSize + 1, 16384},
        // More chunks than may wait at once: the producer waits for the hashing.
        {(TBackgroundMD5::kMaxQueuedChunks * 3 + 1) * TBackgroundMD5::kChunkSize + 77, 100000},
    };
    for (const Case& c : cases) {
        const auto bytes = Bytes(c.size);
        TBackgroundMD5 digest;
        for (std::size_t at = 0; at < bytes.size(); at += c.block)
            digest.Update(std::span(bytes).subspan(at, std::min(c.block, bytes.size() - at)));
        EXPECT_EQ(digest.FinalText(), MD5Text(bytes)) << c.size << " in blocks of " << c.block;
    }
    EXPECT_EQ(TBackgroundMD5().FinalText(), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(BackgroundMD5Test, AnAbandonedDigestEnds) {
    const auto bytes = Bytes(TBackgroundMD5::kChunkSize * 20);
    TBackgroundMD5 digest;
    digest.Update(bytes);
}

}  // namespace
}  // namespace torvane
