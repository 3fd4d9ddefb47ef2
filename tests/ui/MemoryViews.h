// In-memory tree and list views for the model tests.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "launcher/ui/ViewNodes.h"

namespace torvane::test {

// An in-memory tree node. A parent owns its children through unique_ptr, and each child keeps a
// raw pointer back to its parent.
class MemoryNode : public TuTreeNodeView {
public:
    explicit MemoryNode(MemoryNode* parent = nullptr) : parent_(parent) {}
    void SetText(std::string_view value) override {
        text = value;
        ++changes;
    }
    void SetImageIndex(int index) override {
        image = index;
        ++changes;
    }
    // Adding a child does not count as a change, and text and data are set directly on the new
    // node.
    TuTreeNodeView* AddChild(std::string_view value, TuPersistent* item) override {
        auto child = std::make_unique<MemoryNode>(this);
        child->text = value;
        child->data = item;
        children.push_back(std::move(child));
        return children.back().get();
    }
    // A root only marks itself deleted. A child erases itself from its parent's list, which
    // destroys it, so the node must not be used after this call returns.
    void Delete() override {
        if (parent_ == nullptr) {
            deleted = true;
            return;
        }
        auto& siblings = parent_->children;
        siblings.erase(std::find_if(siblings.begin(), siblings.end(),
                                    [this](const auto& node) { return node.get() == this; }));
    }

    std::string text;
    int image = -100;
    // Counts SetText and SetImageIndex calls, so a test can tell that a repeated value was not
    // written.
    int changes = 0;
    bool deleted = false;
    TuPersistent* data = nullptr;
    std::vector<std::unique_ptr<MemoryNode>> children;

private:
    MemoryNode* parent_;
};

class MemoryListItem : public TuListItemView {
public:
    void SetCaption(std::string_view value) override {
        caption = value;
        ++changes;
    }
    void SetImageIndex(int index) override {
        image = index;
        ++changes;
    }
    // Setting data is not counted in changes.
    void SetData(TuPersistent* item) override { data = item; }
    std::string caption;
    int image = -100;
    int changes = 0;
    TuPersistent* data = nullptr;
};

class MemoryList : public TuListView {
public:
    // updates rises on BeginUpdate and falls on EndUpdate, so 0 means every begin was matched by
    // an end.
    void BeginUpdate() override { ++updates; }
    void EndUpdate() override { --updates; }
    TuListItemView* AddItem() override {
        items.push_back(std::make_unique<MemoryListItem>());
        return items.back().get();
    }
    int updates = 0;
    std::vector<std::unique_ptr<MemoryListItem>> items;
};

}  // namespace torvane::test
