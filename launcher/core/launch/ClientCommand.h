// Public. The words a game client is started with. Pure functions, safe from any thread.
#pragma once

#include <string>
#include <vector>

#include "launcher/core/launch/LaunchBlock.h"

namespace torvane {

// The launch block enciphered with the built-in launch-block password, as Base64 text
// (kLaunchBlockTextSize characters).
std::string LaunchBlockText(const TLaunchBlockBytes& block);

// The client's command line as an argument vector: the program path (game folder and client
// file name joined as they are, blanks kept, no quotes) and the launch-block text as the one
// argument. With a runner (a program that runs a client the system cannot start itself, such
// as "wine"), the runner comes first and is handed both words.
std::vector<std::string> ClientCommand(const std::string& gameDir,
                                       const std::string& clientFileName,
                                       const std::string& blockText, const std::string& runner);

}  // namespace torvane
