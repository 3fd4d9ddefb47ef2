#pragma once
// The stand-in client as the launcher starts it: one argument, the launch block text.

#include <string_view>

namespace torvane::sim {

// The options file a game folder may hold for a launched stand-in client.
inline constexpr std::string_view kStandInOptionsFile = "standin-options.txt";

// Writes the launch report into the current folder (the game folder). Then, when the folder
// holds the options file and the block asks for micro-client mode, runs those options
// against the service at the block's port, writes the summary to standin-<pid>.txt (also once
// everything has arrived, when it waits for the launcher's close) and
// returns 0 when everything arrived correct, 1 otherwise. Without them it stays running, as
// a client would, until it is terminated or five minutes have passed. Returns 2 after
// reporting "error=<reason>" when the block or the options are not right.
int RunLaunchedClient(std::string_view blockText, std::string_view programName);

}  // namespace torvane::sim
