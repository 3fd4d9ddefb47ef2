// Public: DATA image libraries (".data": header, image records, index).
#pragma once

#include <istream>
#include <ostream>

#include "launcher/imagelib/WMImages.h"
#include "launcher/imagelib/WilRecords.h"

namespace torvane {

class TWMPackageImages : public TWMImages {
public:
    using TWMImages::TWMImages;

    // Clears the result, seeks to 0 and reads 68 bytes; a shorter stream throws
    // TStreamReadError.
    static TPackDataHeader ReadFileHeader(std::istream& AStream);
    // Seeks to 0 and writes the 68 bytes of AHeader.
    static void WriteHeader(std::ostream& AStream, const TPackDataHeader& AHeader);

    void ReadImageToTexture(int index, std::int32_t Offset, TDXImage& Target) override;
    void ReadImageSizeAndOffset(std::int32_t Offset, int& Width, int& Height, int& Px,
                                int& Py) override;
    void CreateNewFile(const std::string& FileName, int BitCount) override;
    void Initialize() override;
    void ReLoad() override;
    std::int32_t GetImgDataSize(int index) override;

    const TPackDataHeader& DataHeader() const { return FDataHeader; }

protected:
    bool HandlesMissingFile() const override { return true; }

private:
    // Reads the header and, unless the password does not fit, takes its image count and
    // reloads the index. Returns false when the library stays closed.
    bool LoadHeaderAndIndex();
    void LoadIndex();
    bool PasswordFits() const;
    bool IsReadableOffset(std::int64_t offset);
    bool ReadHead(std::int32_t Offset, TDataImageInfo& head);
    std::int32_t SortedDistance(std::int32_t entry);

    TPackDataHeader FDataHeader{};
    std::string FPassWord;
    std::vector<std::int32_t> m_SortedIndexPosition;
    bool m_boSortedIndex = false;
    std::string m_PassWord;
};

// The text of a length-prefixed ANSI field (length byte, then up to capacity characters).
std::string ShortStringText(const char* field, std::size_t capacity);
void SetShortString(char* field, std::size_t capacity, std::string_view text);

}  // namespace torvane
