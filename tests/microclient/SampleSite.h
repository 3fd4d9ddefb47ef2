#pragma once
// Test support: a client folder with image libraries of every kind and two other files, the
// resource site built from it, and an empty game folder, all in a fresh temporary folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace torvane::test {

inline constexpr const char* kWzlLibrary = "Data\\Hum.wzl";
inline constexpr const char* kDataLibrary = "Data\\Items.data";
inline constexpr const char* kPakLibrary = "Data\\Magic.pak";
inline constexpr const char* kPlainFile = "Map\\0.map";
inline constexpr const char* kSoundFile = "Wav\\Hit.ogg";
inline constexpr const char* kPakPassword = "pak-secret";
inline constexpr const char* kMicroPassword = "micro-secret";

struct TSampleSiteOptions {
    int ImagesPerLibrary = 250;
    int ImagesPerPart = 100;
    int PixelBytes = 256;
    bool AllKinds = true;  // false: the WZL library only
};

class TSampleSite {
public:
    explicit TSampleSite(const TSampleSiteOptions& options = {});
    ~TSampleSite();  // removes the temporary folder

    std::filesystem::path Root, ClientDir, SiteDir, GameDir;
    std::vector<std::string> Libraries;  // names as clients use them
    int ImagesPerLibrary;

    // Where a "\"-separated name lies below a folder.
    static std::filesystem::path Under(const std::filesystem::path& dir, const std::string& name);
    // Fills the PAK password table and binds the image key ciphers for this process.
    static void PrepareImageKeys();
};

}  // namespace torvane::test
