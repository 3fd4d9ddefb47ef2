// Randomized hostile input against the readers and the packet framing, built
// with AddressSanitizer and UBSan: every input ends in a result, never a crash.
#include <gtest/gtest.h>

#include <random>

#include "forwarding/config/ConfigFormat.h"
#include "forwarding/config/ConfigWriter.h"
#include "forwarding/config/LinkConfig.h"
#include "forwarding/util/Base64.h"
#include "forwarding/util/ByteOrder.h"
#include "tests/forwarding/ConfigSamples.h"
#include "tests/forwarding/LinkHarness.h"

namespace morvex {
namespace {

// Every randomized reader test runs this many rounds; the config test also uses it as the bound
// that successful parses must stay under.
constexpr int kRounds = 3000;

// Half the draws return one of the eight listed values, the other half a raw 32-bit draw cast to
// int32_t. Length fields therefore meet both fixed edge values and noise.
int32_t hostileNumber(std::mt19937& random) {
    const int32_t picks[] = {0, -1, 1, 16, 468, 0x7FFFFFFF, INT32_MIN, 0x10000};
    return random() % 2 ? picks[random() % std::size(picks)] : static_cast<int32_t>(random());
}

// One named kind of damage per step: flip a byte, cut the tail, lie in a number.
void damage(std::vector<uint8_t>& bytes, std::mt19937& random) {
    // Every branch below takes a modulus by size, so an empty buffer is returned untouched instead
    // of dividing by zero.
    if (bytes.empty()) return;
    switch (random() % 3) {
        case 0:
            // XOR with 1..255 is never zero, so the picked byte always changes.
            bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1 + random() % 255);
            break;
        case 1:
            // The new size is 0..size-1, so at least one byte is always cut. For example, size 10
            // becomes 0..9.
            bytes.resize(random() % bytes.size());
            break;
        default:
            // A 32-bit write needs four bytes. An offset of 0..size-4 keeps the whole write inside
            // the buffer.
            if (bytes.size() >= 4)
                writeLe32(bytes.data() + random() % (bytes.size() - 3), hostileNumber(random));
    }
}

TEST(MorvexHostileInput, ParseConfigSurvivesRandomDamage) {
    std::mt19937 random(12345);
    // The blob is the decoded config data. It is damaged as raw bytes and re-encoded below, so the
    // Base64 layer always passes and the damage reaches the inner reader.
    const auto blob =
        *base64Decode(buildConfigData(configText(sampleConfig()), builtInConfigKey(), 2));
    int parsed = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto bytes = blob;
        for (int steps = 1 + random() % 4; steps > 0; --steps) damage(bytes, random);
        LinkConfig config;
        parsed += parseConfig(base64Encode(bytes), builtInConfigKey(), config).ok;
    }
    // At least one damaged blob must be rejected; not every one has to be.
    EXPECT_LT(parsed, kRounds);
}

TEST(MorvexHostileInput, Base64ReaderSurvivesRandomText) {
    std::mt19937 random(7);
    // The alphabet mixes Base64 letters, digits, '+', '/', padding, whitespace and two high bytes.
    const std::string alphabet = "ABCxyz019+/=\r\n \x80\xff";
    for (int round = 0; round < kRounds; ++round) {
        std::string text(random() % 40, ' ');
        for (auto& c : text) c = alphabet[random() % alphabet.size()];
        if (auto bytes = base64Decode(text)) {
            // Whatever decodes can be no longer than the text that produced it.
            EXPECT_LE(bytes->size(), text.size());
        }
    }
}

TEST(MorvexHostileInput, IpDataReaderSurvivesRandomDamage) {
    std::mt19937 random(99);
    const CipherKey key = ipKeyOf(sampleConfig());
    const auto wrapped = wrapIPData(sampleNodes(), key);
    for (int round = 0; round < kRounds; ++round) {
        auto bytes = wrapped;
        for (int steps = 1 + random() % 3; steps > 0; --steps) damage(bytes, random);
        IPData data;
        if (data.load(bytes.data(), bytes.size(), key).ok) {
            // Each loaded entry must be backed by at least 16 input bytes, so a damaged count
            // cannot yield more entries than the data holds.
            EXPECT_LE(data.size() * 16, bytes.size());
        }
    }
}

TEST(MorvexHostileInput, PacketFramingStaysInsideItsBufferOnRandomStreams) {
    std::mt19937 random(4242);
    for (int round = 0; round < 20; ++round) {
        LinkHarness h(256, true);
        h.registerAndResume();
        std::vector<uint8_t> stream;
        for (int i = 0; i < 30; ++i) {
            // A payload of 1..252 bytes plus the 4-byte length header gives packets of 5..256
            // bytes, just fitting the harness's 256-byte buffer.
            const auto p = packet(std::string(random() % 252 + 1, 'q'));
            stream.insert(stream.end(), p.begin(), p.end());
        }
        // Random bytes after the 30 valid packets make garbage framing at the end of the stream.
        for (int i = 0; i < 64; ++i) stream.push_back(static_cast<uint8_t>(random()));
        for (size_t at = 0; at < stream.size();) {
            // Pieces of 1..300 bytes cut the stream at arbitrary points, so packets arrive split
            // across sends and merged within one.
            const size_t piece = 1 + random() % 300;
            h.peerSend({stream.begin() + at, stream.begin() + std::min(at + piece, stream.size())});
            at += piece;
        }
        ::shutdown(h.peer, kStopSending);
        ASSERT_TRUE(h.waitFor([&] { return !h.closes.empty(); }));
        for (const auto& p : h.packetsSeen()) {
            ASSERT_GE(p.size(), 5u);
            ASSERT_LE(p.size(), 256u);
            // Each packet's little-endian length field counts the bytes after its own four.
            EXPECT_EQ(static_cast<size_t>(readLe32(p.data())) + 4, p.size());
        }
        // All 30 valid packets precede the garbage, so each of them must be delivered.
        EXPECT_GE(h.packetsSeen().size(), 30u);
        EXPECT_LE(h.link->received(), 256);
    }
}

}  // namespace
}  // namespace morvex
