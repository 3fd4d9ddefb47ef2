// Public. The skinned main window: its look and every control come from the skin data; the
// controller's handlers are bound to the controls once the skin is read. Main thread only.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "launcher/ui/CliTypes.h"
#include "launcher/ui/skin/SkinDescription.h"
#include "launcher/ui/skin/SkinPackage.h"

class QTreeWidgetItem;

namespace torvane {

class TuTreeView;

// What the main window binds to the skin's controls; empty handlers are left unbound.
struct TMainFormBindings {
    std::function<bool()> checkVer;                 // the start-up check is running
    std::function<void(TuTreeView*)> rememberTree;  // the controller's TreeView
    std::function<void(QTreeWidgetItem*)> treeChangeNode;
    std::function<void(QTreeWidgetItem*)> treeMouseDown;
    std::function<void(int)> serverComboboxChange;
    std::function<void(int)> fplOnChange;
    std::function<void(bool)> winCheckboxOnClick;
    // Whether a server node's server is usable (green) or not (red).
    std::function<bool(QTreeWidgetItem*)> serverActive;
};

// The skinned form: a mouse-down on the form itself drags it.
class TuForm : public QWidget {
public:
    explicit TuForm(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class TMainForm : public TuForm {
public:
    // `trueColour`: the screen runs at 32 bits per pixel; the resolution and window-mode
    // boxes are then bound. `translucentWindows`: the window system gives top-level windows
    // per-pixel alpha, so pictures may be painted into a see-through background (only on a
    // true-colour screen). The window is cut to its pictures' shape, so see-through corners
    // stay see-through without a compositing manager too.
    TMainForm(bool trueColour, bool translucentWindows, QWidget* parent = nullptr);
    explicit TMainForm(bool trueColour, QWidget* parent = nullptr)
        : TMainForm(trueColour, trueColour, parent) {}

    // Builds the window from decoded skin files (description and pictures), then wires the
    // controls. A broken skin leaves what was read; wiring and showing happen regardless.
    void LoadFromSkinFiles(const TSkinFiles& files, const TMainFormBindings& bindings);
    // The same from skin data as stored in the executable; a skin that does not decipher,
    // inflate or unpack gives an empty window. Returns the problem, or empty.
    std::string LoadFromSkinData(std::span<const std::uint8_t> data,
                                 const TMainFormBindings& bindings);

    bool SkinLoaded = false;
    // Problems met while reading the skin, for the log.
    std::vector<std::string> skinProblems;

    // Shows `text` in every status label in the colour of `type`.
    void Print(TMessageType type, const std::string& text);
    // Enables or disables the start, register, change-password and recover buttons.
    void EnableAccountButtons(bool enabled);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplyForm(const TSkinEntry& form);
    void BuildControls(const TSkinDescription& description, const TSkinFiles& files);
    void WireControls(const TMainFormBindings& bindings);
    void WireSettingsBoxes(const TMainFormBindings& bindings);
    bool PaintsTranslucent() const;
    void ShapeToPictures();

    bool trueColour_;
    bool translucentWindows_;
    bool seeThrough_ = true;
    QColor background_;
};

}  // namespace torvane
