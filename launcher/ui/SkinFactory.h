// Public. Creating skin controls by class name and applying the properties all of them share.
// Main thread only.
#pragma once

#include <QWidget>
#include <string_view>

#include "launcher/ui/skin/SkinDescription.h"
#include "launcher/ui/skin/SkinPackage.h"

namespace torvane {

// A new control of the named skin class under `parent`, or none for an unknown class.
QWidget* CreateSkinControl(std::string_view className, QWidget* parent);
// Name, geometry, visibility, caption, font and the control's own properties. Values that do
// not convert are passed over one by one.
void ApplySkinEntry(QWidget* control, const TSkinEntry& entry, const TSkinFiles& files);
// The font of an entry: the skin's family, else the launcher's CJK family.
QFont SkinFont(const TSkinEntry& entry, const QFont& base);

}  // namespace torvane
