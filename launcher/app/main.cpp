// torvane: the launcher.
#include "launcher/app/StartUp.h"

int main(int argc, char** argv) {
    return torvane::RunLauncher(argc, argv);
}
