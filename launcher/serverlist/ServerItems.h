// Public. The items of the server information: servers, update entries, protected files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "launcher/ui/Collection.h"

namespace torvane {

// Where an update file is fetched from.
enum TupDownKind { dkHttp, dkBAIDUNetDisk, dt360NetDisk, dkFtp, dkAlbum };
// Entry i names enumerator i of TupDownKind; an added enumerator needs a matching entry at the
// same position and a larger array size.
inline constexpr std::array<std::string_view, 5> kDownKindNames{"dkHttp", "dkBAIDUNetDisk",
                                                                "dt360NetDisk", "dkFtp", "dkAlbum"};

// When an update file is fetched.
enum TutDownType { dtSystem, dtBackground, dtDownIfNeed };
// Entry i names enumerator i of TutDownType; the two must keep the same order and length.
inline constexpr std::array<std::string_view, 3> kDownTypeNames{"dtSystem", "dtBackground",
                                                                "dtDownIfNeed"};

// One server a player can choose, filled from a server line or from the published properties.
class TServerItem : public TuCollectionItem {
public:
    // -1 is the same default that PublishProperties declares for the image index.
    TServerItem() { TuCollectionItem::SetImageIndex(-1); }
    std::string_view ClassName() const override { return "TServerItem"; }
    void PublishProperties(TuPropertyVisitor& visitor) override;
    // Copies the address, names, key and image index; not Active nor the micro-client fields.
    void AssignTo(TuPersistent& dest) const override;

    // Checked by StrToInt when read from a server line, so it is a full 32-bit decimal value.
    std::int32_t Port = 0;
    std::string Host;
    std::string ServerName;
    std::string GroupName;
    std::string Key;
    std::string DisplayName;
    bool Active = true;
    // True only when the server line's sixth field is exactly "1".
    bool MiniFlag = false;
    // Ends with "/" when it comes from a server line.
    std::string MiniUrl;
    std::string MiniPassW;
};

// One file to update; DownType decides which of the server information's file counts it adds to.
class TUpdateItem : public TuCollectionItem {
public:
    std::string_view ClassName() const override { return "TUpdateItem"; }
    void PublishProperties(TuPropertyVisitor& visitor) override;
    void AssignTo(TuPersistent& dest) const override;

    std::string Url;
    std::string Code;
    // Published with the default false, like Zip in the server information.
    bool Zip = false;
    std::string FileName;
    std::string Path;
    TupDownKind DownKind = dkHttp;
    TutDownType DownType = dtSystem;
};

// One protected game-client file. Its password is stored as a plain XML property, and the whole
// list is enciphered only when SecurityFiles saves it.
class TSecurityFile : public TuCollectionItem {
public:
    std::string_view ClassName() const override { return "TSecurityFile"; }
    void PublishProperties(TuPropertyVisitor& visitor) override;

    std::string FileName;
    std::string Password;
};

class TServerList : public TuTypedCollection<TServerItem> {
public:
    using TuTypedCollection::TuTypedCollection;
    std::string_view ClassName() const override { return "TServerList"; }
};

class TUpdateItems : public TuTypedCollection<TUpdateItem> {
public:
    using TuTypedCollection::TuTypedCollection;
    std::string_view ClassName() const override { return "TUpdateItems"; }
};

}  // namespace torvane
