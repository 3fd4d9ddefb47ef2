// Public: the common image library class, base of the DATA and PAK classes.
//
// A library object is used by one thread at a time. The memory counter functions are safe
// from any thread.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "launcher/imagelib/Texture.h"
#include "launcher/imagelib/TickCount.h"

namespace torvane {

struct TImageFilePartInfoLite;

class TImageLibError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TWMImages {
public:
    // Create: registers the object in the manager's list of libraries.
    explicit TWMImages(TImageDevice* ADevice);
    // Destroy: Finalize, close the stream, leave the manager's lists.
    virtual ~TWMImages();
    TWMImages(const TWMImages&) = delete;
    TWMImages& operator=(const TWMImages&) = delete;

    // Virtual operations in slot order. The base class reads nothing.
    virtual void ReadImageToTexture(int index, std::int32_t Offset, TDXImage& Target);
    // Width and height as ReadImageSizeAndOffset gives them.
    virtual void ReadImageSize(std::int32_t Offset, int& Width, int& Height);
    virtual void ReadImageSizeAndOffset(std::int32_t Offset, int& Width, int& Height, int& Px,
                                        int& Py);
    virtual void CreateNewFile(const std::string& FileName, int BitCount);
    virtual void Initialize();
    virtual void Finalize();
    virtual void ReLoad();
    virtual std::int32_t GetImgDataSize(int index);
    virtual void Extract(int index, int& AWidth, int& AHeight, int& DataLen,
                         std::vector<std::uint8_t>& Data);

    // Index entry of image `index`; 0 outside 0 .. ImageCount - 1.
    std::int32_t GetIndex(int index) const;
    bool GetEmpty() const { return FImageCount < 1; }
    // Stores the name with doubled path delimiters reduced and registers the library.
    void SetFileName(const std::string& Value);
    const std::string& FileName() const { return FFileName; }
    int ImageCount() const { return FImageCount; }
    bool Initialized() const { return FInitialize; }

    // Decodes image `index` into its slot on first use; null for an image that is empty,
    // outside the library, or when the library is closed.
    const TDXImage* GetCachedImage(int index);

    bool m_boMiniCreate = false;
    bool m_boImportantDown = false;

    static void AddMemSize(std::int64_t Size);
    static void DecMemSize(std::int64_t Size);
    static std::int64_t MemSize();
    // When P is set: takes Size off the memory counter and frees P.
    template <typename T>
    static void ResourceFreeMem(std::unique_ptr<T>& P, std::int64_t Size) {
        if (!P) return;
        DecMemSize(Size);
        P.reset();
    }

protected:
    // True for the classes that handle a missing file themselves (DATA, PAK).
    virtual bool HandlesMissingFile() const { return false; }
    // Opens the data file for reading when it exists; asks for image 0 when it does not and
    // the library is filled on demand. Returns false when no stream could be opened.
    bool OpenStream();
    // Runs the base checks; true when the library is still closed and its file now open.
    bool BeginInitialize();
    // ReLoad's common start: a library never opened is initialized instead (false); else the
    // file is reopened (true when that worked).
    bool ReopenForReload();
    // Takes `count` as the image count. The slot array and the index are sized to the
    // entries the file holds from `indexOffset` on, never more: the images beyond them are
    // empty, so a header cannot claim memory the file does not back. The memory counter is
    // charged 4 bytes per image. The index entries are left 0 for the caller to read.
    void TakeImageCount(int count, std::int64_t indexOffset);
    // Reads `count` bytes at `offset`; false when the file does not hold them.
    bool ReadAt(std::int64_t offset, void* buffer, std::size_t count);
    std::int64_t FileSize();
    // Whether a record with `storedBytes` of image data can describe `pixels` pixels, when
    // each pixel takes at least 1 / `pixelsPerByte` of a byte before deflate (which inflates
    // at most 1032:1). Textures are created only for records that can.
    static bool DataCanDescribe(std::int64_t pixels, std::int64_t storedBytes, int pixelsPerByte);
    // Converts colour rows, followed by an alpha plane when `withAlpha`, into `texture`.
    static void ConvertImageData(TTexture& texture, const std::vector<std::uint8_t>& data,
                                 int bitCount, bool withAlpha, bool bottomUp);
    // True on the one thread allowed to decode into textures (the first one that asks).
    static bool IsDecodingThread();

    std::string FFileName;
    TImageDevice* Device = nullptr;
    int FImageCount = -1;
    std::uint32_t m_dwMemChecktTick = 0;
    std::uint32_t FReadTime = 0;
    bool FHasData = false;
    bool FInitialize = false;
    std::vector<std::unique_ptr<TDXImage>> m_ImgArr;
    std::vector<std::int32_t> m_IndexList;
    std::unique_ptr<std::ifstream> m_FileStream;
    bool FVT = false;
    std::uint16_t FAppr = 0;
    TImageFilePartInfoLite* m_PartInfo = nullptr;

private:
    // Frees the slots from `slots` on and charges the counter 4 bytes per counted image.
    void ResizeSlots(std::size_t slots, int countedImages);

    int m_CountedImages = 0;  // images charged on the memory counter
};

// Largest image count a library can hold: every image needs an index entry inside 2 GiB.
inline constexpr std::int64_t kMaxImageCount = 0x7FFFFFFF / 4;

// Throws TImageLibError when `count` is negative or larger than a library can hold.
void CheckImageCount(std::int64_t count, const std::string& fileName);

}  // namespace torvane
