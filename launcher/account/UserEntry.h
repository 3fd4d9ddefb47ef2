// Public: TUserEntry, the 257-byte account record of the registration request (sent as the
// body of kIdentRegisterAccount with EncodeMsgBlock). Shared by the launcher, which writes it,
// and the login server simulator, which reads it. Plain data, no locking.
#pragma once

#include <cstddef>
#include <cstdint>

#include "launcher/account/Grobal2.h"
#include "launcher/account/ShortString.h"

namespace torvane {

#pragma pack(push, 1)
struct TUserEntry {
    TShortString<32> sAccount;
    TShortString<32> sPassword;
    TShortString<20> sUserName;
    TShortString<14> sSSNo;
    TShortString<14> sPhone;
    TShortString<20> sQuiz;
    TShortString<12> sAnswer;
    TShortString<40> sEMail;
    TShortString<20> sQuiz2;
    TShortString<12> sAnswer2;
    TShortString<10> sBirthDay;
    TShortString<13> sMobilePhone;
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
