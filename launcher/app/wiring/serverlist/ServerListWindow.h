// Public. ApplyServerInfo on the skinned window: the server tree and combo box, the
// window-mode check box, the link buttons and the news view. Main thread only.
#pragma once

#include <string>

class QTreeWidgetItem;
class QWidget;

namespace torvane {

class TServerInfo;
class TServerItem;
struct TLauncherState;

// Walks the window's controls as ApplyServerInfo does. The tree and the server box are
// filled with no server chosen (ShowChosenServer shows the choice); the resolution and
// window-mode boxes show the client settings (ShowClientSettings).
void ApplyServerInfoToWindow(QWidget& window, TServerInfo& serverInfo, const TLauncherState& state);

// What tells one listed server from another across a reload of the list: group, name,
// host and port.
std::string ServerIdentity(const TServerItem& server);
// The listed server of that identity, or nullptr.
TServerItem* FindServer(TServerInfo& serverInfo, const std::string& identity);
// The tree's highlight and the server box's entry both on the server of `identity`; with an
// empty identity, or one no longer listed, neither shows a server. Raises no change events.
void ShowChosenServer(QWidget& window, const std::string& identity);
// The resolution box on the entry of ScreenWidth x ScreenHeight (none when the table lacks
// it) and the window-mode box checked exactly when WindowFlag is false. Raises no change
// events.
void ShowClientSettings(QWidget& window, const TLauncherState& state);

// The server a tree node or a combo entry carries; nullptr for a group node or none.
TServerItem* ServerOfNode(const QTreeWidgetItem* node);
TServerItem* ServerOfComboEntry(const QWidget& comboBox, int index);
// The window's server combo box (not the resolution box), or nullptr.
QWidget* ServerCombobox(QWidget& window);

}  // namespace torvane
