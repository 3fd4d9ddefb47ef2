#include "launcher/update/ArchiveExtract.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include "launcher/log/Log.h"
#include "launcher/update/GamePaths.h"

namespace torvane {
namespace {

struct TReadDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct TWriteDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};
using TReader = std::unique_ptr<archive, TReadDeleter>;
using TWriter = std::unique_ptr<archive, TWriteDeleter>;

constexpr int kDiskOptions = ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                             ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS | ARCHIVE_EXTRACT_PERM |
                             ARCHIVE_EXTRACT_TIME;

TReader OpenArchive(const std::filesystem::path& file) {
    TReader reader(archive_read_new());
    archive_read_support_format_rar(reader.get());
    archive_read_support_format_rar5(reader.get());
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), file.c_str(), 64 * 1024) != ARCHIVE_OK)
        return nullptr;
    return reader;
}

std::string EntryName(archive_entry* entry) {
    const char* name = archive_entry_pathname_utf8(entry);
    if (!name) name = archive_entry_pathname(entry);
    return name ? name : "";
}

// The entry's name relative to the folder, or none (logged) for an entry not to write.
std::optional<std::string> WritableName(archive_entry* entry, const std::filesystem::path& archive) {
    std::string name = EntryName(entry);
    auto type = archive_entry_filetype(entry);
    if ((type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(entry)) {
        TLogger::AddLog("skipped archive entry \"" + name + "\" of " + archive.string() +
                        ": not a plain file or folder", llWarning);
        return std::nullopt;
    }
    try {
        return SafeRelativeName(name);
    } catch (const EUnsafePath& error) {
        TLogger::AddLog("skipped archive entry of " + archive.string() + ": " + error.what(),
                        llWarning);
        return std::nullopt;
    }
}

void Check(int result, archive* a, const std::string& what) {
    if (result < ARCHIVE_WARN) {
        const char* reason = archive_error_string(a);
        throw EArchiveError(what + ": " + (reason ? reason : "archive error"));
    }
}

void CopyData(archive* reader, archive* writer, const std::string& what) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        int result = archive_read_data_block(reader, &block, &size, &offset);
        if (result == ARCHIVE_EOF) return;
        Check(result, reader, what);
        Check(static_cast<int>(archive_write_data_block(writer, block, size, offset)), writer, what);
    }
}

void WriteEntry(archive* reader, archive* writer, archive_entry* entry,
                const std::filesystem::path& destination, const std::string& what) {
    bool isFile = archive_entry_filetype(entry) == AE_IFREG;
    // Only the stored execute bits are kept: no set-id bits, no file closed to its owner.
    mode_t mode = archive_entry_perm(entry);
    archive_entry_set_perm(entry, (isFile ? 0644 : 0755) | (mode & 0111));
    archive_entry_set_pathname_utf8(entry, destination.c_str());
    Check(archive_write_header(writer, entry), writer, what);
    if (isFile) CopyData(reader, writer, what);
    Check(archive_write_finish_entry(writer), writer, what);
}

}  // namespace

std::optional<std::vector<std::string>> ExtractArchive(const std::filesystem::path& archive,
                                                       const std::filesystem::path& folder) {
    TReader reader = OpenArchive(archive);
    if (!reader) return std::nullopt;
    TWriter writer(archive_write_disk_new());
    archive_write_disk_set_options(writer.get(), kDiskOptions);
    std::filesystem::create_directories(folder);
    std::vector<std::string> files;
    archive_entry* entry = nullptr;
    for (;;) {
        int result = archive_read_next_header(reader.get(), &entry);
        if (result == ARCHIVE_EOF) break;
        Check(result, reader.get(), "cannot read " + archive.string());
        std::optional<std::string> name = WritableName(entry, archive);
        if (!name) continue;
        std::string what = "cannot unpack \"" + *name + "\" of " + archive.string();
        WriteEntry(reader.get(), writer.get(), entry, folder / *name, what);
        if (archive_entry_filetype(entry) == AE_IFREG) files.push_back(*name);
    }
    Check(archive_write_close(writer.get()), writer.get(), "cannot finish " + folder.string());
    return files;
}

}  // namespace torvane
