// The embedded-file block of a packed launcher, released into a scratch game folder.
#include <sstream>

#include "launcher/update/EmbeddedFiles.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvane;
    fuzz::TScratch scratch;
    std::istringstream block(std::string(fuzz::Text(data, size)));
    try {
        ReleaseEmbeddedFiles(block, size, {(scratch.Path() / "game").string(), "res"});
    } catch (const std::exception&) {
        // a clear error for a damaged block
    }
    return 0;
}
