// Public. The views a collection can mirror itself into, seen from the model's side: the
// headless model drives these interfaces and the windows implement them over real widgets.
#pragma once

#include <string_view>

namespace torvane {

class TuPersistent;

// A node of a tree view. The tree owns its nodes.
class TuTreeNodeView {
public:
    virtual ~TuTreeNodeView() = default;
    virtual void SetText(std::string_view text) = 0;
    // Sets both the image and the selected image.
    virtual void SetImageIndex(int index) = 0;
    virtual TuTreeNodeView* AddChild(std::string_view text, TuPersistent* data) = 0;
    // Removes the node and its children from the tree; the node is gone afterwards.
    virtual void Delete() = 0;
};

// An item of a list view. The list owns its items.
class TuListItemView {
public:
    virtual ~TuListItemView() = default;
    virtual void SetCaption(std::string_view caption) = 0;
    // Sets both the image and the state index.
    virtual void SetImageIndex(int index) = 0;
    virtual void SetData(TuPersistent* data) = 0;
};

class TuListView {
public:
    virtual ~TuListView() = default;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual TuListItemView* AddItem() = 0;
};

}  // namespace torvane
