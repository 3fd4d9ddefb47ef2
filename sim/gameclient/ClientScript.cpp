/*
 * Builds lists of client resource requests: from a text script, from random picks among the image
 * libraries of a version package, or as every image of one library in shuffled order. The script
 * reader stops with an exception naming the file and line at the first malformed line. The random
 * lists use mt19937, so a given seed yields the same list with the same standard library.
 */
#include "sim/gameclient/ClientScript.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "launcher/microclient/MiniVerPackage.h"

namespace torvane::sim {

std::vector<TClientRequest> ReadClientScript(const std::filesystem::path& script) {
    std::ifstream in(script);
    if (!in) throw std::runtime_error("cannot read " + script.string());
    std::vector<TClientRequest> requests;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        // Strips the carriage return of CRLF line endings.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string kind, flag;
        // Blank lines, and lines whose first word starts with '#', are skipped.
        if (!(words >> kind) || kind.front() == '#') continue;
        TClientRequest request;
        words >> request.Name;
        if (kind == "image") {
            request.Type = rtImage;
            // A missing or non-numeric index clears the name so the line fails below. Only a third
            // word of exactly "urgent" marks the request urgent.
            if (!(words >> request.Index)) request.Name.clear();
            request.Important = (words >> flag) && flag == "urgent";
        } else if (kind == "file" || kind == "sound") {
            request.Type = kind == "file" ? rtFile : rtSound;
        } else {
            // An unknown kind becomes an error through the empty-name check below; extra words
            // after a file or sound name are ignored.
            request.Name.clear();
        }
        if (request.Name.empty())
            throw std::runtime_error(
                script.string() + ":" + std::to_string(lineNumber) +
                ": expected \"image NAME NUMBER\", \"file NAME\" or \"sound NAME\"");
        requests.push_back(std::move(request));
    }
    return requests;
}

std::vector<TClientRequest> RandomImagesOfPackage(const std::filesystem::path& package,
                                                  const std::string& password, int count,
                                                  std::uint32_t seed) {
    TMiniResFilePackage versions;
    versions.LoadPackageFromFile(package.string(), password);
    if (!versions.Inited())
        throw std::runtime_error("cannot load the version package " + package.string());
    std::vector<std::pair<std::string, std::int32_t>> libraries;
    versions.EachImage([&](const std::string& name, TImageFilePartInfo& parts) {
        // Libraries with no images are left out, so every pick below has at least one image.
        if (parts.ImageCount() > 0) libraries.emplace_back(name, parts.ImageCount());
    });
    if (libraries.empty()) throw std::runtime_error("the version package lists no image library");
    // Sorting makes the picks independent of the order in which EachImage lists the libraries.
    std::sort(libraries.begin(), libraries.end());
    std::mt19937 random(seed);
    std::vector<TClientRequest> requests;
    for (int i = 0; i < count; ++i) {
        // With 3 libraries, a draw of 10 picks index 1; a second draw chooses the image within it.
        const auto& [name, images] = libraries[random() % libraries.size()];
        requests.push_back({rtImage, name, static_cast<std::int32_t>(random() % images), false});
    }
    return requests;
}

std::vector<TClientRequest> EveryImageShuffled(const std::string& library, std::int32_t imageCount,
                                               std::uint32_t seed) {
    std::vector<TClientRequest> requests;
    // The images are numbered 0 to imageCount - 1, none urgent; zero or a negative count gives an
    // empty list.
    for (std::int32_t i = 0; i < imageCount; ++i) requests.push_back({rtImage, library, i, false});
    std::shuffle(requests.begin(), requests.end(), std::mt19937(seed));
    return requests;
}

}  // namespace torvane::sim
