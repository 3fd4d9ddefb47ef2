/*
 * Fills a skinned launcher window from the server information and launcher state, and keeps its
 * server choice in step. Controls are found by their C++ type through ControlsOf. Each tree node
 * and combo entry carries two values: the raw TServerItem pointer under Qt::UserRole, which
 * ServerOfNode and ServerOfComboEntry read back, and the ServerIdentity text under kIdentityRole,
 * which ShowChosenServer matches to restore a choice after the list is rebuilt.
 * ApplyServerInfoToWindow fills every control with nothing chosen and calls ShowClientSettings
 * last, so the resolution entries exist before one is selected.
 */
#include "launcher/app/wiring/serverlist/ServerListWindow.h"

#include <QSignalBlocker>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>
#include <typeinfo>

#include "launcher/core/LauncherState.h"
#include "launcher/core/launch/DisplayModeList.h"
#include "launcher/serverlist/ServerInfo.h"
#include "launcher/serverlist/retrieval/ServerListView.h"
#include "launcher/ui/SkinControls.h"

namespace torvane {
namespace {

// A second data role for the identity text, apart from Qt::UserRole, which holds the pointer.
constexpr int kIdentityRole = Qt::UserRole + 1;
// Placeholder text the server box shows while no entry is current (index -1).
constexpr char kNoServerChosen[] = "请选择服务器";

// The pointer is stored as a plain integer, so it stays usable only while the TServerList entries
// it points at live; the controls must be refilled whenever that list is replaced.
QVariant Carry(TServerItem* server) {
    return QVariant::fromValue(reinterpret_cast<quintptr>(server));
}

QString IdentityText(const TServerItem& server) {
    return QString::fromStdString(ServerIdentity(server));
}

TServerItem* Carried(const QVariant& value) {
    return reinterpret_cast<TServerItem*>(value.value<quintptr>());
}

// The skin controls carry no meta-object of their own, so they are told apart by their C++
// type: of class Control or derived from it, or (exact) of class Control only.
template <class Control>
std::vector<Control*> ControlsOf(QWidget& window, bool exact) {
    std::vector<Control*> found;
    // findChildren searches all descendants by default, not only direct children.
    for (QWidget* child : window.findChildren<QWidget*>()) {
        auto* control = dynamic_cast<Control*>(child);
        // typeid on the dereferenced polymorphic pointer yields its dynamic type, so with exact
        // set any subclass of Control is skipped.
        if (control && (!exact || typeid(*child) == typeid(Control))) found.push_back(control);
    }
    return found;
}

void FillTree(TuTreeView& tree, const TServerList& servers) {
    // Repaints are suspended while the whole tree is rebuilt and turned back on at the end.
    tree.setUpdatesEnabled(false);
    tree.clear();
    for (const TServerTreeGroup& group : BuildServerTree(servers)) {
        // Group nodes get no UserRole data; an invalid QVariant converts to 0, so ServerOfNode
        // returns nullptr for them.
        auto* groupNode = new QTreeWidgetItem(&tree, {QString::fromStdString(group.GroupName)});
        for (TServerItem* server : group.Servers) {
            auto* node =
                new QTreeWidgetItem(groupNode, {QString::fromStdString(server->DisplayName)});
            node->setData(0, Qt::UserRole, Carry(server));
            node->setData(0, kIdentityRole, IdentityText(*server));
        }
    }
    tree.expandAll();
    tree.setUpdatesEnabled(true);
}

void FillCombo(TuServerCombobox& box, const TServerList& servers) {
    // The blocker keeps clear, addItem and setCurrentIndex from emitting change signals until it
    // goes out of scope.
    const QSignalBlocker quiet(&box);
    box.clear();
    box.setPlaceholderText(QString::fromUtf8(kNoServerChosen));
    for (int i = 0; i < servers.Count(); ++i) {
        TServerItem& server = servers.Items(i);
        box.addItem(QString::fromStdString(server.DisplayName), Carry(&server));
        // Index i matches the entry just added because clear emptied the box first.
        box.setItemData(i, IdentityText(server), kIdentityRole);
    }
    // Index -1 leaves no entry current, so the placeholder shows.
    box.setCurrentIndex(-1);
}

// The resolution table in its order. Filling raises no change events.
void FillResolutions(QComboBox& box) {
    const QSignalBlocker quiet(box);
    box.clear();
    for (const TResolution& resolution : ResolutionTable())
        box.addItem(QString::fromUtf8(resolution.text.data(), qsizetype(resolution.text.size())));
}

QTreeWidgetItem* NodeOf(TuTreeView& tree, const QString& identity) {
    // The iterator walks every node depth first, group nodes included; those carry no identity
    // text, and the first match wins.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if ((*it)->data(0, kIdentityRole).toString() == identity) return *it;
    }
    return nullptr;
}

}  // namespace

void ApplyServerInfoToWindow(QWidget& window, TServerInfo& serverInfo,
                             const TLauncherState& state) {
    const TLinkPages pages{state.HomePageUrl, state.PayPageUrl, state.ContactPageUrl};
    for (TuWebBrowser* browser : ControlsOf<TuWebBrowser>(window, false)) {
        browser->Navigate(state.NewsPageUrl);
    }
    for (TuURLButton* button : ControlsOf<TuURLButton>(window, false)) {
        // LinkTarget picks the address for the button's kind; a button whose result is empty is
        // disabled.
        button->URL = LinkTarget(button->URLKind, button->URL, pages);
        button->setEnabled(!button->URL.empty());
    }
    // Exact matching keeps subclasses of these control types from being filled as well.
    for (TuTreeView* tree : ControlsOf<TuTreeView>(window, true))
        FillTree(*tree, serverInfo.ServerList);
    for (TuServerCombobox* box : ControlsOf<TuServerCombobox>(window, true)) {
        FillCombo(*box, serverInfo.ServerList);
    }
    for (TuFplCombobox* box : ControlsOf<TuFplCombobox>(window, true)) FillResolutions(*box);
    // Runs after FillResolutions so the resolution entries already exist when one is selected.
    ShowClientSettings(window, state);
}

std::string ServerIdentity(const TServerItem& server) {
    // Fields are joined with newlines; for example group "East", name "One", host "h", port 7000
    // give "East\nOne\nh\n7000".
    return server.GroupName + '\n' + server.DisplayName + '\n' + server.Host + '\n' +
           std::to_string(server.Port);
}

TServerItem* FindServer(TServerInfo& serverInfo, const std::string& identity) {
    for (int i = 0; i < serverInfo.ServerList.Count(); ++i) {
        TServerItem& server = serverInfo.ServerList.Items(i);
        // The first match wins, so servers equal in all four fields resolve to the earliest one.
        if (ServerIdentity(server) == identity) return &server;
    }
    return nullptr;
}

void ShowChosenServer(QWidget& window, const std::string& identity) {
    const QString wanted = QString::fromStdString(identity);
    for (TuTreeView* tree : ControlsOf<TuTreeView>(window, true)) {
        const QSignalBlocker quiet(tree);
        // An empty identity skips the search and clears the choice.
        QTreeWidgetItem* node = identity.empty() ? nullptr : NodeOf(*tree, wanted);
        tree->setCurrentItem(node);
        // Clearing the selection as well removes any highlight left from an earlier choice.
        if (node == nullptr) tree->clearSelection();
        tree->viewport()->update();
    }
    for (TuServerCombobox* box : ControlsOf<TuServerCombobox>(window, true)) {
        const QSignalBlocker quiet(box);
        // findData returns -1 for an identity no longer listed, which shows the placeholder.
        box->setCurrentIndex(identity.empty() ? -1 : box->findData(wanted, kIdentityRole));
    }
}

void ShowClientSettings(QWidget& window, const TLauncherState& state) {
    const auto table = ResolutionTable();
    int entry = -1;
    // The loop stops at the first entry matching both width and height; with no match entry stays
    // -1 and the boxes show no entry.
    for (std::size_t i = 0; i < table.size() && entry < 0; ++i) {
        if (table[i].width == state.ScreenWidth && table[i].height == state.ScreenHeight)
            entry = static_cast<int>(i);
    }
    for (TuFplCombobox* box : ControlsOf<TuFplCombobox>(window, true)) {
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(entry);
    }
    for (TuWindowCheckBox* box : ControlsOf<TuWindowCheckBox>(window, true)) {
        const QSignalBlocker quiet(box);
        // The sense is inverted: the box is checked when WindowFlag is false.
        box->setChecked(!state.WindowFlag);
    }
}

QWidget* ServerCombobox(QWidget& window) {
    const std::vector<TuServerCombobox*> boxes = ControlsOf<TuServerCombobox>(window, true);
    // The first box in findChildren order is returned.
    return boxes.empty() ? nullptr : boxes.front();
}

TServerItem* ServerOfNode(const QTreeWidgetItem* node) {
    return node ? Carried(node->data(0, Qt::UserRole)) : nullptr;
}

TServerItem* ServerOfComboEntry(const QWidget& comboBox, int index) {
    const auto* box = qobject_cast<const QComboBox*>(&comboBox);
    // qobject_cast rejects a widget that is not a QComboBox, and the range check turns a bad index
    // into nullptr.
    if (!box || index < 0 || index >= box->count()) return nullptr;
    return Carried(box->itemData(index));
}

}  // namespace torvane
