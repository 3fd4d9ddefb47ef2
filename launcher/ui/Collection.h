// Public. Collections and collection items that know their name, image and enable flag and
// can mirror themselves into a tree view or a list view. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "launcher/ui/Persistent.h"
#include "launcher/ui/ViewNodes.h"

namespace torvane {

class TuCollection;

class TuCollectionItem : public TuPersistent {
public:
    TuCollectionItem() = default;
    TuCollectionItem(const TuCollectionItem&) = delete;
    TuCollectionItem& operator=(const TuCollectionItem&) = delete;
    // Deletes the item's tree node, if any.
    ~TuCollectionItem() override;

    TuCollection* Collection() const { return collection_; }
    TuTreeNodeView* Node() const { return FNode; }
    TuListItemView* ListItem() const { return FListItem; }
    std::int32_t ImageIndex() const { return FImageIndex; }
    bool Enable() const { return FEnable; }
    const std::string& Name() const { return FName; }

    virtual void SetListItem(TuListItemView* value);
    virtual void SetImageIndex(std::int32_t value);
    // Deletes the previous node from its tree.
    virtual void SetNode(TuTreeNodeView* value);
    virtual void SetName(const std::string& value);
    void SetEnable(bool value) { FEnable = value; }
    virtual void ItemHook() {}
    virtual void LoadDefault() {}
    virtual void SetListItems(TuListView* /*value*/) {}
    bool CanFillView() const { return false; }

    // Copies name and enable flag into a collection item and renames its views.
    virtual void AssignTo(TuPersistent& dest) const;
    void PublishProperties(TuPropertyVisitor& visitor) override;

protected:
    // Forgets the node without deleting it (its tree is deleting it).
    void ForgetNode() { FNode = nullptr; }

private:
    friend class TuCollection;
    TuCollection* collection_ = nullptr;
    TuTreeNodeView* FNode = nullptr;
    std::int32_t FImageIndex = 8;
    TuListItemView* FListItem = nullptr;
    bool FEnable = true;
    std::string FName;
};

class TuCollection : public TuPersistent {
public:
    explicit TuCollection(TuPersistent* owner) : FOwner(owner) {}
    TuCollection(const TuCollection&) = delete;
    TuCollection& operator=(const TuCollection&) = delete;
    ~TuCollection() override;

    int Count() const { return static_cast<int>(items_.size()); }
    // REQUIRES: 0 <= index < Count().
    TuCollectionItem& GetItem(int index) const { return *items_.at(index); }
    // Adds a new item; under a node, with filling on, it gets its own child node.
    TuCollectionItem& Add();
    void Delete(int index);
    void Clear();

    TuPersistent* Owner() const { return FOwner; }
    TuTreeNodeView* Node() const { return FNode; }
    std::int32_t ImageIndex() const { return FImageIndex; }
    void SetImageIndex(std::int32_t value) { FImageIndex = value; }
    bool FillToTreeView() const { return FFillToTreeView; }
    void SetFillToTreeView(bool value) { FFillToTreeView = value; }

    // A node: mirrors the items under it. None: deletes the item nodes and the own node.
    virtual void SetNode(TuTreeNodeView* value);
    virtual void CallItemHooks();
    virtual void AddListItem(TuListView& items, TuCollectionItem& item, int imageIndex,
                             std::string_view caption);
    virtual void SetListItems(TuListView* value);

    // The class name of the items, which names their XML elements.
    std::string_view ItemClassName() const;
    // A collection publishes nothing but its items, which the XML storage handles.
    void PublishProperties(TuPropertyVisitor&) override {}

protected:
    virtual std::unique_ptr<TuCollectionItem> NewItem() const = 0;

private:
    std::vector<std::unique_ptr<TuCollectionItem>> items_;
    std::int32_t FImageIndex = 7;
    TuPersistent* FOwner;
    TuTreeNodeView* FNode = nullptr;
    bool FFillToTreeView = true;
};

// A collection of items of class T with typed access.
template <typename T>
class TuTypedCollection : public TuCollection {
public:
    using TuCollection::TuCollection;
    T& Items(int index) const { return static_cast<T&>(GetItem(index)); }
    T& Add() { return static_cast<T&>(TuCollection::Add()); }

protected:
    std::unique_ptr<TuCollectionItem> NewItem() const override { return std::make_unique<T>(); }
};

}  // namespace torvane
