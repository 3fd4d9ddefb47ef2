/*
 * Reads and creates DATA libraries: a TPackDataHeader at offset 0, an index of int32 record
 * offsets at IndexOffSet, and records made of a TDataImageInfo head followed by DataSize bytes of
 * PNG or deflated rows. Initialize and ReLoad run LoadHeaderAndIndex, which checks the password
 * for XVersion 1, sizes slots and index, and reads the index. For XVersion 1, a record's size is
 * the distance to the next higher offset.
 */
#include "launcher/imagelib/WMPackageImages.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "launcher/imagelib/ImageCodec.h"
#include "launcher/imagelib/ImageLibManager.h"
#include "common/GameFolderNames.h"
#include "launcher/imagelib/StreamIO.h"
#include "platform/CodePage.h"

namespace torvane {
namespace {

constexpr std::int64_t kHeadSize = sizeof(TDataImageInfo);
constexpr std::int64_t kProtectedReadableSpan = 22;

}  // namespace

std::string ShortStringText(const char* field, std::size_t capacity) {
    // The first byte is the length, capped at capacity - 1: length 200 in a 21-byte field gives 20
    // characters.
    const std::size_t length =
        std::min<std::size_t>(static_cast<std::uint8_t>(field[0]), capacity - 1);
    return std::string(field + 1, length);
}

void SetShortString(char* field, std::size_t capacity, std::string_view text) {
    // The length is also capped at 255, the most its byte can hold, and the field is zero-filled
    // past the text.
    const std::size_t length = std::min(text.size(), std::min<std::size_t>(capacity - 1, 255));
    std::memset(field, 0, capacity);
    field[0] = static_cast<char>(length);
    std::memcpy(field + 1, text.data(), length);
}

TPackDataHeader TWMPackageImages::ReadFileHeader(std::istream& AStream) {
    TPackDataHeader header{};
    SeekRead(AStream, 0, "DATA header");
    ReadExact(AStream, &header, sizeof(header), "DATA header");
    return header;
}

void TWMPackageImages::WriteHeader(std::ostream& AStream, const TPackDataHeader& AHeader) {
    SeekWrite(AStream, 0, "DATA header");
    WriteAll(AStream, &AHeader, sizeof(AHeader), "DATA header");
}

void TWMPackageImages::CreateNewFile(const std::string& FileName, int) {
    TPackDataHeader header{};
    SetShortString(header.Title, sizeof(header.Title), kDataLibraryTitle);
    // The zeroed header gives an image count of 0, with the index starting right after the header.
    header.IndexOffSet = sizeof(TPackDataHeader);
    std::ofstream file(FileName, std::ios::binary | std::ios::trunc);
    if (!file) throw TImageLibError("Cannot create file: " + FileName);
    WriteHeader(file, header);
}

void TWMPackageImages::Initialize() {
    if (BeginInitialize() && LoadHeaderAndIndex()) FInitialize = true;
}

void TWMPackageImages::ReLoad() {
    if (ReopenForReload()) LoadHeaderAndIndex();
}

bool TWMPackageImages::LoadHeaderAndIndex() {
    FDataHeader = ReadFileHeader(*m_FileStream);
    m_PassWord = TWMImageLibManager::Instance().PassWordFor(FFileName);
    // Returning here, before TakeImageCount, leaves the library without a loaded index.
    if (!PasswordFits()) return false;
    CheckImageCount(FDataHeader.ImageCount, FFileName);
    // An IndexOffSet of 0 means the index directly follows the header.
    if (FDataHeader.IndexOffSet == 0) FDataHeader.IndexOffSet = sizeof(TPackDataHeader);
    TakeImageCount(FDataHeader.ImageCount, FDataHeader.IndexOffSet);
    LoadIndex();
    // The sorted offsets described the old index, so they are rebuilt on next use.
    m_SortedIndexPosition.clear();
    m_boSortedIndex = false;
    return true;
}

bool TWMPackageImages::PasswordFits() const {
    if (FDataHeader.XVersion != 1) return true;
    try {
        // The comparison is made on ANSI bytes, the form stored in the header.
        return ShortStringText(FDataHeader.PassWord, sizeof(FDataHeader.PassWord)) ==
               platform::Utf8ToAnsi(m_PassWord);
    } catch (const std::exception&) {
        return false;  // a password the code page cannot carry fits no library
    }
}

void TWMPackageImages::LoadIndex() {
    if (m_IndexList.empty()) return;
    m_FileStream->clear();
    m_FileStream->seekg(FDataHeader.IndexOffSet);
    const std::size_t got = ReadUpTo(*m_FileStream, m_IndexList.data(), m_IndexList.size() * 4);
    // Entries the file does not hold in full, including one read only in part, become kEmptyImage.
    std::fill(m_IndexList.begin() + got / 4, m_IndexList.end(), kEmptyImage);
}

bool TWMPackageImages::IsReadableOffset(std::int64_t offset) {
    if (offset <= 0) return false;
    switch (FDataHeader.XVersion) {
        case 0:
            return offset + kHeadSize <= FileSize();
        case 1:
            return offset + kProtectedReadableSpan <= FileSize();
        // Other versions pass any positive offset; ReadAt still returns false on a read past the
        // end.
        default:
            return true;
    }
}

bool TWMPackageImages::ReadHead(std::int32_t Offset, TDataImageInfo& head) {
    head = TDataImageInfo{};
    return IsReadableOffset(Offset) && ReadAt(Offset, &head, sizeof(head));
}

void TWMPackageImages::ReadImageSizeAndOffset(std::int32_t Offset, int& Width, int& Height, int& Px,
                                              int& Py) {
    TDataImageInfo head{};
    // A failed ReadAt may have filled part of head, so it is zeroed again.
    if (!ReadHead(Offset, head)) head = TDataImageInfo{};
    Width = head.Width;
    Height = head.Height;
    Px = head.Px;
    Py = head.Py;
}

std::int32_t TWMPackageImages::SortedDistance(std::int32_t entry) {
    // The sorted copy is built once per loaded index and reused for every size query.
    if (!m_boSortedIndex) {
        m_SortedIndexPosition = m_IndexList;
        std::sort(m_SortedIndexPosition.begin(), m_SortedIndexPosition.end());
        m_boSortedIndex = true;
    }
    // upper_bound skips equal offsets: with offsets 100, 300, 300 and 900 in a 1200-byte file,
    // entry 300 gives 900 - 300 = 600 and entry 900 gives 1200 - 900 = 300.
    const auto next =
        std::upper_bound(m_SortedIndexPosition.begin(), m_SortedIndexPosition.end(), entry);
    const std::int64_t end = next == m_SortedIndexPosition.end() ? FileSize() : *next;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(end - entry, 0, kMaxLibraryOffset));
}

std::int32_t TWMPackageImages::GetImgDataSize(int index) {
    const std::int32_t entry = GetIndex(index);
    if (entry <= 0) return 0;  // empty, or not downloaded yet
    if (FDataHeader.XVersion == 1) return SortedDistance(entry);
    TDataImageInfo head{};
    if (entry + kHeadSize > FileSize() || !ReadAt(entry, &head, sizeof(head))) return 0;
    // A record that does not fit in the file is skipped like an unreadable one.
    const std::int64_t size = std::int64_t{head.DataSize} + kHeadSize;
    return size < 0 || entry + size > FileSize() ? 0 : static_cast<std::int32_t>(size);
}

void TWMPackageImages::ReadImageToTexture(int, std::int32_t Offset, TDXImage& Target) {
    if (!IsDecodingThread()) return;
    TDataImageInfo head{};
    if (!ReadHead(Offset, head)) return;
    // Width times height is formed in 64 bits.
    const std::int64_t pixels = std::int64_t{head.Width} * head.Height;
    // Counts only the data bytes the file actually holds after the head.
    const std::int64_t stored =
        std::min<std::int64_t>(head.DataSize, FileSize() - Offset - kHeadSize);
    // A PNG may store one bit per pixel, zlib rows at least one byte.
    if (pixels == 0 || !DataCanDescribe(pixels, stored, head.Kind == kDataKindPng ? 8 : 1)) return;
    Target.nPx = head.Px;
    Target.nPy = head.Py;
    // The texture is made before the data checks, so a record with missing or short data still
    // yields a zeroed texture of the stated size, with its offsets set.
    Target.Surface = std::make_unique<TTexture>(head.Width, head.Height);
    if (head.DataSize <= 0 || Offset + kHeadSize + head.DataSize > FileSize()) return;
    std::vector<std::uint8_t> data(head.DataSize);
    if (!ReadAt(Offset + kHeadSize, data.data(), data.size())) return;
    if (head.Kind == kDataKindPng) {
        DecodePngInto(*Target.Surface, data);
        return;
    }
    const auto colourSize =
        static_cast<std::size_t>(head.Height * PaddedRowSize(head.Width, head.BitCount));
    const auto alphaSize = static_cast<std::size_t>(
        head.BitCount == 24 ? head.Height * PaddedRowSize(head.Width, 8) : 0);
    // Inflation is capped at the expected colour-plus-alpha size, and 24-bit rows use an alpha
    // plane only when the output runs past the colour part.
    const auto rows = InflateBounded(data, colourSize + alphaSize);
    ConvertImageData(*Target.Surface, rows, head.BitCount,
                     head.BitCount == 24 && rows.size() > colourSize, false);
}

}  // namespace torvane
