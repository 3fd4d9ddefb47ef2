/*
 * Builds a throwaway test world. It writes sample image libraries and two plain files into a
 * client folder, then runs the site builder to produce the resource site from them. The image keys
 * are bound before any library is written, which is why the constructor calls PrepareImageKeys
 * first. The destructor deletes the whole root folder and ignores any errors.
 */
#include "tests/microclient/SampleSite.h"

#include <fstream>

#include "common/Guid.h"
#include "launcher/imagelib/WzlMerge.h"
#include "tools/miniver/SiteBuilder.h"
#include "tools/mklib/LibraryWriter.h"

namespace torvane::test {

namespace {

// Missing parent folders are created first, because an ofstream cannot open a file in a folder
// that does not exist.
void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace

// Only backslashes are rewritten, so "Data\\Hum.wzl" becomes dir/Data/Hum.wzl.
std::filesystem::path TSampleSite::Under(const std::filesystem::path& dir,
                                         const std::string& name) {
    std::string relative = name;
    for (char& c : relative)
        if (c == '\\') c = '/';
    return dir / relative;
}

void TSampleSite::PrepareImageKeys() {
    mklib::BindBuiltInImageKeys();
    AddPakPassword(kPakLibrary, kPakPassword);
}

TSampleSite::TSampleSite(const TSampleSiteOptions& options)
    : Root(std::filesystem::temp_directory_path() / ("torvane-mc-" + NewGuidText())),
      ClientDir(Root / "client"),
      SiteDir(Root / "site"),
      GameDir(Root / "game"),
      ImagesPerLibrary(options.ImagesPerLibrary) {
    PrepareImageKeys();
    std::filesystem::create_directories(GameDir);
    Libraries = {kWzlLibrary};
    if (options.AllKinds) Libraries = {kWzlLibrary, kDataLibrary, kPakLibrary};
    // Each library gets its own seed (7, 8, 9), so their images differ.
    std::uint32_t seed = 7;
    for (const std::string& name : Libraries) {
        const auto file = Under(ClientDir, name);
        std::filesystem::create_directories(file.parent_path());
        const auto format = mklib::FormatOfFileName(file);
        // Only the PAK format gets the password; the other kinds are written with an empty one.
        mklib::WriteLibrary(
            file, mklib::MakeSampleImages(options.ImagesPerLibrary, seed++, options.PixelBytes),
            format, format == wPak ? kPakPassword : "");
    }
    WriteText(Under(ClientDir, kPlainFile), std::string(5000, 'm') + "map data");
    WriteText(Under(ClientDir, kSoundFile), "OggS sound bytes");
    miniver::TSiteOptions site;
    site.ClientDir = ClientDir;
    site.OutDir = SiteDir;
    site.Password = kMicroPassword;
    site.ImagesPerPart = options.ImagesPerPart;
    // The site builder learns each PAK library's password as a "name|password" entry.
    site.PakList = {std::string(kPakLibrary) + "|" + kPakPassword};
    miniver::BuildSite(site);
}

TSampleSite::~TSampleSite() {
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
}

}  // namespace torvane::test
