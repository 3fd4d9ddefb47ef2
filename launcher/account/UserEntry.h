// Public: TUserEntry, the 257-byte account record of the registration request (sent as the
// body of kIdentRegisterAccount with EncodeMsgBlock). Shared by the launcher, which writes it,
// and the login server simulator, which reads it. Plain data, no locking.
#pragma once

#include <cstddef>
#include <cstdint>

#include "launcher/account/Grobal2.h"
#include "launcher/account/WireShortString.h"

namespace torvane {

#pragma pack(push, 1)
struct TUserEntry {
    TWireShortString<32> sAccount;
    TWireShortString<32> sPassword;
    TWireShortString<20> sUserName;
    TWireShortString<14> sSSNo;
    TWireShortString<14> sPhone;
    TWireShortString<20> sQuiz;
    TWireShortString<12> sAnswer;
    TWireShortString<40> sEMail;
    TWireShortString<20> sQuiz2;
    TWireShortString<12> sAnswer2;
    TWireShortString<10> sBirthDay;
    TWireShortString<13> sMobilePhone;
    std::int16_t wIDDay = 0;
    std::int32_t nIDMinute = 0;
};
#pragma pack(pop)

static_assert(sizeof(TUserEntry) == 257);
static_assert(offsetof(TUserEntry, sPassword) == 33 && offsetof(TUserEntry, sUserName) == 66 &&
              offsetof(TUserEntry, sSSNo) == 87 && offsetof(TUserEntry, sPhone) == 102 &&
              offsetof(TUserEntry, sQuiz) == 117 && offsetof(TUserEntry, sAnswer) == 138 &&
              offsetof(TUserEntry, sEMail) == 151 && offsetof(TUserEntry, sQuiz2) == 192 &&
              offsetof(TUserEntry, sAnswer2) == 213 && offsetof(TUserEntry, sBirthDay) == 226 &&
              offsetof(TUserEntry, sMobilePhone) == 237 && offsetof(TUserEntry, wIDDay) == 251 &&
              offsetof(TUserEntry, nIDMinute) == 253);

}  // namespace torvane
