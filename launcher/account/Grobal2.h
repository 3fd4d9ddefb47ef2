// Public: the message header of the login server's protocol and the message identifiers the
// launcher exchanges with it. Everything here is safe to use from any thread.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace torvane {

static_assert(std::endian::native == std::endian::little,
              "wire records are copied as little-endian memory");

// The 12-byte header in front of every message, little-endian, no padding.
struct TMsgHeader {
    std::int32_t Recog = 0;  // in replies: the result code
    std::uint16_t Ident = 0;
    std::uint16_t Param = 0;
    std::uint16_t Tag = 0;
    std::uint16_t Series = 0;

    friend bool operator==(const TMsgHeader&, const TMsgHeader&) = default;
};
static_assert(sizeof(TMsgHeader) == 12);
static_assert(offsetof(TMsgHeader, Recog) == 0 && offsetof(TMsgHeader, Ident) == 4 &&
              offsetof(TMsgHeader, Param) == 6 && offsetof(TMsgHeader, Tag) == 8 &&
              offsetof(TMsgHeader, Series) == 10);

// Note the argument order: Ident first, Recog second.
TMsgHeader MakeMsgHeader(std::uint16_t Ident, std::int32_t Recog, std::uint16_t Param,
                         std::uint16_t Tag, std::uint16_t Series);

// Requests sent to the login server.
inline constexpr std::uint16_t kIdentRegisterAccount = 2002;  // body: an encoded TUserEntry
inline constexpr std::uint16_t kIdentChangePassword = 2003;   // body: account TAB old TAB new
// body: account TAB question 1 TAB answer 1 TAB question 2 TAB answer 2 TAB birthday TAB new
inline constexpr std::uint16_t kIdentRecoverPassword = 2010;

// Replies of the login server; Recog carries the result code.
inline constexpr std::uint16_t kIdentRegisterSucceeded = 504;
inline constexpr std::uint16_t kIdentRegisterFailed = 505;
inline constexpr std::uint16_t kIdentChangePasswordSucceeded = 506;
inline constexpr std::uint16_t kIdentChangePasswordFailed = 507;
inline constexpr std::uint16_t kIdentRecoverPasswordSucceeded = 508;  // body: the password text
inline constexpr std::uint16_t kIdentRecoverPasswordFailed = 509;

}  // namespace torvane
