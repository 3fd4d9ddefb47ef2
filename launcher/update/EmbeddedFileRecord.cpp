#include "launcher/update/EmbeddedFileRecord.h"

#include <algorithm>

namespace torvane {
namespace {

constexpr std::size_t kFolderAt = 0;
constexpr std::size_t kNameAt = 201;
constexpr std::size_t kCompressedAt = 402;
constexpr std::size_t kOverwriteAt = 403;
constexpr std::size_t kSizeAt = 404;

void PutText(TEmbeddedHeaderBytes& bytes, std::size_t at, std::string_view text, const char* what) {
    if (text.size() > kEmbeddedTextCapacity)
        throw EEmbeddedFileError(std::string(what) + " \"" + std::string(text) +
                                 "\" is longer than 200 bytes");
    bytes[at] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), bytes.begin() + at + 1);
}

std::string GetText(const TEmbeddedHeaderBytes& bytes, std::size_t at, const char* what) {
    std::size_t length = bytes[at];
    if (length > kEmbeddedTextCapacity)
        throw EEmbeddedFileError(std::string(what) + " length " + std::to_string(length) +
                                 " exceeds 200");
    return std::string(bytes.begin() + at + 1, bytes.begin() + at + 1 + length);
}

}  // namespace

TEmbeddedHeaderBytes EncodeEmbeddedFileHeader(const TEmbeddedFileHeader& header) {
    TEmbeddedHeaderBytes bytes{};
    PutText(bytes, kFolderAt, header.Folder, "target folder");
    PutText(bytes, kNameAt, header.FileName, "file name");
    bytes[kCompressedAt] = header.Compressed ? 1 : 0;
    bytes[kOverwriteAt] = header.Overwrite ? 1 : 0;
    for (int i = 0; i < 4; ++i)
        bytes[kSizeAt + i] = static_cast<std::uint8_t>(header.DataSize >> (8 * i));
    return bytes;
}

TEmbeddedFileHeader DecodeEmbeddedFileHeader(const TEmbeddedHeaderBytes& bytes) {
    TEmbeddedFileHeader header;
    header.Folder = GetText(bytes, kFolderAt, "target folder");
    header.FileName = GetText(bytes, kNameAt, "file name");
    header.Compressed = bytes[kCompressedAt] != 0;
    header.Overwrite = bytes[kOverwriteAt] != 0;
    for (int i = 0; i < 4; ++i) header.DataSize |= std::uint32_t(bytes[kSizeAt + i]) << (8 * i);
    return header;
}

}  // namespace torvane
