/*
 * Each object is allocated on first call and never deleted, so it survives static destruction.
 */
#include "forwarding/config/LibraryData.h"

namespace morvex {

LinkConfig& linkConfig() {
    static LinkConfig* config = new LinkConfig();
    return *config;
}

IPData& ipData() {
    static IPData* data = new IPData();
    return *data;
}

}  // namespace morvex
