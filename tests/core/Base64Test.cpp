/*
 * Tests EncodeBase64 and DecodeBase64 with known plain and encoded pairs in both directions and
 * with a round trip of all 256 byte values. Malformed inputs must be refused with a TBase64Error
 * whose message contains the expected phrase.
 */
#include <gtest/gtest.h>

#include "launcher/core/Base64.h"

namespace torvane {
namespace {

// Copies the characters of text as bytes, so they compare directly with the decoder's output.
std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(Base64Test, Rfc4648Vectors) {
    const std::pair<std::string_view, std::string_view> cases[] = {{"", ""},
                                                                   {"f", "Zg=="},
                                                                   {"fo", "Zm8="},
                                                                   {"foo", "Zm9v"},
                                                                   {"foob", "Zm9vYg=="},
                                                                   {"fooba", "Zm9vYmE="},
                                                                   {"foobar", "Zm9vYmFy"}};
    // Each pair is checked both ways, and the empty pair checks that no input encodes to and
    // decodes from empty text.
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(EncodeBase64(Bytes(plain)), encoded);
        EXPECT_EQ(DecodeBase64(encoded), Bytes(plain));
    }
}

TEST(Base64Test, EveryByteValueRoundTrips) {
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(DecodeBase64(EncodeBase64(all)), all);
}

TEST(Base64Test, MalformedTextIsRefused) {
    // The cases show three refusals: a length that is not a multiple of four ("Zm9v\n" is five
    // characters), padding anywhere but the end, and nonzero unused low bits in the last
    // character. For example, in "Zh==" only one byte is encoded, yet h has bits set below the
    // eight that byte uses.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Zg=", "multiple of 4"},
        {"Zm9", "multiple of 4"},
        {"Zg==Zm9v", "invalid Base64 character"},
        {"Z===", "invalid Base64 character"},
        {"====", "invalid Base64 character"},
        {"Zh==", "stray bits"},
        {"Zm9=", "stray bits"},
        {"Zm9v!A==", "invalid Base64 character"},
        {"Zm9 ", "invalid Base64 character"},
        {"Zm9v\n", "multiple of 4"},
    };
    for (const auto& [text, error] : cases) {
        try {
            DecodeBase64(text);
            // Reaching this line means the text was accepted, which every case counts as a
            // failure.
            ADD_FAILURE() << "accepted " << text;
        } catch (const TBase64Error& e) {
            EXPECT_NE(std::string(e.what()).find(error), std::string::npos)
                << text << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace torvane
