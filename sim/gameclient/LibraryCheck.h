#pragma once
// Compares the images of a library in the game folder with the same library in a reference
// folder, through the image library readers (DATA, PAK) or the record bytes (WZL, which the
// readers do not open). Owned by one thread.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/imagelib/WilRecords.h"

namespace torvane {
class TWMImages;
}

namespace torvane::sim {

enum class TImageState { Missing, Correct, Wrong };

class TLibraryCheck {
public:
    TLibraryCheck(std::filesystem::path gameFile, std::filesystem::path referenceFile);
    ~TLibraryCheck();

    // Opens the game folder's library afresh, as a client does on a reload notice.
    void Reload();
    TImageState Check(std::int32_t index);

private:
    // A WZL library read as its index and its record bytes.
    struct TWzlFile {
        std::vector<std::int32_t> Index;
        std::ifstream Data;
        void Open(const std::filesystem::path& wzl);
        // Nothing for an image the index lacks; "" for an empty image.
        std::optional<std::string> Record(std::int32_t index);
    };

    std::filesystem::path gameFile_, referenceFile_;
    TWzlFile gameWzl_, referenceWzl_;
    TWZLDATAFormat format_;
    std::unique_ptr<TWMImages> game_, reference_;
};

}  // namespace torvane::sim
