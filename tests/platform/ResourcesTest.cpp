/*
 * Checks platform::FindResource against files embedded in the test program. It expects contents
 * equal to the source files, names matched regardless of letter case, a 3 MiB file kept whole, an
 * empty file found as empty, and no value for unknown or empty names.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/Resources.h"

namespace {

std::vector<std::uint8_t> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies a span into a vector so gtest can compare it with, and print it beside, the file's bytes.
std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> span) {
    return {span.begin(), span.end()};
}

TEST(Resources, EmbeddedFileIsFoundByName) {
    const auto resource = platform::FindResource("MIRFILE");
    ASSERT_TRUE(resource.has_value());
    EXPECT_EQ(Bytes(*resource), ReadFile(SAMPLE_RESOURCE_PATH));
}

TEST(Resources, NamesIgnoreCase) {
    const auto resource = platform::FindResource("mirFile");
    ASSERT_TRUE(resource.has_value());
    // Both spellings must lead to the very same bytes in memory, not to two copies.
    EXPECT_EQ(resource->data(), platform::FindResource("MIRFILE")->data());
}

TEST(Resources, LargeFileIsEmbeddedWhole) {
    const auto resource = platform::FindResource("LARGE");
    ASSERT_TRUE(resource.has_value());
    // 3 * 1024 * 1024 = 3,145,728 bytes, checked before the full content comparison.
    EXPECT_EQ(resource->size(), 3u * 1024 * 1024);
    EXPECT_EQ(Bytes(*resource), ReadFile(LARGE_RESOURCE_PATH));
}

TEST(Resources, EmptyFileIsFoundAndEmpty) {
    const auto resource = platform::FindResource("EMPTY");
    ASSERT_TRUE(resource.has_value());
    EXPECT_TRUE(resource->empty());
}

TEST(Resources, UnknownNameIsNotFound) {
    EXPECT_FALSE(platform::FindResource("DXDLL32").has_value());
    // An empty name must give no value instead of matching any entry.
    EXPECT_FALSE(platform::FindResource("").has_value());
}

}  // namespace
