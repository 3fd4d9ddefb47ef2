#include "launcher/update/ArchiveExtract.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "common/GameFolderNames.h"
#include "launcher/log/Log.h"

namespace torvane {
namespace {

struct TReadDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
using TReader = std::unique_ptr<archive, TReadDeleter>;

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
std::optional<std::string> WritableName(archive_entry* entry,
                                        const std::filesystem::path& archive) {
    std::string name = EntryName(entry);
    auto type = archive_entry_filetype(entry);
    if ((type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(entry)) {
        TLogger::AddLog("skipped archive entry \"" + name + "\" of " + archive.string() +
                            ": not a plain file or folder",
                        llWarning);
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

void Check(la_ssize_t result, archive* a, const std::string& what) {
    if (result < ARCHIVE_WARN) {
        const char* reason = archive_error_string(a);
        throw EArchiveError(what + ": " + (reason ? reason : "archive error"));
    }
}

// Creates the folders of `relative` under `folder`, refusing to pass a symbolic link.
void MakeParents(const std::filesystem::path& folder, const std::filesystem::path& relative,
                 const std::string& what) {
    std::filesystem::path current = folder;
    for (const auto& step : relative.parent_path()) {
        current /= step;
        if (std::filesystem::is_symlink(current))
            throw EArchiveError(what + ": folder " + current.string() + " is a symbolic link");
        std::filesystem::create_directory(current);
    }
}

// Writes the entry's data into `file` (replaced, never followed when it is a link).
void WriteFile(archive* reader, const std::filesystem::path& file, mode_t mode,
               const std::string& what) {
    if (std::filesystem::is_symlink(file)) std::filesystem::remove(file);
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) throw EArchiveError(what + ": " + std::strerror(errno));
    try {
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            int result = archive_read_data_block(reader, &block, &size, &offset);
            if (result == ARCHIVE_EOF) break;
            Check(result, reader, what);
            if (pwrite(fd, block, size, offset) != static_cast<ssize_t>(size))
                throw EArchiveError(what + ": " + std::strerror(errno));
        }
        fchmod(fd, mode);
    } catch (...) {
        close(fd);
        throw;
    }
    if (close(fd) != 0) throw EArchiveError(what + ": " + std::strerror(errno));
}

void WriteEntry(archive* reader, archive_entry* entry, const std::filesystem::path& folder,
                const std::string& name, const std::string& what) {
    const std::filesystem::path relative = name;
    MakeParents(folder, relative, what);
    const std::filesystem::path destination = folder / relative;
    if (archive_entry_filetype(entry) == AE_IFDIR) {
        if (std::filesystem::is_symlink(destination))
            throw EArchiveError(what + ": folder is a symbolic link");
        std::filesystem::create_directories(destination);
        return;
    }
    // Only the stored execute bits are kept: no set-id bits, no file closed to its owner.
    WriteFile(reader, destination, 0644 | (archive_entry_perm(entry) & 0111), what);
}

}  // namespace

std::optional<std::vector<std::string>> ExtractArchive(const std::filesystem::path& archive,
                                                       const std::filesystem::path& folder) {
    TReader reader = OpenArchive(archive);
    if (!reader) return std::nullopt;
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
        WriteEntry(reader.get(), entry, folder, *name, what);
        if (archive_entry_filetype(entry) == AE_IFREG) files.push_back(*name);
    }
    return files;
}

}  // namespace torvane
