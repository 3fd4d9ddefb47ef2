/*
 * Converts between skin files and the bytes stored in the launcher executable. Encoding packs the
 * files, compresses them and enciphers them. Decoding undoes these steps in reverse order and
 * names the layer that failed. ReadSkinData finds the stored bytes through the launcher's
 * configuration record.
 */
#include "launcher/ui/skin/SkinData.h"

#include <fstream>

#include "launcher/core/LauncherConfigBlock.h"
#include "launcher/core/uEDCode.h"
#include "launcher/ui/Zlib.h"
#include "launcher/ui/skin/SkinPassword.h"

namespace torvane {

std::vector<std::uint8_t> EncodeSkinData(const TSkinFiles& files) {
    return EncryptStreamWith(ZlibCompress(WriteSkinPackage(files)), built_in::kSkinPassword);
}

TSkinFiles DecodeSkinData(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> compressed;
    // Errors from each layer are rewrapped as SkinDataError with the layer named, so callers catch
    // a single type. ReadSkinPackage's own errors are not rewrapped here.
    try {
        compressed = DecryptStreamWith(data, built_in::kSkinPassword);
    } catch (const std::exception& error) {
        throw SkinDataError(std::string("skin data does not decipher: ") + error.what());
    }
    std::vector<std::uint8_t> package;
    try {
        package = ZlibDecompress(compressed);
    } catch (const ZlibError& error) {
        throw SkinDataError(std::string("skin data does not inflate: ") + error.what());
    }
    return ReadSkinPackage(package);
}

std::vector<std::uint8_t> ReadSkinData(const std::filesystem::path& launcher) {
    TLauncherConfig config = ReadLauncherConfigFrom(launcher);
    std::uintmax_t size = std::filesystem::file_size(launcher);
    // The sum is taken in uintmax_t so offset plus size cannot wrap. The skin must end before the
    // final configuration block. With a 1000-byte file and a 100-byte block, offset 800 with size
    // 150 is refused.
    std::uintmax_t end = std::uintmax_t{config.SkinOffset} + config.SkinSize;
    if (end > size - kLauncherConfigBlockSize) {
        throw SkinDataError("skin data lies outside the launcher file");
    }
    std::ifstream file(launcher, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(config.SkinOffset));
    std::vector<std::uint8_t> data(config.SkinSize);
    file.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // A short read also sets the failure state, so a file truncated after the size check is caught
    // here.
    if (!file) throw SkinDataError("cannot read the skin data of " + launcher.string());
    return data;
}

}  // namespace torvane
