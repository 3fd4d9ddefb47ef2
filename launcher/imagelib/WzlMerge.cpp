#include "launcher/imagelib/WzlMerge.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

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

// One library being merged into: its open files and its whole index in memory.
struct TMergeTarget {
    std::string fileName;
    TWZLDATAFormat format = wNone;
    std::int32_t imageCount = 0;
    bool isNew = false;
    std::fstream data;
    std::fstream index;  // WZL only
    TPackDataHeader dataHeader{};
    PAK_INFO pakHead{};
    std::string password;  // PAK only
    std::vector<std::int32_t> entries;
};

std::fstream OpenReadWrite(const std::string& name, bool create) {
    auto mode = std::ios::in | std::ios::out | std::ios::binary;
    if (create) mode |= std::ios::trunc;
    std::fstream file(name, mode);
    if (!file) throw TMergeError("Cannot open file: " + name);
    return file;
}

void CheckSignature(std::istream& part) {
    std::uint32_t signature = 0;
    if (ReadUpTo(part, &signature, sizeof(signature)) != sizeof(signature) ||
        signature != kPartSignature) {
        throw TMergeError("校验失败 Part !");
    }
}

// Cuts `file` (closed first) to `size` bytes.
void CutFile(std::fstream& file, const std::string& name, std::int64_t size) {
    file.close();
    fs::resize_file(name, static_cast<std::uintmax_t>(size));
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
    const std::string name = ChangeFileExt(t.fileName, ".wzx");
    const bool create = t.isNew || !fs::exists(name);
    t.index = OpenReadWrite(name, create);
    t.entries.assign(t.imageCount, create ? kMissingImage : kEmptyImage);
    if (create) {
        // The whole index is written at once, so a part that fails later leaves every image
        // still marked as not downloaded rather than an index file the next merge reads as 0.
        TWZXIndexHeader head{};
        head.IndexCount = t.imageCount;
        WriteAll(t.index, &head, sizeof(head), name);
        WriteAll(t.index, t.entries.data(), t.entries.size() * 4, name);
        return;
    }
    SeekRead(t.index, kWzxHeaderSize, name);
    ReadUpTo(t.index, t.entries.data(), t.entries.size() * 4);
}

// Reads `count` entries at `offset` when the file holds them all.
bool ReadWholeIndex(TMergeTarget& t, std::int64_t offset) {
    const std::int64_t need = 4 * std::int64_t{t.imageCount};
    if (offset < 0 || StreamSize(t.data) - offset < need) return false;
    SeekRead(t.data, offset, t.fileName);
    ReadExact(t.data, t.entries.data(), static_cast<std::size_t>(need), t.fileName);
    return true;
}

// A library whose index the file does not hold whole starts again from its head alone.
void ResetLibrary(TMergeTarget& t, std::int64_t headSize) {
    t.data.flush();
    fs::resize_file(t.fileName, static_cast<std::uintmax_t>(headSize));
    t.data.clear();
    std::fill(t.entries.begin(), t.entries.end(), kMissingImage);
    t.isNew = true;
}

void LoadExistingDataIndex(TMergeTarget& t) {
    t.dataHeader = TWMPackageImages::ReadFileHeader(t.data);
    // An index inside the header cannot be right; such a library is reset like a short one.
    if (t.dataHeader.IndexOffSet >= kDataHeaderSize && ReadWholeIndex(t, t.dataHeader.IndexOffSet))
        return;
    TWMPackageImages::WriteHeader(t.data, t.dataHeader);
    ResetLibrary(t, kDataHeaderSize);
}

void LoadExistingPakIndex(TMergeTarget& t) {
    if (ReadWholeIndex(t, kPakIndexOffset)) {
        KeyDecryptIndexInfo(t.entries.data(), t.imageCount, t.password);
        return;
    }
    const PAK_INFO head = TPakImages::ReadFileHeaderInfo(t.data);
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
            WriteEntries(t.index, kWzxHeaderSize, t.entries, t.fileName);
            break;
        case wDATA:
            if (t.isNew) {
                CheckOffset(end + 4 * std::int64_t{t.imageCount}, t.fileName);
                t.dataHeader.IndexOffSet = static_cast<std::int32_t>(end);
                WriteEntries(t.data, end, t.entries, t.fileName);
                TWMPackageImages::WriteHeader(t.data, t.dataHeader);
            } else {
                WriteEntries(t.data, t.dataHeader.IndexOffSet, t.entries, t.fileName);
            }
            break;
        default: {
            auto enciphered = t.entries;
            KeyEncryptIndexInfo(enciphered.data(), t.imageCount, t.password);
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
    if (t.isNew) WriteNewHead(t);
    LoadIndex(t);
}

bool PartPresent(const TMergeTarget& t, std::int32_t first, std::int32_t last) {
    return std::any_of(t.entries.begin() + first, t.entries.begin() + last + 1,
                       [](std::int32_t entry) { return entry != kMissingImage; });
}

void WritePart(TMergeTarget& t, std::istream& part, std::int32_t first, std::int32_t last) {
    // A failed part cuts the file back to this size. For a new PAK library that is its head
    // alone, so that its plain reserved index never passes for an enciphered one.
    t.data.flush();
    const std::int64_t before = StreamSize(t.data);
    try {
        if (t.format == wPak && t.isNew)
            WriteEntries(t.data, kPakIndexOffset, t.entries, t.fileName);
        const std::int64_t end = AppendRecords(t, part, first, last);
        WriteIndex(t, end);
    } catch (...) {
        // Records appended before the fault would stay unreferenced: give the space back.
        CutFile(t.data, t.fileName, before);
        throw;
    }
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
    OpenLibrary(target, HeaderStream);
    if (PartPresent(target, StartIndex, EndIndex)) return false;
    WritePart(target, PartStream, StartIndex, EndIndex);
    return true;
}

}  // namespace torvane
