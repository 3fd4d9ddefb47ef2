// The image key ciphers and library heads the image-library fuzz targets share.
#pragma once

#include <string>

#include "launcher/imagelib/ImageKeyLibrary.h"
#include "launcher/imagelib/WilRecords.h"

namespace torvane::fuzz {

inline constexpr const char* kPakPassword = "fuzz";

// Fills the key slots with the built-in ciphers linked into the target.
inline void BindImageKeys() {
    auto& procs = ImageKeyProcs();
    procs.DecryptPakInfo = &::DecryptPakInfo;
    procs.DecryptImageInfo = &::DecryptImageInfo;
    procs.DecryptIndexInfo = &::DecryptIndexInfo;
    procs.EncryptIndexInfo = &::EncryptIndexInfo;
}

// The head a new library of `format` is created with: a DATA header or an enciphered PAK
// head (empty password) counting `count` images.
inline std::string NewLibraryHead(TWZLDATAFormat format, std::int32_t count) {
    if (format == wDATA) {
        TPackDataHeader head{};
        head.ImageCount = count;
        return {reinterpret_cast<const char*>(&head), sizeof(head)};
    }
    PAK_INFO info{};
    info.FileHead.ImageCount = count;
    ::EncryptPakInfo(reinterpret_cast<std::uint8_t*>(&info), "");
    return {reinterpret_cast<const char*>(&info), sizeof(info)};
}

}  // namespace torvane::fuzz
