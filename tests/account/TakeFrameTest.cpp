#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/account/EDcode.h"

namespace torvane {
namespace {

TEST(TakeFrame, SplitsOffTheFirstFrame) {
    const struct {
        std::string source, rest, data;
    } cases[] = {
        {"", "", ""},
        {"#abc!", "", "abc"},
        {"#abc!#def!", "#def!", "abc"},
        {"junk#abc!tail", "tail", "abc"},
        {"!#abc!", "", "abc"},
        {"##abc!", "", "#abc"},
        {"#abc", "#abc", ""},    // incomplete: kept with its start for the next read
        {"junk#ab", "#ab", ""},  // text before the start is dropped
        {"ab#", "#", ""},        // a start at the very end is kept
        {"#", "#", ""},          // a lone start is kept
        {"#!", "", ""},          // an empty frame
        {"abc", "", ""},         // text without a start is dropped
        {"abc!", "", ""},
        {"!", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        std::string rest = "old", data = "old";
        TakeFrame(c.source, '#', '!', rest, data);
        EXPECT_EQ(rest, c.rest);
        EXPECT_EQ(data, c.data);
    }
}

TEST(TakeFrame, AcceptsItsSourceAsTheRestStorage) {
    std::string buffer = "xx#abc!#def";
    std::string data;
    TakeFrame(buffer, '#', '!', buffer, data);
    EXPECT_EQ(data, "abc");
    EXPECT_EQ(buffer, "#def");
}

// The receive loop of the login connection: frames are taken while the buffer holds an end.
class FrameReader {
public:
    std::vector<std::string> Read(std::string_view chunk) {
        std::vector<std::string> frames;
        buffer_.append(chunk);
        while (buffer_.size() >= 2 && buffer_.find('!') != std::string::npos) {
            std::string data;
            TakeFrame(buffer_, '#', '!', buffer_, data);
            if (!data.empty()) frames.push_back(data);
        }
        return frames;
    }

private:
    std::string buffer_;
};

TEST(TakeFrame, JoinsAFrameSplitOverTwoReads) {
    FrameReader reader;
    EXPECT_TRUE(reader.Read("#abc").empty());
    EXPECT_EQ(reader.Read("def!"), std::vector<std::string>{"abcdef"});
}

TEST(TakeFrame, TakesTwoFramesOfOneReadInOrder) {
    FrameReader reader;
    EXPECT_EQ(reader.Read("noise#one!#two!"), (std::vector<std::string>{"one", "two"}));
}

TEST(TakeFrame, KeepsALoneStartForTheNextRead) {
    FrameReader reader;
    EXPECT_TRUE(reader.Read("#").empty());
    EXPECT_EQ(reader.Read("x!"), std::vector<std::string>{"x"});
}

}  // namespace
}  // namespace torvane
