/*
 * Enciphers a launch block into text and builds the client's argument vector.
 */
#include "launcher/core/launch/ClientCommand.h"

#include "launcher/core/uEDCode.h"

namespace torvane {

std::string LaunchBlockText(const TLaunchBlockBytes& block) {
    return EncryptLaunchBlock(block.data(), block.size());
}

std::vector<std::string> ClientCommand(const std::string& gameDir,
                                       const std::string& clientFileName,
                                       const std::string& blockText, const std::string& runner) {
    std::vector<std::string> words;
    // An empty runner is left out, so the program path comes first.
    if (!runner.empty()) words.push_back(runner);
    // Plain concatenation, so gameDir must already end in a delimiter.
    words.push_back(gameDir + clientFileName);
    words.push_back(blockText);
    return words;
}

}  // namespace torvane
