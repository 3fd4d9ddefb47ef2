#include "launcher/update/EmbeddedFiles.h"

#include <zlib.h>

#include <array>
#include <fstream>

#include "common/GameFolderNames.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "launcher/log/Log.h"
#include "launcher/update/ArchiveExtract.h"
#include "launcher/update/EmbeddedFileRecord.h"
#include "platform/CodePage.h"

namespace torvane {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFileInUse = "释放内嵌资源错误:文件被占用无法操作。";
constexpr std::size_t kChunk = 64 * 1024;

// Reads exactly `size` bytes in chunks and hands each to `sink`.
template <typename Sink>
void ReadChunks(std::istream& in, std::uint64_t size, Sink&& sink) {
    std::array<char, kChunk> buffer;
    while (size > 0) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, kChunk));
        if (!in.read(buffer.data(), static_cast<std::streamsize>(want)))
            throw EEmbeddedFileError("embedded data cut short");
        sink(reinterpret_cast<std::uint8_t*>(buffer.data()), want);
        size -= want;
    }
}

void Inflate(std::istream& in, std::uint64_t size, std::ostream& out) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) throw EEmbeddedFileError("zlib cannot start");
    int result = Z_OK;
    std::array<std::uint8_t, kChunk> produced;
    try {
        ReadChunks(in, size, [&](std::uint8_t* data, std::size_t length) {
            zs.next_in = data;
            zs.avail_in = static_cast<uInt>(length);
            while (zs.avail_in > 0 && result != Z_STREAM_END) {
                zs.next_out = produced.data();
                zs.avail_out = static_cast<uInt>(produced.size());
                result = inflate(&zs, Z_NO_FLUSH);
                if (result != Z_OK && result != Z_STREAM_END)
                    throw EEmbeddedFileError("damaged compressed data");
                out.write(reinterpret_cast<const char*>(produced.data()),
                          static_cast<std::streamsize>(produced.size() - zs.avail_out));
            }
        });
    } catch (...) {
        inflateEnd(&zs);
        throw;
    }
    inflateEnd(&zs);
    if (result != Z_STREAM_END) throw EEmbeddedFileError("compressed data cut short");
}

void WriteTarget(std::istream& in, const TEmbeddedFileHeader& header, const fs::path& target) {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) throw EEmbeddedFileError("cannot create " + target.string());
    try {
        if (header.Compressed) {
            Inflate(in, header.DataSize, out);
        } else {
            ReadChunks(in, header.DataSize, [&](std::uint8_t* data, std::size_t length) {
                out.write(reinterpret_cast<const char*>(data),
                          static_cast<std::streamsize>(length));
            });
        }
        if (!out.flush()) throw EEmbeddedFileError("cannot write " + target.string());
    } catch (...) {
        out.close();
        std::error_code ignored;
        fs::remove(target, ignored);
        throw;
    }
}

// Writes one record whose data starts at the stream's position; logs what goes wrong.
void ReleaseRecord(std::istream& in, const TEmbeddedFileHeader& header,
                   const TGameFolders& folders) {
    std::string name;
    try {
        // Converted first: a trailing byte of a double-byte character may look like '\'.
        name = std::string(FileNamePart(platform::AnsiToUtf8(header.FileName)));
        std::string folder = ResolveGameFolder(folders.GameDir, folders.ResourceDir,
                                               platform::AnsiToUtf8(header.Folder));
        if (!IsSafeRelativeName(name))
            throw EUnsafePath("file name \"" + name + "\" is not a plain name");
        fs::create_directories(folder);
        const fs::path target = GameFilePath(folder, name).value();
        if (fs::exists(target) && !header.Overwrite) return;
        std::error_code ignored;
        fs::remove(target, ignored);
        if (fs::exists(target)) {
            TLogger::AddLog(std::string(kFileInUse) + name);
            return;
        }
        WriteTarget(in, header, target);
        if (target.string().find("zip") != std::string::npos) UnzipReleasedFile(target, folder);
    } catch (const std::exception& error) {
        TLogger::AddLog(DecodeProtectedText(protected_text::kEmbeddedFileFailedLog) + error.what() +
                        "(" + name + ")");
    }
}

}  // namespace

void ReleaseEmbeddedFiles(std::istream& stream, std::uint64_t blockEnd,
                          const TGameFolders& folders) {
    stream.exceptions(std::ios::goodbit);
    for (;;) {
        const auto position = static_cast<std::uint64_t>(stream.tellg());
        if (!stream || position >= blockEnd) return;
        if (blockEnd - position < kEmbeddedHeaderSize)
            throw EEmbeddedFileError("embedded-file record header runs past the block");
        TEmbeddedHeaderBytes bytes;
        if (!stream.read(reinterpret_cast<char*>(bytes.data()), bytes.size()))
            throw EEmbeddedFileError("embedded-file block cut short");
        const TEmbeddedFileHeader header = DecodeEmbeddedFileHeader(bytes);
        const std::uint64_t dataStart = position + kEmbeddedHeaderSize;
        if (header.DataSize > blockEnd - dataStart)
            throw EEmbeddedFileError("embedded file \"" + header.FileName +
                                     "\" runs past the block");
        if (header.DataSize == 0) continue;
        ReleaseRecord(stream, header, folders);
        stream.clear();
        stream.seekg(static_cast<std::streamoff>(dataStart + header.DataSize));
    }
}

void UnzipReleasedFile(const fs::path& zipFile, const fs::path& folder) {
    TLogger::AddLog(zipFile.string() + "\\" + folder.string());
    if (!ExtractArchive(zipFile, folder))
        throw EArchiveError("cannot open archive " + zipFile.string());
}

}  // namespace torvane
