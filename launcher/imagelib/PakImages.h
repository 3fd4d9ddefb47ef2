// Public: PAK image libraries (".pak": enciphered head, enciphered index, records).
// The ciphers are reached through the image key library slots (ImageKeyLibrary.h); without
// them every operation that needs one throws TImageKeyError.
#pragma once

#include <istream>
#include <ostream>
#include <string_view>

#include "launcher/imagelib/WMImages.h"
#include "launcher/imagelib/WilRecords.h"

namespace torvane {

class TPakImages : public TWMImages {
public:
    using TWMImages::TWMImages;

    // Seeks to 0 and reads the 269 enciphered bytes; 269 zero bytes when the read fails.
    static PAK_INFO ReadFileHeaderInfo(std::istream& AStream);
    // Seeks to 0 and writes the 269 bytes of AHeader unchanged.
    static void WriteHeaderInfo(std::ostream& AStream, const PAK_INFO& AHeader);
    // Reads 269 bytes at 0 (a short stream throws TStreamReadError), deciphers them with
    // sPassWord whatever the check says, and returns the file head.
    static PAK_HEADER ReadFileHeader(std::istream& AStream, std::string_view sPassWord);

    void ReadImageToTexture(int index, std::int32_t Offset, TDXImage& Target) override;
    void ReadImageSizeAndOffset(std::int32_t Offset, int& Width, int& Height, int& Px,
                                int& Py) override;
    void Initialize() override;
    void ReLoad() override;
    std::int32_t GetImgDataSize(int index) override;

    const PAK_HEADER& DataHeader() const { return FDataHeader; }

protected:
    bool HandlesMissingFile() const override { return true; }

private:
    void TakeHeaderAndIndex();
    void LoadIndex();
    bool ReadHead(std::int32_t Offset, TPakImageInfo& head);

    PAK_HEADER FDataHeader{};
    std::string m_PassWord;
};

// Bits per pixel of a PAK pixel type; 0 for a type that is not decoded.
int PakBitCount(std::uint8_t pixelType);
// Raw (unpacked) data size of a PAK image: colour rows plus the alpha plane when flagged.
std::int64_t PakRawSize(const TPakImageInfo& head);
// Record size of a PAK image: head plus packed or raw data.
std::int64_t PakRecordSize(const TPakImageInfo& head);

}  // namespace torvane
