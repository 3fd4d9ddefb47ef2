/*
 * Opens an image library so its records can be copied out exactly as stored. WZL libraries take
 * their offsets from the matching .wzx index and their sizes from the gaps between offsets. DATA
 * and PAK libraries go through their image readers, with the password registered first, and copy
 * each offset and size from them. The constructor then rejects libraries with an image not yet
 * downloaded, or with a record outside the file. Record seeks the one stream opened at
 * construction, which ReadHead also reads from its start.
 */
#include "tools/miniver/LibraryRecords.h"

#include <algorithm>
#include <stdexcept>

#include "common/GameFolderNames.h"
#include "launcher/imagelib/ImageLibManager.h"
#include "launcher/imagelib/PakImages.h"
#include "launcher/imagelib/StreamIO.h"
#include "launcher/imagelib/WMPackageImages.h"

namespace torvane::miniver {
namespace {

std::runtime_error Fault(const std::filesystem::path& file, const std::string& what) {
    return std::runtime_error(file.string() + ": " + what);
}

// Sizes of records laid back to back: the distance to the next greater entry or the end.
std::vector<std::int32_t> DistanceSizes(const std::vector<std::int32_t>& entries,
                                        std::int64_t fileSize) {
    // Sizes come from sorted offsets but are pushed in the original entry order. Example: entries
    // {100, 0, 40} with file size 200 give sorted {0, 40, 100} and sizes {100, 0, 60}.
    std::vector<std::int32_t> sorted = entries;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::int32_t> sizes;
    sizes.reserve(entries.size());
    for (auto entry : entries) {
        // upper_bound skips equal offsets, so two entries sharing an offset both get the distance
        // to the next greater one.
        const auto next = std::upper_bound(sorted.begin(), sorted.end(), entry);
        const std::int64_t end = next == sorted.end() ? fileSize : *next;
        // Entries of zero or below are empty images and get size 0.
        sizes.push_back(entry > 0 ? static_cast<std::int32_t>(end - entry) : 0);
    }
    return sizes;
}

}  // namespace

TLibraryRecords::TLibraryRecords(const std::filesystem::path& file, TWZLDATAFormat format,
                                 const std::string& password)
    : m_File(file), m_Format(format), m_Data(file, std::ios::binary) {
    if (!m_Data) throw Fault(file, "cannot open");
    if (format == wWZL)
        OpenWzl(file);
    else
        OpenWithReader(file, password);
    const std::int64_t size = StreamSize(m_Data);
    // Runs after either Open path, so both formats get the same checks.
    for (std::size_t i = 0; i < m_Entries.size(); ++i) {
        if (m_Entries[i] == kMissingImage) {
            throw Fault(file, "image " + std::to_string(i) +
                                  " is not downloaded; the library is incomplete");
        }
        if (m_Entries[i] > 0 &&
            (m_Sizes[i] <= 0 || std::int64_t{m_Entries[i]} + m_Sizes[i] > size)) {
            throw Fault(file, "record of image " + std::to_string(i) + " lies outside the file");
        }
    }
}

TLibraryRecords::~TLibraryRecords() = default;

void TLibraryRecords::OpenWzl(const std::filesystem::path& file) {
    // The index has the data file's name with the .wzx extension.
    const auto indexFile = std::filesystem::path(file).replace_extension(".wzx");
    std::ifstream index(indexFile, std::ios::binary);
    if (!index) throw Fault(indexFile, "cannot open the index file");
    TWZXIndexHeader head{};
    ReadExact(index, &head, sizeof(head), indexFile.string());
    // The count is checked before the resize that allocates from it.
    CheckImageCount(head.IndexCount, indexFile.string());
    m_Entries.resize(head.IndexCount);
    // Four bytes per entry, one 32-bit offset for each image.
    ReadExact(index, m_Entries.data(), m_Entries.size() * 4, indexFile.string() + " entries");
    m_Sizes = DistanceSizes(m_Entries, StreamSize(m_Data));
}

void TLibraryRecords::OpenWithReader(const std::filesystem::path& file,
                                     const std::string& password) {
    std::unique_ptr<TWMImages> reader;
    if (m_Format == wDATA) {
        reader = std::make_unique<TWMPackageImages>(nullptr);
        // The stream is still at offset 0 here, so the head is the first bytes of the file.
        ReadHead(sizeof(TPackDataHeader));
    } else {
        reader = std::make_unique<TPakImages>(nullptr);
        ReadHead(sizeof(PAK_INFO));
    }
    reader->SetFileName(file.string());
    // The password is stored under the reader's upper-cased file name before Initialize, which is
    // when the reader opens the library.
    TWMImageLibManager::Instance().FPassWordList[UpperCaseAscii(reader->FileName())] = password;
    reader->Initialize();
    if (!reader->Initialized()) throw Fault(file, "cannot open the library (wrong password?)");
    for (int i = 0; i < reader->ImageCount(); ++i) {
        // Offsets and sizes come straight from the reader, so DistanceSizes is not used for these
        // formats.
        m_Entries.push_back(reader->GetIndex(i));
        m_Sizes.push_back(reader->GetImgDataSize(i));
    }
}

void TLibraryRecords::ReadHead(std::size_t size) {
    m_Head.resize(size);
    ReadExact(m_Data, m_Head.data(), size, m_File.string() + " head");
}

std::vector<std::uint8_t> TLibraryRecords::Record(std::int32_t index) {
    // Indexes out of range and empty images return an empty record instead of throwing.
    if (index < 0 || index >= ImageCount() || m_Entries[index] <= 0) return {};
    std::vector<std::uint8_t> record(m_Sizes[index]);
    SeekRead(m_Data, m_Entries[index], m_File.string());
    ReadExact(m_Data, record.data(), record.size(), m_File.string() + " record");
    return record;
}

}  // namespace torvane::miniver
