/*
 * Builds the diagnostic text for a socket event error by naming the event and appending the error
 * code.
 */
#include "forwarding/net/SocketEvents.h"

namespace morvex {

std::string eventErrorText(int32_t ev, int32_t error) {
    const char* name = "default error:";
    switch (ev) {
        case event::kRead:
            name = "FD_READ error:";
            break;
        case event::kWrite:
            name = "FD_WRITE error:";
            break;
        case event::kAccept:
            name = "FD_ACCEPT error:";
            break;
        case event::kConnect:
            name = "FD_CONNECT error:";
            break;
        case event::kClose:
            // A close event has no text.
            return {};
        default:
            break;
    }
    // For event::kRead with error 10054 this gives "FD_READ error:10054"; unknown events use
    // "default error:".
    return name + std::to_string(error);
}

}  // namespace morvex
