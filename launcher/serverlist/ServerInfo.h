// Public. The server information: the servers a player can choose, the update entries, the
// self-update fields and the protected-file list. Main thread only.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "launcher/serverlist/SecurityFiles.h"
#include "launcher/serverlist/ServerItems.h"

namespace torvane {

// A number field of the server document that is not a decimal integer.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TServerInfo : public TuPersistent {
public:
    TServerInfo();
    std::string_view ClassName() const override { return "TServerInfo"; }
    void PublishProperties(TuPropertyVisitor& visitor) override;

    // Empties the update items and the server list and resets the selection's micro-client
    // fields; the protected-file list is kept.
    void Clear();
    // Appends the servers of `source`; a refresh interval in the document is stored into
    // `timer` (seconds). Throws EConvertError at a bad port or interval; the servers read
    // before the faulty line stay.
    void LoadFromStringNEW(std::string_view source, int& timer);

    int FileCount() const { return UpdateItems.Count(); }
    int SysFileCount() const { return CountOf(dtSystem); }
    int BgFileCount() const { return CountOf(dtBackground); }
    int DownIfNeedFileCount() const { return CountOf(dtDownIfNeed); }

    TUpdateItems UpdateItems{this};
    TuTreeNodeView* Node = nullptr;
    TServerList ServerList{this};
    std::string MiniURL;
    bool ClassicsUI = true;
    std::string MiniPwd;
    bool EnabledMini = false;
    bool LoginVerZip = false;
    std::string LoginVerMD5;
    TupDownKind LoginVerKind = dkHttp;
    std::string LoginVerURL;
    std::string LoginVerFile;
    std::uint8_t ClientType = 0;
    bool AutoClientType = true;
    TSecurityFiles SecurityFiles{this};
    bool CreateShortCut = true;
    bool IDLetterNum = false;
    bool IDFirstLetter = false;
    bool IDShowName = true;
    bool IDNameReq = false;
    bool IDShowBirth = true;
    bool IDBirthReq = false;
    bool IDQSReq = false;
    bool IDShowQS = true;
    bool IDQQReq = false;
    bool IDMailReq = false;
    bool IDShowMobile = true;
    bool IDMobileReq = false;
    bool IDShowID = true;
    bool IDShowQQ = true;
    bool IDIDReq = false;
    bool IDShowMail = true;

private:
    int CountOf(TutDownType type) const;
    void AddServerLine(std::string_view line);
};

// Strict decimal integer: optional sign, digits, 32-bit range. Throws EConvertError.
std::int32_t StrToInt(std::string_view text);

}  // namespace torvane
