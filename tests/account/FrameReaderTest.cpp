/*
 * Tests TFrameReader, which collects bytes with Append, hands out the text between a '#' and the
 * next '!' with Next, and keeps any unfinished frame in Pending. ReadAll feeds a stream in pieces
 * and drains frames after each piece. The same expectations must therefore hold however the stream
 * is cut.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/account/FrameReader.h"

namespace torvane {
namespace {

// Feeds the stream in pieces of pieceSize bytes (0: all at once), taking frames after each.
std::vector<std::string> ReadAll(std::string_view stream, std::size_t pieceSize,
                                 TFrameReader& reader) {
    // A piece one byte longer than the stream makes the loop run once on the whole stream. An
    // empty stream runs no iteration and yields no frames.
    if (pieceSize == 0) pieceSize = stream.size() + 1;
    std::vector<std::string> frames;
    for (std::size_t at = 0; at < stream.size(); at += pieceSize) {
        reader.Append(stream.substr(at, pieceSize));
        // Frames are drained after every piece, as a receive loop would do, not only at the end.
        for (std::string content; reader.Next(content);) frames.push_back(content);
    }
    return frames;
}

// Held text starts at the last unmatched '#'. Text with no '#' before it is dropped, so "abc!"
// leaves nothing and "ab#" keeps only "#".
TEST(FrameReader, TakesFramesAndKeepsWhatIsLeft) {
    using Frames = std::vector<std::string>;
    const struct {
        std::string stream;
        Frames frames;
        std::string pending;
    } cases[] = {
        {"", {}, ""},
        {"#abc!", {"abc"}, ""},
        {"#abc!#def!", {"abc", "def"}, ""},
        {"junk#abc!tail", {"abc"}, ""},  // text before a start is dropped
        {"!#abc!", {"abc"}, ""},
        {"##abc!", {"#abc"}, ""},  // a second start is content
        {"#abc", {}, "#abc"},      // unfinished: kept from its start
        {"junk#ab", {}, "#ab"},
        {"ab#", {}, "#"},
        {"#abc!x#d", {"abc"}, "#d"},
        {"#!#a!", {"", "a"}, ""},  // an empty frame
        {"abc!", {}, ""},
        {"!", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stream);
        TFrameReader reader;
        EXPECT_EQ(ReadAll(c.stream, 0, reader), c.frames);
        EXPECT_EQ(reader.Pending(), c.pending);
    }
}

TEST(FrameReader, TakesManyFramesInOrderHoweverTheStreamIsCut) {
    std::string stream;
    std::vector<std::string> expected;
    for (int i = 0; i < 100000; ++i) {
        expected.push_back("frame" + std::to_string(i));
        stream += "#" + expected.back() + "!";
    }
    // The sizes 1, 7 and 4096 cut through frames and their markers at shifting places. The order
    // must survive every cut.
    for (const std::size_t pieceSize : {0, 1, 7, 4096, 65536}) {
        SCOPED_TRACE(pieceSize);
        TFrameReader reader;
        EXPECT_EQ(ReadAll(stream, pieceSize, reader), expected);
        EXPECT_EQ(reader.Pending(), "");
    }
}

// A frame completed by a later Append must come out after the frames already held. Here "3"
// follows "2" once the "!" arrives.
TEST(FrameReader, BytesAddedBetweenTwoFramesFollowInOrder) {
    TFrameReader reader;
    reader.Append("#1!#2!#3");
    std::string content;
    ASSERT_TRUE(reader.Next(content));
    EXPECT_EQ(content, "1");
    reader.Append("!#4!");
    std::vector<std::string> rest;
    while (reader.Next(content)) rest.push_back(content);
    EXPECT_EQ(rest, (std::vector<std::string>{"2", "3", "4"}));
}

TEST(FrameReader, DiscardAndClearDropPendingBytes) {
    TFrameReader reader;
    reader.Append("xx#abc");
    // Discard(2) removes the two leading bytes "xx". Clear then empties the rest, and the reader
    // still frames new input afterwards.
    reader.Discard(2);
    EXPECT_EQ(reader.Pending(), "#abc");
    reader.Clear();
    EXPECT_EQ(reader.Pending(), "");
    reader.Append("#d!");
    std::string content;
    ASSERT_TRUE(reader.Next(content));
    EXPECT_EQ(content, "d");
}

}  // namespace
}  // namespace torvane
