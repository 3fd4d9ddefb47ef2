/*
 * Maps skin class names to widget constructors and applies the properties that every skin control
 * shares. CreateSkinControl looks the name up in a registry built on first use and returns a new
 * widget under the given parent, or null for a name it does not know. ApplySkinEntry then sets the
 * object name, geometry, caption, font and text colour, hands the entry to the control's own
 * ApplySkin, and sets visibility last. A key that is missing or does not convert leaves that
 * setting as it was.
 */
#include "launcher/ui/SkinFactory.h"

#include <QAbstractButton>
#include <QLabel>
#include <functional>
#include <map>

#include "launcher/ui/SkinControls.h"

namespace torvane {
namespace {

using Creator = std::function<QWidget*(QWidget*)>;

// Each creator only news a T under `parent`; with a non-null parent, Qt's parent–child ownership
// deletes the control along with its parent.
template <typename T>
Creator Make() {
    return [](QWidget* parent) { return new T(parent); };
}

// Built once, on the first call, as a function-local static. The transparent std::less<> lets a
// string_view be looked up without building a std::string. It lists the same 19 names as
// kSkinControlClasses; a class added to that list but not here makes CreateSkinControl return null
// for it.
const std::map<std::string, Creator, std::less<>>& Registry() {
    static const std::map<std::string, Creator, std::less<>> registry{
        {"TuImageButton", Make<TuImageButton>()},
        {"TuURLButton", Make<TuURLButton>()},
        {"TuStartBtton", Make<TuStartBtton>()},
        {"TuMinimizeButton", Make<TuMinimizeButton>()},
        {"TuCloseButton", Make<TuCloseButton>()},
        {"TuConfigButton", Make<TuConfigButton>()},
        {"TuRegisterButton", Make<TuRegisterButton>()},
        {"TuChangePassButton", Make<TuChangePassButton>()},
        {"TuGetBackPassButton", Make<TuGetBackPassButton>()},
        {"TuWebBrowser", Make<TuWebBrowser>()},
        {"TuCurProgressBar", Make<TuCurProgressBar>()},
        {"TuAllProgressBar", Make<TuAllProgressBar>()},
        {"TuLable", Make<TuLable>()},
        {"TuInfLable", Make<TuInfLable>()},
        {"TuImage", Make<TuImage>()},
        {"TuTreeView", Make<TuTreeView>()},
        {"TuServerCombobox", Make<TuServerCombobox>()},
        {"TuFplCombobox", Make<TuFplCombobox>()},
        {"TuWindowCheckBox", Make<TuWindowCheckBox>()},
    };
    return registry;
}

// Both casts are tried. QCheckBox is a QAbstractButton, so it takes the caption too; progress
// bars, trees, combo boxes and the browser ignore it.
void ApplyCaption(QWidget* control, const QString& caption) {
    if (auto* label = dynamic_cast<QLabel*>(control)) label->setText(caption);
    if (auto* button = dynamic_cast<QAbstractButton*>(control)) button->setText(caption);
}

}  // namespace

QWidget* CreateSkinControl(std::string_view className, QWidget* parent) {
    auto creator = Registry().find(className);
    // Callers must check for null, which is what an unregistered class name gives.
    return creator == Registry().end() ? nullptr : creator->second(parent);
}

// Starts from `base`, so each key that is absent or does not convert keeps the base value.
// FontSize is taken only from 1 to 199 pixels: FontSize=0 or FontSize=250 keeps the base size.
QFont SkinFont(const TSkinEntry& entry, const QFont& base) {
    QFont font = base;
    if (auto family = entry.Text("Font"))
        font.setFamilies({QString::fromStdString(*family), "WenQuanYi Micro Hei"});
    if (auto size = entry.Integer("FontSize"); size && *size > 0 && *size < 200)
        font.setPixelSize(*size);
    if (auto bold = entry.Boolean("FontBold")) font.setBold(*bold);
    return font;
}

void ApplySkinEntry(QWidget* control, const TSkinEntry& entry, const TSkinFiles& files) {
    control->setObjectName(QString::fromStdString(entry.name));
    // Starts from the current geometry, so only the keys given change it. With only Left=700,
    // moveLeft shifts the rect and keeps its width. Negative Left and Top are accepted, but a
    // negative Width or Height is ignored.
    QRect geometry = control->geometry();
    if (auto left = entry.Integer("Left")) geometry.moveLeft(*left);
    if (auto top = entry.Integer("Top")) geometry.moveTop(*top);
    if (auto width = entry.Integer("Width"); width && *width >= 0) geometry.setWidth(*width);
    if (auto height = entry.Integer("Height"); height && *height >= 0) geometry.setHeight(*height);
    control->setGeometry(geometry);
    if (auto caption = entry.Text("Caption"))
        ApplyCaption(control, QString::fromStdString(*caption));
    control->setFont(SkinFont(entry, control->font()));
    // The colour goes into three palette roles: labels draw with WindowText, buttons with
    // ButtonText and text views with Text. QColor::fromRgba reads the 0xAARRGGBB value that Color
    // returns.
    if (auto colour = entry.Color("FontColor")) {
        QPalette palette = control->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(*colour));
        palette.setColor(QPalette::ButtonText, QColor::fromRgba(*colour));
        palette.setColor(QPalette::Text, QColor::fromRgba(*colour));
        control->setPalette(palette);
    }
    // Runs after the shared properties, so a control's own properties are applied on top of them.
    if (auto* skinned = dynamic_cast<ISkinControl*>(control)) skinned->ApplySkin(entry, files);
    // A missing or unreadable Visible shows the control.
    control->setVisible(entry.Boolean("Visible").value_or(true));
}

}  // namespace torvane
