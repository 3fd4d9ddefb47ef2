// Drives an image library the way a client does: open, reload, sizes, heads and textures of
// its first images.
#pragma once

#include <algorithm>
#include <filesystem>

#include "launcher/imagelib/WMImages.h"

namespace torvane::fuzz {

inline void WalkLibrary(TWMImages& library, const std::filesystem::path& file) {
    library.SetFileName(file.string());
    library.Initialize();
    library.ReLoad();
    const int count = std::min(library.ImageCount(), 32);
    for (int i = 0; i < count; ++i) {
        library.GetImgDataSize(i);
        int width = 0, height = 0, px = 0, py = 0;
        library.ReadImageSizeAndOffset(library.GetIndex(i), width, height, px, py);
        library.GetCachedImage(i);
    }
}

}  // namespace torvane::fuzz
