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

// Walks the window's controls as ApplyServerInfo does. The resolution box is left to its
// owner (the game launch's resolution table).
void ApplyServerInfoToWindow(QWidget& window, TServerInfo& serverInfo, const TLauncherState& state);

// The server a tree node or a combo entry carries; nullptr for a group node or none.
TServerItem* ServerOfNode(const QTreeWidgetItem* node);
TServerItem* ServerOfComboEntry(const QWidget& comboBox, int index);
// The window's server combo box (not the resolution box), or nullptr.
QWidget* ServerCombobox(QWidget& window);

}  // namespace torvane
