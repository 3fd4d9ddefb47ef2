// The request and notice records and their frames against bytes laid out by hand from the
// record tables, encoded by a reference written here from the description of the 6-bit
// text encoding. A wrong offset, width, constant or alphabet fails here, which round trips
// through the same structs cannot show.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "launcher/microclient/MiniResProtocol.h"

namespace torvane {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Each byte XORed with 0x57; per group of three, four characters; 60 added to each.
std::string Reference6Bit(const TBytes& bytes) {
    std::string out;
    const auto put = [&](int value) { out += static_cast<char>(value + 60); };
    const auto high = [](int c) { return ((c >> 4) & 0xF) << 2 | (c & 3); };
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const int c1 = bytes[i] ^ 0x57, c2 = bytes[i + 1] ^ 0x57, c3 = bytes[i + 2] ^ 0x57;
        put(high(c1));
        put(high(c2));
        put(c3 & 0x3F);
        put(((c3 >> 6) & 3) << 4 | ((c1 >> 2) & 3) << 2 | ((c2 >> 2) & 3));
    }
    if (bytes.size() - i == 1) {
        const int c1 = bytes[i] ^ 0x57;
        put(high(c1));
        put((c1 >> 2) & 3);
    } else if (bytes.size() - i == 2) {
        const int c1 = bytes[i] ^ 0x57, c2 = bytes[i + 1] ^ 0x57;
        put(high(c1));
        put(high(c2));
        put(((c1 >> 2) & 3) << 2 | ((c2 >> 2) & 3));
    }
    return out;
}

void PutName(TBytes& record, std::size_t at, std::string_view name) {
    record[at] = static_cast<std::uint8_t>(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) record[at + 1 + i] = name[i];
}

// The reference itself, against characters worked out by hand.
TEST(HandWrittenRecords, ReferenceEncodingOfShortRuns) {
    EXPECT_EQ(Reference6Bit({0x57, 0x57, 0x57}), "<<<<");
    EXPECT_EQ(Reference6Bit({0x00}), "S=");
    EXPECT_EQ(Reference6Bit({0x57, 0x57}), "<<<");
}

TEST(HandWrittenRecords, ARequestOf213Bytes) {
    TBytes record(213, 0);
    record[0] = 2;  // rtSound
    record[1] = 1;  // urgent
    PutName(record, 2, "Wav\\Hit.wav");
    record[203] = 0xFE;  // Index -2
    record[204] = 0xFF;
    record[205] = 0xFF;
    record[206] = 0xFF;
    record[207] = 0x34;  // FailCount 0x1234
    record[208] = 0x12;
    record[209] = 0xD4;  // Data, ignored on receipt
    record[210] = 0xC3;
    record[211] = 0xB2;
    record[212] = 0xA1;
    const std::string text = Reference6Bit(record);
    ASSERT_EQ(text.size(), 284u);

    const auto decoded = DecodeMiniResRequest(text);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->_Type, rtSound);
    EXPECT_EQ(decoded->Important, 1);
    EXPECT_EQ(GetMiniResName(decoded->FileName), "Wav\\Hit.wav");
    EXPECT_EQ(std::int32_t{decoded->Index}, -2);
    EXPECT_EQ(std::uint16_t{decoded->FailCount}, 0x1234);

    TBytes made = record;
    std::fill(made.begin() + 207, made.end(), 0);  // a fresh request: no failures, no data
    EXPECT_EQ(EncodeMiniResFrame(MakeMiniResRequest(rtSound, "Wav\\Hit.wav", -2, true)),
              "#" + Reference6Bit(made) + "!");
}

TEST(HandWrittenRecords, NoticesOfEveryKind) {
    const std::pair<std::int32_t, TBytes> kinds[] = {
        {MINI_FILE_READY, {0x15, 0x27, 0, 0}},      // 10005
        {MINI_LIB_REFRESH, {0x16, 0x27, 0, 0}},     // 10006
        {MINI_LAUNCHER_CLOSE, {0x24, 0x27, 0, 0}},  // 10020
    };
    for (const auto& [ident, identBytes] : kinds) {
        TBytes record(213, 0);
        std::copy(identBytes.begin(), identBytes.end(), record.begin());
        const std::string name = ident == MINI_LAUNCHER_CLOSE ? "" : "Data\\Hum.wzl";
        PutName(record, 4, name);
        EXPECT_EQ(EncodeMiniResFrame(MakeMiniResNotice(ident, name)),
                  "#" + Reference6Bit(record) + "!")
            << ident;
    }
}

}  // namespace
}  // namespace torvane
