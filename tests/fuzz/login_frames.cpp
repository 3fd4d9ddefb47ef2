// The "#" ... "!" framing of the login connection: the stream reader fed in pieces, and the
// one-shot frame splitter.
#include <string>

#include "launcher/account/EDcode.h"
#include "launcher/account/FrameReader.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvane;
    const std::string_view text = fuzz::Text(data, size);
    TFrameReader reader;
    std::string content;
    // Pieces of growing length, so frames straddle the pieces in many ways.
    for (std::size_t at = 0, piece = 1; at < text.size(); at += piece, ++piece) {
        reader.Append(text.substr(at, piece));
        while (reader.Next(content)) DecodeMsgHeader(content);
    }
    std::string rest;
    std::string frame;
    TakeFrame(text, '#', '!', rest, frame);
    return 0;
}
