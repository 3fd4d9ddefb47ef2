// Public. The skin control classes: each reads its look from a skin entry and knows its job.
// Main thread only.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QTextBrowser>
#include <QTreeWidget>
#include <functional>

#include "launcher/ui/CliTypes.h"
#include "launcher/ui/skin/SkinDescription.h"
#include "launcher/ui/skin/SkinPackage.h"

namespace torvane {

// Every skin control: takes its own properties from its entry; geometry, visibility, caption
// and font are applied by the factory for all of them.
class ISkinControl {
public:
    virtual ~ISkinControl() = default;
    virtual void ApplySkin(const TSkinEntry& /*entry*/, const TSkinFiles& /*files*/) {}
};

// Reads a picture of the skin; a null pixmap when missing or not a picture.
QPixmap SkinPicture(const TSkinEntry& entry, const char* key, const TSkinFiles& files);
// Lets the owning window follow the mouse, as a drag by the caption does.
void DragOwningWindow(QWidget* control);

class TuImageButton : public QAbstractButton, public ISkinControl {
public:
    explicit TuImageButton(QWidget* parent = nullptr);
    void ApplySkin(const TSkinEntry& entry, const TSkinFiles& files) override;
    QSize sizeHint() const override;
    // Enables or disables the button for the controller; while the button runs its own
    // operation the choice is kept and applied when the operation ends.
    void SetEnabledState(bool enabled);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Runs `operation` with the button disabled; afterwards the button is enabled again,
    // unless the controller disabled it meanwhile (SetEnabledState).
    void WhileDisabled(const std::function<void()>& operation);

private:
    QPixmap picture_, hot_, down_, disabled_;
    bool hovered_ = false;
    bool inOperation_ = false;
    bool enabledAfterOperation_ = true;
};

class TuURLButton : public TuImageButton {
public:
    explicit TuURLButton(QWidget* parent = nullptr);
    void ApplySkin(const TSkinEntry& entry, const TSkinFiles& files) override;
    std::string URL;
    TuURLKind URLKind = ukCustom;
};

class TuStartBtton : public TuImageButton {
public:
    explicit TuStartBtton(QWidget* parent = nullptr);
};

// Buttons that call one controller operation when clicked.
class TuOperationButton : public TuImageButton {
public:
    TuOperationButton(void (IuApplication::*operation)(), QWidget* parent);
};

class TuMinimizeButton : public TuImageButton {
public:
    explicit TuMinimizeButton(QWidget* parent = nullptr);
};

class TuCloseButton : public TuImageButton {
public:
    explicit TuCloseButton(QWidget* parent = nullptr);
};

#define TORVANE_OPERATION_BUTTON(Name, Operation)                     \
    class Name : public TuOperationButton {                           \
    public:                                                           \
        explicit Name(QWidget* parent = nullptr)                      \
            : TuOperationButton(&IuApplication::Operation, parent) {} \
    };
TORVANE_OPERATION_BUTTON(TuConfigButton, ShowSettings)
TORVANE_OPERATION_BUTTON(TuRegisterButton, ShowRegister)
TORVANE_OPERATION_BUTTON(TuChangePassButton, ShowChangePassword)
TORVANE_OPERATION_BUTTON(TuGetBackPassButton, ShowGetBackPassword)
#undef TORVANE_OPERATION_BUTTON

// The news view: shows the page at a web address as rich text; links go to the controller.
class TuWebBrowser : public QTextBrowser, public ISkinControl {
public:
    explicit TuWebBrowser(QWidget* parent = nullptr);
    void ApplySkin(const TSkinEntry& entry, const TSkinFiles& files) override;
    // Fetches an http(s) page and shows it, decoded by its character set; a page that cannot
    // be had shows a short message. Other addresses are ignored.
    void Navigate(const std::string& url);
};

// Painted by the skin's colours; an empty range shows an empty bar, not a busy one.
class TuProgressBar : public QProgressBar, public ISkinControl {
public:
    explicit TuProgressBar(QWidget* parent = nullptr);
    void ApplySkin(const TSkinEntry& entry, const TSkinFiles& files) override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
class TuCurProgressBar : public TuProgressBar {
public:
    using TuProgressBar::TuProgressBar;
};
class TuAllProgressBar : public TuProgressBar {
public:
    using TuProgressBar::TuProgressBar;
};

class TuLable : public QLabel, public ISkinControl {
public:
    explicit TuLable(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The status label: every one shows the controller's latest status message.
class TuInfLable : public TuLable {
public:
    using TuLable::TuLable;
    void ShowMessage(TMessageType type, const QString& text);
};

class TuImage : public QLabel, public ISkinControl {
public:
    explicit TuImage(QWidget* parent = nullptr);
    void ApplySkin(const TSkinEntry& entry, const TSkinFiles& files) override;
    const QPixmap& Picture() const { return picture_; }
    // Set when the main window paints the picture into its translucent background.
    bool paintedByForm = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
};

class TuTreeView : public QTreeWidget, public ISkinControl {
public:
    explicit TuTreeView(QWidget* parent = nullptr);
    void ApplySkin(const TSkinEntry& entry, const TSkinFiles& files) override;
    // Asked before the user moves the selection; a change is refused while it says no.
    std::function<bool()> canChange;
    // Colour of a node's text; none keeps the skin's colour.
    std::function<std::optional<QColor>(QTreeWidgetItem*)> nodeColour;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class TuServerCombobox : public QComboBox, public ISkinControl {
public:
    explicit TuServerCombobox(QWidget* parent = nullptr);
    void ApplySkin(const TSkinEntry& entry, const TSkinFiles& files) override;
};

class TuFplCombobox : public TuServerCombobox {
public:
    using TuServerCombobox::TuServerCombobox;
};

// Checked means window mode.
class TuWindowCheckBox : public QCheckBox, public ISkinControl {
public:
    explicit TuWindowCheckBox(QWidget* parent = nullptr);
};

}  // namespace torvane
