/*
 * Reads PAK image libraries, whose head, index and image heads are enciphered through the key
 * library. Initialize looks up the file's password in the manager and checks it by deciphering the
 * head. TakeHeaderAndIndex then rereads and deciphers the head, sizes the index and loads it as
 * one deciphered block. Each image goes through ReadHead, which bounds the offset against the file
 * size before deciphering. ReadImageToTexture reads the packed or raw data, inflates it when
 * packed and converts it into a new texture.
 */
#include "launcher/imagelib/PakImages.h"

#include <algorithm>
#include <cstring>

#include "launcher/imagelib/ImageCodec.h"
#include "launcher/imagelib/ImageKeyLibrary.h"
#include "launcher/imagelib/ImageLibManager.h"
#include "common/GameFolderNames.h"
#include "launcher/imagelib/StreamIO.h"

namespace torvane {
namespace {

constexpr std::int64_t kHeadSize = sizeof(TPakImageInfo);

}  // namespace

// Pixel types 3, 5, 6 and 7 map to 8, 16, 24 and 32 bits. Any other type yields 0, which callers
// treat as not decodable.
int PakBitCount(std::uint8_t pixelType) {
    switch (pixelType) {
        case 3:
            return 8;
        case 5:
            return 16;
        case 6:
            return 24;
        case 7:
            return 32;
        default:
            return 0;
    }
}

std::int64_t PakRawSize(const TPakImageInfo& head) {
    std::int64_t size = head.Height * PaddedRowSize(head.Width, PakBitCount(head.PixelType));
    if (head.AlphaFlag != 0) size += head.Height * PaddedRowSize(head.Width, 8);
    return size;
}

std::int64_t PakRecordSize(const TPakImageInfo& head) {
    // A PackedSize of zero or less means the data is stored raw, so the raw size is counted
    // instead.
    return kHeadSize + (head.PackedSize > 0 ? head.PackedSize : PakRawSize(head));
}

PAK_INFO TPakImages::ReadFileHeaderInfo(std::istream& AStream) {
    PAK_INFO info{};
    try {
        SeekRead(AStream, 0, "PAK head");
        ReadExact(AStream, &info, sizeof(info), "PAK head");
    } catch (const TStreamReadError&) {
        info = PAK_INFO{};
    }
    return info;
}

void TPakImages::WriteHeaderInfo(std::ostream& AStream, const PAK_INFO& AHeader) {
    SeekWrite(AStream, 0, "PAK head");
    WriteAll(AStream, &AHeader, sizeof(AHeader), "PAK head");
}

PAK_HEADER TPakImages::ReadFileHeader(std::istream& AStream, std::string_view sPassWord) {
    PAK_INFO info{};
    SeekRead(AStream, 0, "PAK head");
    ReadExact(AStream, &info, sizeof(info), "PAK head");
    KeyDecryptPakInfo(info, sPassWord);
    return info.FileHead;
}

void TPakImages::Initialize() {
    if (!BeginInitialize()) return;
    m_PassWord = TWMImageLibManager::Instance().PassWordFor(FFileName);
    PAK_INFO info{};
    // A failed read leaves a zeroed head, which still goes to the key check; loading continues
    // only when the check passes.
    if (!ReadAt(0, &info, sizeof(info))) info = PAK_INFO{};
    if (!KeyDecryptPakInfo(info, m_PassWord)) return;
    TakeHeaderAndIndex();
    FInitialize = true;
}

void TPakImages::ReLoad() {
    if (ReopenForReload()) TakeHeaderAndIndex();
}

void TPakImages::TakeHeaderAndIndex() {
    FDataHeader = ReadFileHeader(*m_FileStream, m_PassWord);
    CheckImageCount(FDataHeader.ImageCount, FFileName);
    TakeImageCount(FDataHeader.ImageCount, kPakIndexOffset);
    LoadIndex();
}

void TPakImages::LoadIndex() {
    if (m_IndexList.empty()) return;
    // Earlier reads may have left eof or fail set, which would make seekg and the read below fail.
    m_FileStream->clear();
    m_FileStream->seekg(kPakIndexOffset);
    ReadUpTo(*m_FileStream, m_IndexList.data(), m_IndexList.size() * 4);
    // Only the entries the file holds are deciphered, as one block: entries beyond a cut
    // index stay empty without a buffer for them.
    KeyDecryptIndexInfo(m_IndexList.data(), static_cast<std::int32_t>(m_IndexList.size()),
                        m_PassWord);
}

bool TPakImages::ReadHead(std::int32_t Offset, TPakImageInfo& head) {
    head = TPakImageInfo{};
    // Offset 0 would point at the file head, and entries below 1 hold no record. Zeroing head
    // first gives callers zeros on every refusal.
    if (Offset < 1 || Offset + kHeadSize > FileSize() || !ReadAt(Offset, &head, sizeof(head)))
        return false;
    KeyDecryptImageInfo(head, m_PassWord);
    return true;
}

std::int32_t TPakImages::GetImgDataSize(int index) {
    const std::int32_t entry = GetIndex(index);
    TPakImageInfo head{};
    if (entry <= 0 || !ReadHead(entry, head)) return 0;
    // The size is clamped to kMaxLibraryOffset before it is narrowed to 32 bits.
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(PakRecordSize(head), kMaxLibraryOffset));
}

void TPakImages::ReadImageSizeAndOffset(std::int32_t Offset, int& Width, int& Height, int& Px,
                                        int& Py) {
    TPakImageInfo head{};
    if (!ReadHead(Offset, head)) head = TPakImageInfo{};
    Width = head.Width;
    Height = head.Height;
    Px = head.Px;
    Py = head.Py;
}

void TPakImages::ReadImageToTexture(int, std::int32_t Offset, TDXImage& Target) {
    // Returns at once on any other thread, leaving Target untouched.
    if (!IsDecodingThread()) return;
    TPakImageInfo head{};
    try {
        const int bitCount = ReadHead(Offset, head) ? PakBitCount(head.PixelType) : 0;
        if (bitCount == 0) return;
        // These are the bytes left after this record's head. The size checks below compare against
        // this value so that a cut file is not read past its end.
        const std::int64_t inFile = FileSize() - Offset - kHeadSize;
        const std::int64_t pixels = std::int64_t{head.Width} * head.Height;
        // Raw rows take at least one byte per pixel; packed ones inflate from the stream.
        if (head.PackedSize > 0
                ? !DataCanDescribe(pixels, std::min<std::int64_t>(head.PackedSize, inFile), 1)
                : pixels > inFile)
            return;
        Target.nPx = head.Px;
        Target.nPy = head.Py;
        // The texture is created before the stored-size check, so a record cut short still leaves
        // a texture of the head's size with nothing converted into it.
        Target.Surface = std::make_unique<TTexture>(head.Width, head.Height);
        const std::int64_t stored = head.PackedSize > 0 ? head.PackedSize : PakRawSize(head);
        if (stored > inFile) return;
        std::vector<std::uint8_t> data(static_cast<std::size_t>(stored));
        if (!ReadAt(Offset + kHeadSize, data.data(), data.size())) return;
        if (head.PackedSize > 0)
            data = InflateBounded(data, static_cast<std::size_t>(PakRawSize(head)));
        ConvertImageData(*Target.Surface, data, bitCount, head.AlphaFlag != 0, true);
    } catch (const std::exception&) {
        // An image that cannot be read leaves the target without a complete image.
    }
}

}  // namespace torvane
