// The micro-client protocol's message reader and its request and notice decoders.
#include <string>

#include "launcher/microclient/MiniResFrameReader.h"
#include "launcher/microclient/MiniResProtocol.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvane;
    const std::string_view text = fuzz::Text(data, size);
    TMiniResFrameReader reader;
    std::string message;
    for (std::size_t at = 0; at < text.size(); at += 97) {
        reader.Append(text.substr(at, 97));
        while (reader.Next(message)) {
            auto request = DecodeMiniResRequest(message);
            try {
                if (request) GetMiniResName(request->FileName);
            } catch (const std::exception&) {
                // a name the code page cannot carry is a clear error
            }
            DecodeMiniResNotice(message);
        }
    }
    DecodeMiniResRequest(text);
    return 0;
}
