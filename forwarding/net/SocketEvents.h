// Internal. Event codes, message numbers and close events of the socket engine.
#pragma once

#include <cstdint>
#include <string>

namespace morvex {

// Events carried in the low half of a socket message's lParam; the error code
// (the system's error code) rides in the high half.
namespace event {
inline constexpr int32_t kRead = 1;
inline constexpr int32_t kWrite = 2;
inline constexpr int32_t kAccept = 8;
inline constexpr int32_t kConnect = 16;
inline constexpr int32_t kClose = 32;
}  // namespace event

namespace message {
inline constexpr int32_t kListener = 1025;  // wParam: the listener's socket
inline constexpr int32_t kWake = 1027;      // used by the stop; does nothing
inline constexpr int32_t kFirstLink = 10000;
inline constexpr int32_t kLastLink = 19999;
}  // namespace message

inline uint32_t packEvent(int32_t ev, int32_t error) {
    return static_cast<uint32_t>(ev & 0xFFFF) | static_cast<uint32_t>(error & 0xFFFF) << 16;
}
inline int32_t eventOf(uint32_t lParam) {
    return static_cast<int32_t>(lParam & 0xFFFF);
}
inline int32_t errorOf(uint32_t lParam) {
    return static_cast<int32_t>(lParam >> 16);
}

enum class CloseKind : int32_t {
    kReceive = 1,      // receive error or bad packet length
    kSend = 3,         // send error
    kActive = 5,       // asked for by the library itself
    kSocketEvent = 9,  // socket event error or remote close
    kAccept = 10,      // accept error
};

struct CloseEvent {
    CloseKind kind = CloseKind::kActive;
    int32_t code = 0;    // the system's error code, or 0
    bool fatal = false;  // true for receive, send and socket-event errors
    std::string text;    // diagnostic reason
};

// "FD_READ error:", "FD_WRITE error:", ... followed by the code; empty for a close event.
std::string eventErrorText(int32_t ev, int32_t error);

}  // namespace morvex
