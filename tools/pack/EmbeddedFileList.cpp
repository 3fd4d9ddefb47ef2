/*
 * Turns the operator's embed list into one byte block. Each line that is neither blank nor a '#'
 * comment becomes a TEmbeddedFileSpec, and each spec then becomes an encoded header followed by
 * the file's bytes, zlib-compressed when asked. ReadEmbeddedFileList chains both steps and
 * resolves relative sources against the list file's own folder. A bad line, an unreadable file or
 * a text the ANSI code page cannot hold all end up as TEmbedListError.
 */
#include "tools/pack/EmbeddedFileList.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "launcher/core/TextLines.h"
#include "launcher/ui/Zlib.h"
#include "launcher/update/EmbeddedFileRecord.h"
#include "platform/CodePage.h"

namespace torvane {
namespace {

// Cuts at every '|', so there is always one more field than there are bars: "data | a.dat | 1 | 0"
// gives four fields, and the trailing bar in "a|b|" adds a third, empty field.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t bar = line.find('|');
        fields.push_back(TrimBlanks(line.substr(0, bar)));
        if (bar == std::string_view::npos) return fields;
        line.remove_prefix(bar + 1);
    }
}

// Only the exact texts "1" and "0" are taken, so "yes" or "true" fail here.
bool ParseFlag(std::string_view value, const char* what, int line) {
    if (value == "1") return true;
    if (value == "0") return false;
    throw TEmbedListError("line " + std::to_string(line) + ": " + what + " must be 1 or 0, got \"" +
                          std::string(value) + "\"");
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw TEmbedListError("cannot open " + file.string());
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // The open check catches a missing file, while bad() catches a read that broke partway
    // through.
    if (in.bad()) throw TEmbedListError("cannot read " + file.string());
    return bytes;
}

std::string Ansi(const std::string& utf8, const std::filesystem::path& source) {
    try {
        return platform::Utf8ToAnsi(utf8);
    } catch (const platform::ConversionError&) {
        throw TEmbedListError(source.string() + ": \"" + utf8 +
                              "\" cannot be written in the code page " + platform::AnsiCodePage());
    }
}

}  // namespace

std::vector<TEmbeddedFileSpec> ParseEmbeddedFileList(std::string_view content,
                                                     const std::filesystem::path& baseFolder) {
    std::vector<TEmbeddedFileSpec> files;
    ForEachTrimmedLine(content, [&](std::string_view line, int number) {
        if (line.empty() || line.starts_with('#')) return;
        const std::vector<std::string_view> fields = SplitFields(line);
        // The file field must not be empty, but the folder field may be.
        if (fields.size() != 4 || fields[1].empty())
            throw TEmbedListError("line " + std::to_string(number) +
                                  ": expected \"folder | file | compressed | overwrite\"");
        TEmbeddedFileSpec spec;
        spec.Folder = fields[0];
        // An absolute file field replaces baseFolder entirely under std::filesystem's operator/.
        spec.Source = baseFolder / std::filesystem::path(std::string(fields[1]));
        spec.Compressed = ParseFlag(fields[2], "compressed", number);
        spec.Overwrite = ParseFlag(fields[3], "overwrite", number);
        files.push_back(std::move(spec));
    });
    return files;
}

std::vector<std::uint8_t> BuildEmbeddedBlock(const std::vector<TEmbeddedFileSpec>& files) {
    std::vector<std::uint8_t> block;
    for (const TEmbeddedFileSpec& spec : files) {
        std::vector<std::uint8_t> data = ReadBytes(spec.Source);
        // Compressing first makes the 32-bit limit below apply to the stored bytes rather than the
        // original size.
        if (spec.Compressed) data = ZlibCompress(data);
        if (data.size() > std::numeric_limits<std::uint32_t>::max())
            throw TEmbedListError(spec.Source.string() + " is too large to embed");
        TEmbeddedFileHeader header;
        header.Folder = Ansi(spec.Folder, spec.Source);
        // Only the final name is recorded, so a source "art/logo.bmp" is stored as "logo.bmp".
        header.FileName = Ansi(spec.Source.filename().string(), spec.Source);
        header.Compressed = spec.Compressed;
        header.Overwrite = spec.Overwrite;
        header.DataSize = static_cast<std::uint32_t>(data.size());
        try {
            // Each record is these header bytes directly followed by DataSize bytes of data, and
            // an empty file list gives an empty block.
            const TEmbeddedHeaderBytes bytes = EncodeEmbeddedFileHeader(header);
            block.insert(block.end(), bytes.begin(), bytes.end());
        } catch (const EEmbeddedFileError& error) {
            throw TEmbedListError(spec.Source.string() + ": " + error.what());
        }
        block.insert(block.end(), data.begin(), data.end());
    }
    return block;
}

std::vector<std::uint8_t> ReadEmbeddedFileList(const std::filesystem::path& listFile) {
    std::vector<std::uint8_t> bytes = ReadBytes(listFile);
    const std::string content(bytes.begin(), bytes.end());
    // With a bare "list.txt", parent_path() is empty and sources resolve against the working
    // directory; with "cfg/list.txt" they resolve against "cfg".
    return BuildEmbeddedBlock(ParseEmbeddedFileList(content, listFile.parent_path()));
}

}  // namespace torvane
