/*
 * Publishes and copies the three item types of the server information. Each PublishProperties
 * first lets the base item publish its part, then visits its own fields with their defaults.
 * Values reached only through accessors, such as Enable and the image index, go through a local
 * copy and are written back with their setter, since the visitor works on references. Each
 * AssignTo copies the base part, then its own fields only when the target is of the same type.
 */
#include "launcher/serverlist/ServerItems.h"

namespace torvane {

void TServerItem::PublishProperties(TuPropertyVisitor& visitor) {
    TuCollectionItem::PublishProperties(visitor);
    visitor.Integer("Port", Port, 0);
    visitor.Text("Host", Host);
    visitor.Text("ServerName", ServerName);
    visitor.Text("GroupName", GroupName);
    visitor.Text("Key", Key);
    visitor.Text("DisplayName", DisplayName);
    std::int32_t imageIndex = ImageIndex();
    visitor.Integer("ImageIndex", imageIndex, -1);
    // Written back after the visit so that a value read by the visitor takes effect.
    SetImageIndex(imageIndex);
    visitor.Boolean("Active", Active, true);
    visitor.Boolean("MiniFlag", MiniFlag, false);
    visitor.Text("MiniUrl", MiniUrl);
    visitor.Text("MiniPassW", MiniPassW);
    bool enable = Enable();
    visitor.Boolean("Enable", enable, true);
    SetEnable(enable);
}

void TServerItem::AssignTo(TuPersistent& dest) const {
    TuCollectionItem::AssignTo(dest);
    auto* item = dynamic_cast<TServerItem*>(&dest);
    // A target of another type receives only what the base item copied.
    if (item == nullptr) return;
    item->Port = Port;
    item->Host = Host;
    item->ServerName = ServerName;
    item->GroupName = GroupName;
    item->Key = Key;
    item->DisplayName = DisplayName;
    item->SetImageIndex(ImageIndex());
}

void TUpdateItem::PublishProperties(TuPropertyVisitor& visitor) {
    TuCollectionItem::PublishProperties(visitor);
    visitor.Text("Url", Url);
    visitor.Text("Code", Code);
    visitor.Boolean("Zip", Zip, false);
    visitor.Text("Path", Path);
    visitor.Text("FileName", FileName);
    PublishEnumeration(visitor, "DownKind", DownKind, dkHttp, kDownKindNames);
    PublishEnumeration(visitor, "DownType", DownType, dtSystem, kDownTypeNames);
    bool enable = Enable();
    visitor.Boolean("Enable", enable, true);
    SetEnable(enable);
}

void TUpdateItem::AssignTo(TuPersistent& dest) const {
    TuCollectionItem::AssignTo(dest);
    auto* item = dynamic_cast<TUpdateItem*>(&dest);
    if (item == nullptr) return;
    // Every field this class declares is copied; Enable is not handled here.
    item->Url = Url;
    item->Code = Code;
    item->Zip = Zip;
    item->FileName = FileName;
    item->Path = Path;
    item->DownKind = DownKind;
    item->DownType = DownType;
}

void TSecurityFile::PublishProperties(TuPropertyVisitor& visitor) {
    TuCollectionItem::PublishProperties(visitor);
    visitor.Text("FileName", FileName);
    visitor.Text("Password", Password);
}

}  // namespace torvane
