/*
 * Tests the wire format of the resource protocol and the frame reader that cuts messages out of a
 * byte stream. A record encodes to 284 characters, and a frame adds '#' before it and '!' after
 * it, 286 in all. The reader tests feed reads of many shapes and check which requests come out,
 * how many frames were dropped, and that the buffer never holds more than one frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/microclient/MiniResFrameReader.h"
#include "launcher/microclient/MiniResProtocol.h"

namespace torvane {
namespace {

// Builds a whole frame, start and end marks included, for an image request.
std::string Frame(const std::string& name, std::int32_t index = 0) {
    return EncodeMiniResFrame(MakeMiniResRequest(rtImage, name, index));
}

TEST(MiniResProtocol, RecordsEncodeTo284CharactersAndBack) {
    const TMiniResRequest request = MakeMiniResRequest(rtSound, "Wav\\Hit.wav", 77, true);
    const std::string frame = EncodeMiniResFrame(request);
    ASSERT_EQ(frame.size(), 286u);
    EXPECT_EQ(frame.front(), '#');
    EXPECT_EQ(frame.back(), '!');
    // The body is the frame without its first and last character.
    auto decoded = DecodeMiniResRequest(std::string_view(frame).substr(1, 284));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->_Type, rtSound);
    EXPECT_EQ(decoded->Important, 1);
    EXPECT_EQ(GetMiniResName(decoded->FileName), "Wav\\Hit.wav");
    EXPECT_EQ(std::int32_t{decoded->Index}, 77);  // packed: copied, not bound

    auto notice = DecodeMiniResNotice(
        EncodeMiniResFrame(MakeMiniResNotice(MINI_LIB_REFRESH, "Data\\Hum.wzl")).substr(1, 284));
    ASSERT_TRUE(notice);
    EXPECT_EQ(std::int32_t{notice->Ident}, MINI_LIB_REFRESH);
    EXPECT_EQ(GetMiniResName(notice->FileName), "Data\\Hum.wzl");
}

// Names longer than 200 characters are cut to 200. A stored length beyond that, such as 255, also
// yields only 200 characters.
TEST(MiniResProtocol, NamesAreCutAt200Characters) {
    const auto request = MakeMiniResRequest(rtFile, std::string(300, 'x'));
    EXPECT_EQ(GetMiniResName(request.FileName), std::string(200, 'x'));
    TMiniResName lying{};
    lying.Length = 255;
    EXPECT_EQ(GetMiniResName(lying).size(), 200u);
}

// Decoding accepts only exactly 284 characters of the alphabet. One character short, one too many,
// a character outside the alphabet and a zero byte are each refused.
TEST(MiniResProtocol, MessagesThatAreNotOneRecordAreRefused) {
    const std::string good = Frame("a").substr(1, 284);
    struct Case {
        const char* what;
        std::string message;
    } cases[] = {
        {"283 characters", good.substr(0, 283)},
        {"285 characters", good + "<"},
        {"outside the alphabet", std::string(284, '~')},
        {"a zero byte", std::string(283, '<') + std::string(1, '\0')},
    };
    for (const auto& c : cases) EXPECT_FALSE(DecodeMiniResRequest(c.message)) << c.what;
}

struct ReaderCase {
    const char* what;
    std::vector<std::string> reads;
    std::vector<std::string> expected;  // names of the requests taken, in order
    // The number of frames the reader threw away.
    std::size_t dropped;
};

// Garbage outside a frame is skipped without counting as a drop. A '#' inside an open frame does
// not restart it: "#xyz" followed by a whole frame becomes one overlong body, so both are lost as
// a single drop. A frame that never ends counts once, and a run of nothing but starts drops
// nothing.
TEST(MiniResFrameReader, CutsMessagesOutOfTheStream) {
    const std::string a = Frame("A"), b = Frame("B");
    const std::string body = a.substr(1, 284);
    const ReaderCase cases[] = {
        {"two in one read", {a + b}, {"A", "B"}, 0},
        {"split over two reads", {a.substr(0, 100), a.substr(100)}, {"A"}, 0},
        {"split in every byte", {}, {"A"}, 0},
        {"garbage before the start", {"garbage!!" + a}, {"A"}, 0},
        {"283 characters, then a good one", {"#" + body.substr(1) + "!" + b}, {"B"}, 1},
        {"285 characters, then a good one", {"#" + body + "<!" + b}, {"B"}, 1},
        {"a frame start inside a frame", {"#xyz" + a}, {}, 1},
        {"no end mark ever", {"#" + std::string(100000, '<')}, {}, 1},
        {"only frame starts", {std::string(100000, '#')}, {}, 0},
    };
    for (const auto& c : cases) {
        TMiniResFrameReader reader;
        std::vector<std::string> reads = c.reads;
        // An empty reads list means frame a is fed one byte per read.
        if (reads.empty())
            for (char ch : a) reads.emplace_back(1, ch);
        std::vector<std::string> taken;
        for (const auto& piece : reads) {
            reader.Append(piece);
            std::string message;
            while (reader.Next(message))
                taken.push_back(GetMiniResName(DecodeMiniResRequest(message)->FileName));
        }
        EXPECT_EQ(taken, c.expected) << c.what;
        EXPECT_EQ(reader.Dropped(), c.dropped) << c.what;
        // However the stream looks, the buffer stays within one frame's 286 characters.
        EXPECT_LE(reader.Buffered(), 286u) << c.what;
    }
}

// 20000 frames arrive in a single read. Each call to Next yields the next frame in order, checked
// by its index, and the buffer ends empty.
TEST(MiniResFrameReader, AFloodOfMessagesInOneReadIsTakenWhole) {
    std::string flood;
    for (int i = 0; i < 20000; ++i) flood += Frame("F", i);
    TMiniResFrameReader reader;
    reader.Append(flood);
    std::string message;
    int count = 0;
    while (reader.Next(message))
        EXPECT_EQ(std::int32_t{DecodeMiniResRequest(message)->Index}, count++);
    EXPECT_EQ(count, 20000);
    EXPECT_EQ(reader.Buffered(), 0u);
}

}  // namespace
}  // namespace torvane
