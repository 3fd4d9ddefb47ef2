// Public. The launcher's main block: one instance per title, the working folder, the game
// folder, the logger, the windows and the message loop.
#pragma once

namespace torvane {

// Returns the process exit code.
int RunLauncher(int argc, char** argv);

}  // namespace torvane
