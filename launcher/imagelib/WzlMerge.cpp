#include "launcher/imagelib/WzlMerge.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "launcher/imagelib/ImageKeyLibrary.h"
#include "common/GameFolderNames.h"
#include "launcher/imagelib/PakImages.h"
#include "launcher/imagelib/StreamIO.h"
#include "launcher/imagelib/WMImages.h"
#include "launcher/imagelib/WMPackageImages.h"

namespace fs = std::filesystem;

namespace torvane {
namespace {

constexpr std::int64_t kDataHeaderSize = sizeof(TPackDataHeader);
constexpr std::int64_t kWzxHeaderSize = sizeof(TWZXIndexHeader);

// What a failed part puts back into a file that existed before the merge: its size and
// the one range the part overwrites in place (a header or an index).
struct TSavedFile {
    std::string name;
    std::int64_t size = 0;
    std::int64_t offset = 0;
    std::vector<char> bytes;
};

// One library being merged into: its open files and its whole index in memory.
struct TMergeTarget {
    std::string fileName;
    std::string indexName;  // WZL only
    TWZLDATAFormat format = wNone;
    std::int32_t imageCount = 0;
    bool isNew = false;          // the index is laid out as for a new library
    bool created = false;        // the data file did not exist before this merge
    bool indexCreated = false;   // WZL: the index file was created by this merge
    bool relocateIndex = false;  // DATA: a larger index goes after the records
    std::fstream data;
    std::fstream index;  // WZL only
    TPackDataHeader dataHeader{};
    PAK_INFO pakHead{};
    std::string password;  // PAK only
    std::vector<std::int32_t> entries;
    std::optional<TSavedFile> savedData;
    std::optional<TSavedFile> savedIndex;
};

std::fstream OpenReadWrite(const std::string& name, bool create) {
    auto mode = std::ios::in | std::ios::out | std::ios::binary;
    if (create) mode |= std::ios::trunc;
    std::fstream file(name, mode);
    if (!file) throw TMergeError("Cannot open file: " + name);
    return file;
}

void CloseChecked(std::fstream& file, const std::string& name) {
    file.close();
    if (file.fail()) throw TStreamWriteError("Stream write error: " + name);
}

void CheckSignature(std::istream& part) {
    std::uint32_t signature = 0;
    if (ReadUpTo(part, &signature, sizeof(signature)) != sizeof(signature) ||
        signature != kPartSignature) {
        throw TMergeError("校验失败 Part !");
    }
}

// Reads the head a new DATA or PAK library starts with, before any file is created.
void ReadNewHead(TMergeTarget& t, std::istream* header) {
    if (t.format == wWZL) return;
    if (header == nullptr) throw TMergeError("No library head for " + t.fileName);
    if (t.format == wDATA)
        t.dataHeader = TWMPackageImages::ReadFileHeader(*header);
    else
        t.pakHead = TPakImages::ReadFileHeaderInfo(*header);
}

void WriteNewHead(TMergeTarget& t) {
    switch (t.format) {
        case wWZL: {
            TWZLImageHeader head{};
            SetShortString(head.Title, sizeof(head.Title), kMiniResourceTitle);
            head.IndexCount = t.imageCount;
            WriteAll(t.data, &head, sizeof(head), t.fileName);
            break;
        }
        case wDATA:
            TWMPackageImages::WriteHeader(t.data, t.dataHeader);
            break;
        default:
            TPakImages::WriteHeaderInfo(t.data, t.pakHead);
            break;
    }
}

void OpenWzxIndex(TMergeTarget& t) {
    t.indexName = ChangeFileExt(t.fileName, ".wzx");
    t.indexCreated = t.isNew || !fs::exists(t.indexName);
    t.index = OpenReadWrite(t.indexName, t.indexCreated);
    t.entries.assign(t.imageCount, t.indexCreated ? kMissingImage : kEmptyImage);
    if (t.indexCreated) {
        // The whole index is written at once, so a part that fails later leaves every image
        // still marked as not downloaded rather than an index file the next merge reads as 0.
        TWZXIndexHeader head{};
        head.IndexCount = t.imageCount;
        WriteAll(t.index, &head, sizeof(head), t.indexName);
        WriteAll(t.index, t.entries.data(), t.entries.size() * 4, t.indexName);
        return;
    }
    SeekRead(t.index, kWzxHeaderSize, t.indexName);
    ReadUpTo(t.index, t.entries.data(), t.entries.size() * 4);
}

// Reads the first `read` entries of an index of `held` entries at `offset`, when the file
// holds all `held` of them.
bool ReadIndexAt(TMergeTarget& t, std::int64_t offset, std::int64_t held, std::int64_t read) {
    if (offset < 0 || held < 0 || StreamSize(t.data) - offset < 4 * held) return false;
    SeekRead(t.data, offset, t.fileName);
    ReadExact(t.data, t.entries.data(), static_cast<std::size_t>(4 * read), t.fileName);
    return true;
}

// A library whose index the file does not hold whole starts again from its head alone.
void ResetLibrary(TMergeTarget& t, std::int64_t headSize) {
    FlushAll(t.data, t.fileName);
    fs::resize_file(t.fileName, static_cast<std::uintmax_t>(headSize));
    t.data.clear();
    std::fill(t.entries.begin(), t.entries.end(), kMissingImage);
    t.isNew = true;
}

void LoadExistingDataIndex(TMergeTarget& t) {
    t.dataHeader = TWMPackageImages::ReadFileHeader(t.data);
    // The readers take an offset of 0 for an index right after the header.
    if (t.dataHeader.IndexOffSet == 0) t.dataHeader.IndexOffSet = kDataHeaderSize;
    // The library's own count says how far its index reaches: records may follow it.
    const std::int64_t stored = t.dataHeader.ImageCount;
    // An index inside the header cannot be right; such a library is reset like a short one.
    if (t.dataHeader.IndexOffSet >= kDataHeaderSize &&
        ReadIndexAt(t, t.dataHeader.IndexOffSet, stored,
                    std::min<std::int64_t>(stored, t.imageCount))) {
        // Images the library does not count yet are not downloaded; its index cannot grow in
        // place, so a larger one is written after the records.
        t.relocateIndex = stored < t.imageCount;
        return;
    }
    TWMPackageImages::WriteHeader(t.data, t.dataHeader);
    ResetLibrary(t, kDataHeaderSize);
}

// The image count in the head of a PAK library, or the package's when the head does not
// open with the library's password.
std::int64_t PakStoredCount(const TMergeTarget& t, PAK_INFO head) {
    return KeyDecryptPakInfo(head, t.password) ? head.FileHead.ImageCount : t.imageCount;
}

void LoadExistingPakIndex(TMergeTarget& t) {
    const PAK_INFO head = TPakImages::ReadFileHeaderInfo(t.data);
    const std::int64_t stored = PakStoredCount(t, head);
    if (stored >= 0 && StreamSize(t.data) - kPakIndexOffset >= 4 * stored) {
        // Records follow a PAK index directly: a larger index would overwrite them.
        if (stored < t.imageCount)
            throw TMergeError("PAK library counts fewer images than its package: " + t.fileName);
        // The index is enciphered as one block of the library's own count: all of it is read.
        t.entries.resize(static_cast<std::size_t>(stored));
        ReadIndexAt(t, kPakIndexOffset, stored, stored);
        KeyDecryptIndexInfo(t.entries.data(), static_cast<std::int32_t>(stored), t.password);
        return;
    }
    TPakImages::WriteHeaderInfo(t.data, head);
    ResetLibrary(t, kPakIndexOffset);
}

void LoadIndex(TMergeTarget& t) {
    if (t.format == wWZL) return OpenWzxIndex(t);
    t.entries.assign(t.imageCount, kMissingImage);
    if (t.isNew) return;
    if (t.format == wDATA)
        LoadExistingDataIndex(t);
    else
        LoadExistingPakIndex(t);
}

void WriteEntries(std::ostream& stream, std::int64_t offset,
                  const std::vector<std::int32_t>& entries, const std::string& name) {
    SeekWrite(stream, offset, name);
    WriteAll(stream, entries.data(), entries.size() * 4, name);
}

void CheckOffset(std::int64_t position, const std::string& name) {
    if (position > kMaxLibraryOffset) {
        throw TMergeError("Image library would grow past 2 GiB: " + name);
    }
}

// Collects appended records in the copy buffer and writes it out whenever it is full, so
// that small records still reach the file in large writes.
class TRecordWriter {
public:
    TRecordWriter(std::ostream& to, const std::string& name)
        : m_To(to), m_Name(name), m_Buffer(kMergeCopyBufferSize) {}

    void Copy(std::istream& from, std::int64_t count) {
        while (count > 0) {
            if (m_Used == m_Buffer.size()) Flush();
            const auto chunk =
                static_cast<std::size_t>(std::min<std::int64_t>(count, m_Buffer.size() - m_Used));
            ReadExact(from, m_Buffer.data() + m_Used, chunk, "part data of " + m_Name);
            m_Used += chunk;
            count -= static_cast<std::int64_t>(chunk);
        }
    }
    void Flush() {
        WriteAll(m_To, m_Buffer.data(), m_Used, m_Name);
        m_Used = 0;
    }

private:
    std::ostream& m_To;
    const std::string& m_Name;
    std::vector<char> m_Buffer;
    std::size_t m_Used = 0;
};

// Step 7: appends the records and sets their entries. Returns the end position.
std::int64_t AppendRecords(TMergeTarget& t, std::istream& part, std::int32_t first,
                           std::int32_t last) {
    t.data.clear();
    t.data.seekp(0, std::ios::end);
    std::int64_t position = t.data.tellp();
    TRecordWriter writer(t.data, t.fileName);
    for (std::int64_t i = first; i <= last; ++i) {
        std::int32_t length = 0;
        if (ReadUpTo(part, &length, sizeof(length)) < sizeof(length) || length == 0) {
            t.entries[i] = kEmptyImage;
            continue;
        }
        if (length < 0) throw TMergeError("Negative record length in part of " + t.fileName);
        CheckOffset(position + length, t.fileName);
        t.entries[i] = static_cast<std::int32_t>(position);
        writer.Copy(part, length);
        position += length;
    }
    writer.Flush();
    return position;
}

void WriteIndex(TMergeTarget& t, std::int64_t end) {
    switch (t.format) {
        case wWZL:
            WriteEntries(t.index, kWzxHeaderSize, t.entries, t.indexName);
            break;
        case wDATA:
            if (t.isNew || t.relocateIndex) {
                // The header always counts the entries of the index it points at.
                CheckOffset(end + 4 * std::int64_t{t.imageCount}, t.fileName);
                t.dataHeader.IndexOffSet = static_cast<std::int32_t>(end);
                t.dataHeader.ImageCount = t.imageCount;
                WriteEntries(t.data, end, t.entries, t.fileName);
                TWMPackageImages::WriteHeader(t.data, t.dataHeader);
            } else {
                WriteEntries(t.data, t.dataHeader.IndexOffSet, t.entries, t.fileName);
            }
            break;
        default: {
            auto enciphered = t.entries;
            KeyEncryptIndexInfo(enciphered.data(), static_cast<std::int32_t>(enciphered.size()),
                                t.password);
            WriteEntries(t.data, kPakIndexOffset, enciphered, t.fileName);
            break;
        }
    }
}

void OpenLibrary(TMergeTarget& t, std::istream* header) {
    const fs::path folder = fs::path(t.fileName).parent_path();
    if (!folder.empty() && !fs::exists(folder)) fs::create_directories(folder);
    t.isNew = !fs::exists(t.fileName);
    if (t.isNew) ReadNewHead(t, header);
    t.data = OpenReadWrite(t.fileName, t.isNew);
    t.created = t.isNew;
    if (t.isNew) WriteNewHead(t);
    LoadIndex(t);
}

bool PartPresent(const TMergeTarget& t, std::int32_t first, std::int32_t last) {
    return std::any_of(t.entries.begin() + first, t.entries.begin() + last + 1,
                       [](std::int32_t entry) { return entry != kMissingImage; });
}

TSavedFile SaveFile(std::fstream& file, const std::string& name, std::int64_t offset,
                    std::int64_t length) {
    TSavedFile saved{name, StreamSize(file), offset, {}};
    saved.bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(length, 0)));
    SeekRead(file, offset, name);
    saved.bytes.resize(ReadUpTo(file, saved.bytes.data(), saved.bytes.size()));
    return saved;
}

// Remembers what the part may overwrite in files that existed before the merge.
void SaveForUndo(TMergeTarget& t) {
    const std::int64_t indexBytes = 4 * static_cast<std::int64_t>(t.entries.size());
    if (t.format == wWZL && !t.indexCreated)
        t.savedIndex = SaveFile(t.index, t.indexName, kWzxHeaderSize, indexBytes);
    if (t.created) return;
    if (t.format == wWZL)
        t.savedData = SaveFile(t.data, t.fileName, 0, 0);
    else if (t.format == wPak)
        t.savedData = SaveFile(t.data, t.fileName, kPakIndexOffset, indexBytes);
    else if (t.isNew || t.relocateIndex)
        t.savedData = SaveFile(t.data, t.fileName, 0, kDataHeaderSize);
    else
        t.savedData = SaveFile(t.data, t.fileName, t.dataHeader.IndexOffSet, indexBytes);
}

void Restore(const TSavedFile& saved) {
    std::error_code ignored;
    fs::resize_file(saved.name, static_cast<std::uintmax_t>(saved.size), ignored);
    std::fstream file(saved.name, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(saved.offset);
    file.write(saved.bytes.data(), static_cast<std::streamsize>(saved.bytes.size()));
}

// Puts the files back as they were before the merge: files it created are removed, the
// others cut to their former size with their overwritten range restored. Best effort: the
// fault that led here is the one reported, and the next merge of the part starts again.
void Undo(TMergeTarget& t) {
    // Closing first, so that bytes still buffered cannot land after the restore.
    t.data.close();
    t.index.close();
    std::error_code ignored;
    if (t.created) fs::remove(t.fileName, ignored);
    if (t.indexCreated) fs::remove(t.indexName, ignored);
    if (t.savedData) Restore(*t.savedData);
    if (t.savedIndex) Restore(*t.savedIndex);
}

void WritePart(TMergeTarget& t, std::istream& part, std::int32_t first, std::int32_t last) {
    FlushAll(t.data, t.fileName);
    if (t.format == wWZL) FlushAll(t.index, t.indexName);
    SaveForUndo(t);
    if (t.format == wPak && t.isNew) WriteEntries(t.data, kPakIndexOffset, t.entries, t.fileName);
    const std::int64_t end = AppendRecords(t, part, first, last);
    // Every record is on disk before an index entry points at it.
    FlushAll(t.data, t.fileName);
    WriteIndex(t, end);
    CloseChecked(t.data, t.fileName);
    if (t.format == wWZL) CloseChecked(t.index, t.indexName);
}

}  // namespace

bool MergeImagePart(const std::string& FileName, std::int32_t StartIndex, std::int32_t EndIndex,
                    std::istream* HeaderStream, std::istream& PartStream, TWZLDATAFormat Format,
                    std::int32_t ImageCount) {
    if (Format != wWZL && Format != wDATA && Format != wPak)
        throw TMergeError("Unknown image library kind for " + FileName);
    CheckImageCount(ImageCount, FileName);
    if (StartIndex < 0 || StartIndex > EndIndex || EndIndex >= ImageCount) return false;
    if (Format == wPak) RequireIndexCiphers();
    CheckSignature(PartStream);

    TMergeTarget target;
    target.fileName = FileName;
    target.format = Format;
    target.imageCount = ImageCount;
    if (Format == wPak) target.password = PakPassword(FileName);
    try {
        OpenLibrary(target, HeaderStream);
        if (PartPresent(target, StartIndex, EndIndex)) return false;
        WritePart(target, PartStream, StartIndex, EndIndex);
    } catch (...) {
        Undo(target);
        throw;
    }
    return true;
}

}  // namespace torvane
