/*
 * Holds one controller pointer; SetApplication replaces it, and Application returns it, null until
 * set.
 */
#include "launcher/ui/CliTypes.h"

namespace torvane {
namespace {

IuApplication* gApplication = nullptr;

}  // namespace

IuApplication* Application() {
    return gApplication;
}
void SetApplication(IuApplication* application) {
    gApplication = application;
}

}  // namespace torvane
