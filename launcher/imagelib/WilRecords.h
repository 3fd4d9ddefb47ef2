// Public, header-only: the on-disk records and constants of the three image library kinds
// (WZL/WZX, DATA, PAK) and of part files. Shared by the library readers, the part merge and
// the operator's tools, so that readers and writers cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace torvane {

enum TWZLDATAFormat : std::uint8_t { wNone = 0, wWZL = 1, wDATA = 2, wPak = 3 };

#pragma pack(push, 1)

// 60-byte WIL header; declared for completeness, no WIL file is read or written.
struct TWMImageHeader {
    char Title[44];
    std::int32_t ImageCount;
    std::int32_t ColorCount;
    std::int32_t PaletteSize;
    std::int32_t VerFlag;
};

// 16-byte WIL image head; copied only.
struct TWMImageInfo {
    std::int16_t nWidth;
    std::int16_t nHeight;
    std::int16_t px;
    std::int16_t py;
    std::uint8_t reserved[8];
};

// 64-byte head of a ".wzl" data file.
struct TWZLImageHeader {
    char Title[44];
    std::int32_t IndexCount;
    std::int32_t ColorCount;
    std::int32_t PaletteSize;
    std::int32_t VerFlag;
    std::int32_t VerFlag1;
};

// 48-byte head of a ".wzx" index file; the entries follow it.
struct TWZXIndexHeader {
    char Title[44];
    std::int32_t IndexCount;
};

// 16-byte WZL image head. The launcher copies WZL records as opaque runs; this layout is
// the one our own library writer uses.
struct TWZLImageInfo {
    std::uint8_t BitCount;
    std::uint8_t Compressed;
    std::uint16_t Reserved;
    std::uint16_t Width;
    std::uint16_t Height;
    std::int16_t Px;
    std::int16_t Py;
    std::int32_t DataSize;
};

// 68-byte head of a ".data" library.
struct TPackDataHeader {
    char Title[41];
    std::int32_t ImageCount;
    std::int32_t IndexOffSet;
    std::uint16_t XVersion;  // 0 plain, 1 password protected
    char PassWord[17];       // length byte + up to 16 ANSI characters
};

// 14-byte head of a DATA image record; DataSize bytes of image data follow.
struct TDataImageInfo {
    std::uint16_t Width;
    std::uint16_t Height;
    std::uint8_t BitCount;
    std::int16_t Px;
    std::int16_t Py;
    std::int32_t DataSize;
    std::uint8_t Kind;  // kDataKindPng: PNG stream; anything else: zlib stream of rows
};

struct PAK_TAG {
    char Title[13];
};

struct PAK_HEADER {
    std::uint8_t UnKnow;
    char GomUrl[41];
    std::int32_t structsize1;
    std::int32_t ImageCount;
    std::uint8_t flag;
    std::uint8_t UnKnow1;
    std::uint8_t UnKnow2;
    std::uint8_t UnKnow3;
    std::int32_t structsize2;
    std::int16_t pragma;
    double CrateTime;
    std::uint8_t EncryptGomOfMir2[12];
    std::uint8_t UnKnow5[28];
    std::uint8_t DesKey[128];
    std::uint8_t DesPassWord[20];
};

// 269-byte head of a ".pak" library, enciphered on disk as one block.
struct PAK_INFO {
    PAK_TAG tag;
    PAK_HEADER FileHead;
};

// 16-byte PAK image head as it reads after deciphering.
struct TPakImageInfo {
    std::uint8_t PixelType;  // 3, 5, 6, 7 = 8, 16, 24, 32 bits; other values: not decoded
    std::uint8_t Unused[2];
    std::uint8_t AlphaFlag;
    std::uint16_t Width;
    std::uint16_t Height;
    std::int16_t Px;
    std::int16_t Py;
    std::int32_t PackedSize;  // > 0: zlib stream of this length; else raw rows
};

#pragma pack(pop)

static_assert(sizeof(TWMImageHeader) == 60);
static_assert(sizeof(TWMImageInfo) == 16, "SizeOf \"TWMImageInfo\" is inaccurate.");
static_assert(sizeof(TWZLImageHeader) == 64);
static_assert(sizeof(TWZXIndexHeader) == 48);
static_assert(sizeof(TWZLImageInfo) == 16, "SizeOf \"TWZLImageInfo\" is inaccurate.");
static_assert(sizeof(TPackDataHeader) == 68);
static_assert(sizeof(TDataImageInfo) == 14, "SizeOf \"TDataImageInfo\" is inaccurate.14");
static_assert(sizeof(PAK_HEADER) == 256);
static_assert(sizeof(PAK_INFO) == 269);
static_assert(sizeof(TPakImageInfo) == 16);
static_assert(offsetof(PAK_HEADER, ImageCount) == 46);
static_assert(offsetof(PAK_HEADER, DesPassWord) == 236);
static_assert(offsetof(TPackDataHeader, XVersion) == 49);

// Index entry values besides file offsets.
inline constexpr std::int32_t kEmptyImage = 0;
inline constexpr std::int32_t kMissingImage = -1;

// Offsets are 32-bit signed: nothing may be stored at or beyond this position.
inline constexpr std::int64_t kMaxLibraryOffset = 0x7FFFFFFF;

inline constexpr std::int32_t kDataKindPng = 2;
inline constexpr std::int32_t kDataKindRawRows = 1;

// Size of the head that precedes the index of a PAK file.
inline constexpr std::int64_t kPakIndexOffset = sizeof(PAK_INFO);
inline constexpr std::int64_t kPakFileHeadOffset = offsetof(PAK_INFO, FileHead);

// Title written (length-prefixed) into ".wzl" files created by the part merge.
inline constexpr std::string_view kMiniResourceTitle = "Q7GameEngineMiniResource";
// Title written (length-prefixed) by TWMPackageImages::CreateNewFile.
inline constexpr std::string_view kDataLibraryTitle = "Torvane Image Library";

// Signature at the start of a part data stream (bytes DD EE FF CC).
inline constexpr std::uint32_t kPartSignature = 0xCCFFEEDD;

// Row size in bytes of a bitmap row padded to 4 bytes.
inline constexpr std::int64_t PaddedRowSize(std::int64_t width, std::int64_t bitCount) {
    return ((width * bitCount + 31) / 32) * 4;
}

}  // namespace torvane
