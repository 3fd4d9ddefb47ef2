#include "launcher/ui/skin/SkinPackage.h"

#include <cstring>

namespace torvane {
namespace {

void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::span<const std::uint8_t> Take(std::size_t size, const std::string& what) {
        if (bytes_.size() - offset_ < size) {
            throw SkinDataError("skin package truncated in " + what + " at offset " +
                                std::to_string(offset_));
        }
        auto taken = bytes_.subspan(offset_, size);
        offset_ += size;
        return taken;
    }
    std::uint32_t Number(int size, const std::string& what) {
        std::uint32_t value = 0;
        auto taken = Take(size, what);
        for (int i = size - 1; i >= 0; --i) value = (value << 8) | taken[i];
        return value;
    }
    bool AtEnd() const { return offset_ == bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
};

}  // namespace

std::vector<std::uint8_t> WriteSkinPackage(const TSkinFiles& files) {
    std::vector<std::uint8_t> out(std::begin(kSkinPackageMagic), std::end(kSkinPackageMagic));
    PutLittleEndian(out, static_cast<std::uint32_t>(files.size()), 4);
    for (const auto& [name, content] : files) {
        if (name.size() > 0xFFFF) throw SkinDataError("skin file name too long: " + name);
        PutLittleEndian(out, static_cast<std::uint32_t>(name.size()), 2);
        out.insert(out.end(), name.begin(), name.end());
        PutLittleEndian(out, static_cast<std::uint32_t>(content.size()), 4);
        out.insert(out.end(), content.begin(), content.end());
    }
    return out;
}

TSkinFiles ReadSkinPackage(std::span<const std::uint8_t> bytes) {
    Reader reader(bytes);
    auto magic = reader.Take(4, "the signature");
    if (std::memcmp(magic.data(), kSkinPackageMagic, 4) != 0) {
        throw SkinDataError("not a skin package (bad signature)");
    }
    std::uint32_t count = reader.Number(4, "the file count");
    if (count > kSkinPackageMaxFiles) {
        throw SkinDataError("skin package lists " + std::to_string(count) + " files, at most " +
                            std::to_string(kSkinPackageMaxFiles) + " are allowed");
    }
    TSkinFiles files;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string what = "file " + std::to_string(i + 1);
        auto name = reader.Take(reader.Number(2, what), what);
        auto content = reader.Take(reader.Number(4, what), what);
        files[std::string(name.begin(), name.end())].assign(content.begin(), content.end());
    }
    if (!reader.AtEnd()) throw SkinDataError("skin package has bytes after its last file");
    return files;
}

}  // namespace torvane
