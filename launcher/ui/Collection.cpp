/*
 * Collection items keep a name, an image index and an enable flag, and push name and image changes
 * to their tree node and list item when attached. A collection owns its items through unique
 * pointers made by NewItem. Destroying an item deletes its tree node, so Delete and Clear also
 * prune the tree. Given a node, the collection adds a child node for each item when filling is on.
 */
#include "launcher/ui/Collection.h"

namespace torvane {

TuCollectionItem::~TuCollectionItem() {
    if (FNode != nullptr) FNode->Delete();
}

void TuCollectionItem::SetListItem(TuListItemView* value) {
    FListItem = value;
    if (FListItem == nullptr) return;
    FListItem->SetCaption(FName);
    FListItem->SetImageIndex(FImageIndex);
    FListItem->SetData(this);
}

void TuCollectionItem::SetImageIndex(std::int32_t value) {
    // An unchanged value skips the view updates.
    if (value == FImageIndex) return;
    FImageIndex = value;
    if (FNode != nullptr) FNode->SetImageIndex(value);
    if (FListItem != nullptr) FListItem->SetImageIndex(value);
}

void TuCollectionItem::SetNode(TuTreeNodeView* value) {
    // Setting the same node again keeps it; a different node deletes the old one first.
    if (FNode != nullptr && FNode != value) FNode->Delete();
    FNode = value;
    if (FNode != nullptr) FNode->SetImageIndex(FImageIndex);
}

void TuCollectionItem::SetName(const std::string& value) {
    if (value == FName) return;
    FName = value;
    if (FNode != nullptr) FNode->SetText(value);
    if (FListItem != nullptr) FListItem->SetCaption(value);
}

void TuCollectionItem::AssignTo(TuPersistent& dest) const {
    auto* item = dynamic_cast<TuCollectionItem*>(&dest);
    // A destination of another class is left as it is, and the image index is never copied.
    if (item == nullptr) return;
    item->FName = FName;
    item->FEnable = FEnable;
    if (item->FNode != nullptr) item->FNode->SetText(FName);
    if (item->FListItem != nullptr) item->FListItem->SetCaption(FName);
}

void TuCollectionItem::PublishProperties(TuPropertyVisitor& visitor) {
    visitor.Text("Name", FName);
}

TuCollection::~TuCollection() {
    FOwner = nullptr;
    Clear();
}

TuCollectionItem& TuCollection::Add() {
    auto item = NewItem();
    item->collection_ = this;
    TuCollectionItem& added = *item;
    items_.push_back(std::move(item));
    if (FFillToTreeView && FNode != nullptr) added.SetNode(FNode->AddChild(added.Name(), &added));
    return added;
}

void TuCollection::Delete(int index) {
    items_.erase(items_.begin() + index);
}

void TuCollection::Clear() {
    items_.clear();
}

void TuCollection::SetNode(TuTreeNodeView* value) {
    if (value == nullptr) {
        // Each item's SetNode(nullptr) deletes that item's node before the collection's own node
        // goes.
        for (auto& item : items_) item->SetNode(nullptr);
        if (FNode != nullptr) FNode->Delete();
        FNode = nullptr;
        return;
    }
    FNode = value;
    FNode->SetImageIndex(FImageIndex);
    if (!FFillToTreeView) return;
    for (auto& item : items_) item->SetNode(FNode->AddChild(item->Name(), item.get()));
}

void TuCollection::CallItemHooks() {
    for (auto& item : items_) item->ItemHook();
}

void TuCollection::AddListItem(TuListView& items, TuCollectionItem& item, int imageIndex,
                               std::string_view caption) {
    TuListItemView* listItem = items.AddItem();
    // Sets FListItem directly, so the caller's image and caption are used rather than the item's
    // own.
    item.FListItem = listItem;
    listItem->SetCaption(caption);
    listItem->SetData(&item);
    listItem->SetImageIndex(imageIndex);
}

void TuCollection::SetListItems(TuListView* value) {
    if (value == nullptr) return;
    value->BeginUpdate();
    for (auto& item : items_) AddListItem(*value, *item, item->ImageIndex(), item->Name());
    value->EndUpdate();
}

std::string_view TuCollection::ItemClassName() const {
    // A throwaway item is made only to ask its class name.
    return NewItem()->ClassName();
}

}  // namespace torvane
