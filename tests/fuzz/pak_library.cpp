// The PAK library reader on a hostile file. The input is the plain form: a 269-byte head,
// then the rest of the file; the target enciphers the head, the index entries the reader
// will decipher and every image head they point at, so the reader gets past its ciphers.
#include <cstring>
#include <vector>

#include "launcher/imagelib/ImageLibManager.h"
#include "launcher/imagelib/PakImages.h"
#include "launcher/imagelib/keylib/ImageKeyExports.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/LibraryWalk.h"
#include "tools/mklib/LibraryWriter.h"

namespace {

using namespace torvane;

constexpr const char* kPakPassword = "fuzz";

std::vector<std::uint8_t> Encipher(std::vector<std::uint8_t> file) {
    if (file.size() < sizeof(PAK_INFO)) return file;
    PAK_INFO head{};
    std::memcpy(&head, file.data(), sizeof(head));
    const std::int64_t count = std::max<std::int64_t>(head.FileHead.ImageCount, 0);
    ::EncryptPakInfo(file.data(), kPakPassword);
    const auto held = static_cast<std::size_t>(
        std::min<std::int64_t>(count, (file.size() - kPakIndexOffset) / 4));
    if (held == 0) return file;
    std::vector<std::int32_t> entries(held);
    std::memcpy(entries.data(), file.data() + kPakIndexOffset, 4 * held);
    for (std::int32_t entry : entries) {
        if (entry > 0 && static_cast<std::size_t>(entry) + 16 <= file.size())
            ::EncryptImageInfo(file.data() + entry, kPakPassword);
    }
    ::EncryptIndexInfo(entries.data(), static_cast<std::int32_t>(held), kPakPassword);
    std::memcpy(file.data() + kPakIndexOffset, entries.data(), 4 * held);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mklib::BindBuiltInImageKeys();
    fuzz::TScratch scratch;
    const auto file = scratch.File("l.pak", Encipher({data, data + size}));
    TWMImageLibManager::Instance().FPassWordList[fuzz::UpperAscii(file.string())] = kPakPassword;
    try {
        TPakImages library(nullptr);
        fuzz::WalkLibrary(library, file);
    } catch (const std::exception&) {
        // a clear error for a damaged library
    }
    return 0;
}
