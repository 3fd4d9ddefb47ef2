#include "sim/gameclient/ClientScript.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace torvane::sim {

std::vector<TClientRequest> ReadClientScript(const std::filesystem::path& script) {
    std::ifstream in(script);
    if (!in) throw std::runtime_error("cannot read " + script.string());
    std::vector<TClientRequest> requests;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string kind, flag;
        if (!(words >> kind) || kind.front() == '#') continue;
        TClientRequest request;
        words >> request.Name;
        if (kind == "image") {
            request.Type = rtImage;
            if (!(words >> request.Index)) request.Name.clear();
            request.Important = (words >> flag) && flag == "urgent";
        } else if (kind == "file" || kind == "sound") {
            request.Type = kind == "file" ? rtFile : rtSound;
        } else {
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

std::vector<TClientRequest> EveryImageShuffled(const std::string& library, std::int32_t imageCount,
                                               std::uint32_t seed) {
    std::vector<TClientRequest> requests;
    for (std::int32_t i = 0; i < imageCount; ++i) requests.push_back({rtImage, library, i, false});
    std::shuffle(requests.begin(), requests.end(), std::mt19937(seed));
    return requests;
}

}  // namespace torvane::sim
