/*
 * Holds the state that all image library classes share: a file name registered with
 * TWMImageLibManager, an input stream, an index of int32 image offsets, and one lazily filled
 * TDXImage slot per indexed image. A subclass Initialize calls BeginInitialize, then
 * TakeImageCount, then fills the index. GetCachedImage later decodes each image on first use
 * through the virtual ReadImageToTexture. All libraries charge one atomic memory counter.
 */
#include "launcher/imagelib/WMImages.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <span>
#include <thread>

#include "common/GameFolderNames.h"
#include "launcher/imagelib/ImageCodec.h"
#include "launcher/imagelib/ImageLibManager.h"
#include "launcher/imagelib/PixelRows.h"
#include "launcher/imagelib/StreamIO.h"
#include "launcher/imagelib/WilRecords.h"

namespace torvane {
namespace {

// One counter shared by every library object; it is atomic so the counter functions work from any
// thread.
std::atomic<std::int64_t> g_MemSize{0};
// A default id means no thread has claimed decoding yet.
std::atomic<std::thread::id> g_DecodingThread{};

// A leading pair stays: it opens a network name on Windows.
std::string ReduceDoubledDelimiters(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        const bool delimiter = c == '/' || c == '\\';
        // Only a repeat of the same delimiter is dropped, and the first two characters always
        // stay: "a//b" gives "a/b" and "//srv//d" gives "//srv/d".
        if (delimiter && out.size() > 1 && out.back() == c) continue;
        out.push_back(c);
    }
    return out;
}

}  // namespace

void CheckImageCount(std::int64_t count, const std::string& fileName) {
    if (count < 0 || count > kMaxImageCount) {
        throw TImageLibError("Image count " + std::to_string(count) + " out of range: " + fileName);
    }
}

TWMImages::TWMImages(TImageDevice* ADevice)
    : Device(ADevice), m_dwMemChecktTick(TickCount()), FReadTime(m_dwMemChecktTick) {
    TWMImageLibManager::Instance().AddLibrary(this);
}

TWMImages::~TWMImages() {
    // Because it is called from the destructor, this runs this class's Finalize, not a subclass
    // override.
    Finalize();
    TWMImageLibManager::Instance().RemoveLibrary(this);
}

void TWMImages::ReadImageToTexture(int, std::int32_t, TDXImage&) {}
void TWMImages::ReadImageSize(std::int32_t Offset, int& Width, int& Height) {
    int px = 0;
    int py = 0;
    ReadImageSizeAndOffset(Offset, Width, Height, px, py);
}
void TWMImages::ReadImageSizeAndOffset(std::int32_t, int&, int&, int&, int&) {}
void TWMImages::CreateNewFile(const std::string&, int) {}
void TWMImages::ReLoad() {}
std::int32_t TWMImages::GetImgDataSize(int) {
    return 0;
}

void TWMImages::Extract(int, int&, int&, int& DataLen, std::vector<std::uint8_t>&) {
    DataLen = 0;
}

void TWMImages::Initialize() {
    if (FFileName.empty()) throw TImageLibError("FileName not assigned..");
    if (!HandlesMissingFile() && !std::filesystem::exists(FFileName)) {
        throw TImageLibError("File not found:" + FFileName);
    }
    auto& manager = TWMImageLibManager::Instance();
    // The lookup uses the upper-cased name, the same key SetFileName registers under; a library
    // with m_boMiniCreate set must find an entry here.
    const auto found = manager.FPartInfo.find(UpperCaseAscii(FFileName));
    m_PartInfo = found == manager.FPartInfo.end() ? nullptr : found->second;
    if (m_PartInfo == nullptr && m_boMiniCreate) {
        throw TImageLibError("通过微端建立还没有找到微端信息描述 :" + FFileName);
    }
}

void TWMImages::Finalize() {
    m_IndexList.clear();
    // Frees every slot and takes the 4-bytes-per-image charge back off the counter; the image
    // count ends at 0, not -1.
    ResizeSlots(0, 0);
    FImageCount = 0;
    FInitialize = false;
    m_FileStream.reset();
}

std::int32_t TWMImages::GetIndex(int index) const {
    // The index list can be shorter than FImageCount when the file holds fewer entries, so both
    // bounds are checked.
    if (index < 0 || index >= FImageCount || index >= static_cast<int>(m_IndexList.size()))
        return 0;
    return m_IndexList[index];
}

void TWMImages::SetFileName(const std::string& Value) {
    FFileName = ReduceDoubledDelimiters(NativePathText(Value));
    TWMImageLibManager::Instance().Register(UpperCaseAscii(FFileName), this);
}

const TDXImage* TWMImages::GetCachedImage(int index) {
    if (!FInitialize || index < 0 || index >= static_cast<int>(m_ImgArr.size())) return nullptr;
    auto& slot = m_ImgArr[index];
    if (!slot) {
        const std::int32_t offset = GetIndex(index);
        // No slot is made for an entry of 0 or less, so a later call tries again; once made, a
        // slot is kept even if decoding left Surface null.
        if (offset <= 0) return nullptr;
        slot = std::make_unique<TDXImage>();
        AddMemSize(kDXImageRecordSize);
        ReadImageToTexture(index, offset, *slot);
    }
    slot->dwLatestTime = TickCount();
    return slot.get();
}

void TWMImages::AddMemSize(std::int64_t Size) {
    g_MemSize += Size;
}
void TWMImages::DecMemSize(std::int64_t Size) {
    g_MemSize -= Size;
}
std::int64_t TWMImages::MemSize() {
    return g_MemSize;
}

bool TWMImages::OpenStream() {
    if (m_FileStream) return true;
    if (!std::filesystem::exists(FFileName)) {
        if (m_boMiniCreate) {
            // Asks the manager for image 0 of the missing file; OpenStream keeps returning false
            // until the file exists.
            TWMImageLibManager::Instance().AddDownloadImage(FFileName, 0, m_boImportantDown);
        }
        return false;
    }
    auto stream = std::make_unique<std::ifstream>(FFileName, std::ios::binary);
    if (!*stream) {
        TWMImageLibManager::Instance().ReportFileError(
            "无法访问文件 : " + FFileName + " 。该文件可能被其他程序占用 或者被禁止读取！");
        return false;
    }
    m_FileStream = std::move(stream);
    return true;
}

bool TWMImages::BeginInitialize() {
    // The call is qualified so the base checks run without virtual dispatch; subclass Initialize
    // calls BeginInitialize, so a virtual call would recurse.
    TWMImages::Initialize();
    return FImageCount == -1 && OpenStream();
}

bool TWMImages::ReopenForReload() {
    if (FImageCount == -1) {
        Initialize();
        return false;
    }
    m_FileStream.reset();
    return OpenStream();
}

void TWMImages::TakeImageCount(int count, std::int64_t indexOffset) {
    // Example: a 1000-byte file with the index at 56 and a count of 1000 holds (1000 - 56) / 4 =
    // 236 entries, so 236 slots and index entries are made while all 1000 images are charged.
    const std::int64_t held =
        indexOffset < 0 ? 0 : std::clamp<std::int64_t>((FileSize() - indexOffset) / 4, 0, count);
    FImageCount = count;
    ResizeSlots(static_cast<std::size_t>(held), count);
    m_IndexList.assign(static_cast<std::size_t>(held), kEmptyImage);
}

void TWMImages::ResizeSlots(std::size_t slots, int countedImages) {
    for (std::size_t i = slots; i < m_ImgArr.size(); ++i)
        ResourceFreeMem(m_ImgArr[i], kDXImageRecordSize);
    m_ImgArr.resize(slots);
    // Only the change is charged: going from 1000 counted images to 0 subtracts 4000.
    AddMemSize(4 * (std::int64_t{countedImages} - m_CountedImages));
    m_CountedImages = countedImages;
}

bool TWMImages::DataCanDescribe(std::int64_t pixels, std::int64_t storedBytes, int pixelsPerByte) {
    return pixels <= kMaxDeflateRatio * pixelsPerByte * std::max<std::int64_t>(storedBytes, 0);
}

bool TWMImages::ReadAt(std::int64_t offset, void* buffer, std::size_t count) {
    if (!m_FileStream || offset < 0) return false;
    m_FileStream->clear();
    if (!m_FileStream->seekg(offset)) {
        m_FileStream->clear();
        return false;
    }
    return ReadUpTo(*m_FileStream, buffer, count) == count;
}

std::int64_t TWMImages::FileSize() {
    return m_FileStream ? StreamSize(*m_FileStream) : 0;
}

void TWMImages::ConvertImageData(TTexture& texture, const std::vector<std::uint8_t>& data,
                                 int bitCount, bool withAlpha, bool bottomUp) {
    // The colour part is Height padded rows; shorter data is passed whole, and ConvertRows stops
    // at the first incomplete row.
    const auto colourSize =
        static_cast<std::size_t>(texture.Height * PaddedRowSize(texture.Width, bitCount));
    std::span<const std::uint8_t> all(data);
    std::span<const std::uint8_t> colour = all.first(std::min(colourSize, all.size()));
    std::span<const std::uint8_t> alpha;
    // Bytes past the colour rows become the alpha plane only when withAlpha is set.
    if (withAlpha && all.size() > colourSize) alpha = all.subspan(colourSize);
    ConvertRows(texture, colour, bitCount, alpha,
                bottomUp ? TRowOrder::BottomUp : TRowOrder::TopDown);
}

bool TWMImages::IsDecodingThread() {
    const auto self = std::this_thread::get_id();
    std::thread::id none{};
    // When no thread holds the claim, this thread takes it; otherwise the exchange loads the
    // holder's id into `none`, which is then compared with this thread.
    if (g_DecodingThread.compare_exchange_strong(none, self)) return true;
    return none == self;
}

}  // namespace torvane
